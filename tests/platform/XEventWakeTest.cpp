#include "platform/XEventWake.h"
#include "support/TestSupport.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

TEST (XEventWakeGui, EventsThatARequestReadAheadAreHandledWithoutWaitingForAnother)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 150);
    window.addToDesktop (0);
    window.setVisible (true);

    // (The wait itself asks the server, in isShowing, and would leave events in Xlib's queue.)
    XEventWake wake (window);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return window.isShowing() && XEventWake::getNumEventsWaiting() == 0; }));
    EXPECT_FALSE (wake.wakeIfEventsWait()) << "nothing waits: nothing is sent";

    // Another client moves the window; then a request of the program's own (isShowing asks the
    // server for the window's state) reads the server's notice of it into Xlib's queue before the
    // event loop saw the socket. Nothing else happens on the X server from here on: without the
    // wake-up the notice would wait for as long as that lasts, and the window would not know where
    // it is.
    ASSERT_TRUE (qvxtest::WindowDriver::moveWindow (juce::String ((juce::pointer_sized_int) window.getWindowHandle()),
                                                    { 320, 260 }));
    ASSERT_TRUE (window.isShowing());
    ASSERT_GT (XEventWake::getNumEventsWaiting(), 0) << "the notice was read ahead";

    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return window.getScreenPosition() == juce::Point<int> (320, 260); }, 5000))
        << window.getScreenPosition().toString();
    EXPECT_EQ (XEventWake::getNumEventsWaiting(), 0);
    EXPECT_FALSE (wake.wakeIfEventsWait());
}

TEST (XEventWakeGui, AComponentWithoutANativeWindowIsNeverWokenThrough)
{
    juce::Component window;
    XEventWake wake (window);
    EXPECT_FALSE (wake.wakeIfEventsWait());
}
