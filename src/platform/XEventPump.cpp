// JUCE's own X connection is declared only for the files that ask for its X headers, before the
// first JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/XEventPump.h"

// The event loop's entry for a file descriptor's handler, which JUCE keeps for hosts that run its
// loop themselves.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
::Display* getJucesDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

XEventPump::XEventPump (juce::Component& window)
    : eachFrame (&window, [this] { checkAtFrame(); })
{
}

void XEventPump::checkAtFrame()
{
    // One look per interval is soon enough for a click or a focus change; every frame would gain
    // nothing a user can see.
    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastCheck < checkIntervalMs)
        return;

    lastCheck = now;
    dispatchWaitingEvents();
}

int XEventPump::getNumEventsWaiting()
{
    auto* display = getJucesDisplay();

    if (display == nullptr)
        return 0;

    // Only Xlib's own queue: what waits on the socket makes it readable, and JUCE's event loop
    // takes it from there. Looking at the queue costs no call to the system and asks the server
    // nothing.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return XEventsQueued (display, QueuedAlready);
}

bool XEventPump::dispatchWaitingEvents()
{
    if (getNumEventsWaiting() == 0)
        return false;

    // JUCE's handler takes events for as long as Xlib has any. A message sent to the program's own
    // window to make the socket readable does not do: the next request of the program reads that
    // too, before the event loop looks.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (getJucesDisplay()));
    return true;
}
