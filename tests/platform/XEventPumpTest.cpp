#include "platform/XEventPump.h"
#include "support/TestSupport.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{
/** A plain window of the program's own on the screen, with the event pump looking at its frames. */
class XEventPumpGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setBounds (100, 100, 200, 150);
        window.addToDesktop (0);
        window.setVisible (true);

        // The wait itself asks the server (isShowing) and leaves events in Xlib's queue.
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return window.isShowing() && XEventPump::getNumEventsWaiting() == 0; }));
    }

    /** Another client moves the window, as a window manager would. */
    void moveWindowFromOutside (juce::Point<int> position)
    {
        ASSERT_TRUE (
            qvxtest::WindowDriver::moveWindow (juce::String ((juce::pointer_sized_int) window.getWindowHandle()),
                                               position));
    }

    bool windowHearsItMovedTo (juce::Point<int> position)
    {
        return qvxtest::pumpUntil ([&] { return window.getScreenPosition() == position; }, 5000);
    }

    juce::Component window;
    XEventPump pump { window };
};
} // namespace

TEST_F (XEventPumpGui, AnEventThatARequestReadAheadIsHandledWithoutWaitingForAnother)
{
    EXPECT_FALSE (XEventPump::dispatchWaitingEvents()) << "nothing waits";

    // The server's notice of the move is read into Xlib's queue by the program's own request,
    // before the event loop saw the socket. Nothing else happens on the X server from here on:
    // without the pump the notice would wait for as long as that lasts.
    ASSERT_NO_FATAL_FAILURE (moveWindowFromOutside ({ 320, 260 }));
    ASSERT_TRUE (window.isShowing());
    ASSERT_GT (XEventPump::getNumEventsWaiting(), 0) << "the notice was read ahead";

    EXPECT_TRUE (windowHearsItMovedTo ({ 320, 260 })) << window.getScreenPosition().toString();
    EXPECT_EQ (XEventPump::getNumEventsWaiting(), 0);
}

TEST_F (XEventPumpGui, WhatWaitsIsHandledBeforeTheCallReturns)
{
    // Handled at once, not on the strength of something sent to the program that would arrive
    // later: the program's next request would read that ahead too.
    ASSERT_NO_FATAL_FAILURE (moveWindowFromOutside ({ 140, 380 }));
    ASSERT_TRUE (window.isShowing());
    ASSERT_GT (XEventPump::getNumEventsWaiting(), 0);

    EXPECT_TRUE (XEventPump::dispatchWaitingEvents());
    EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (140, 380));
    EXPECT_EQ (XEventPump::getNumEventsWaiting(), 0);
    EXPECT_FALSE (XEventPump::dispatchWaitingEvents());
}
