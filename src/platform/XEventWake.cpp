// JUCE's own X connection is declared only for the files that ask for its X headers, before the
// first JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/XEventWake.h"

namespace
{
::Display* getJucesDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

XEventWake::XEventWake (juce::Component& w)
    : window (&w)
{
    if (auto* display = getJucesDisplay())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        messageType = XInternAtom (display, "QVX_EVENT_WAKE", False);
    }

    // Without an X connection there is no queue to look at.
    if (messageType != 0)
        startTimer (checkIntervalMs);
}

XEventWake::~XEventWake()
{
    stopTimer();
}

int XEventWake::getNumEventsWaiting()
{
    auto* display = getJucesDisplay();

    if (display == nullptr)
        return 0;

    // Only what Xlib holds already: this reads nothing from the socket and asks the server nothing.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return XEventsQueued (display, QueuedAlready);
}

bool XEventWake::wakeIfEventsWait()
{
    auto* display = getJucesDisplay();
    const auto target = window != nullptr ? (::Window) (juce::pointer_sized_int) window->getWindowHandle() : 0;

    if (display == nullptr || target == 0 || messageType == 0 || getNumEventsWaiting() == 0)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.display = display;
    message.xclient.window = target;
    message.xclient.message_type = messageType;
    message.xclient.format = 32;

    // With no event mask the server hands the message to the window's own client: this program.
    XSendEvent (display, target, False, NoEventMask, &message);
    XFlush (display);
    return true;
}

void XEventWake::timerCallback()
{
    wakeIfEventsWait();
}
