// JUCE's own X connection is declared only for the files that ask for its X headers, before the
// first JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/XConfigureEchoFilter.h"

// Xlib's hooks for the conversion of events as they arrive (XESetWireToEvent).
#include <X11/Xlibint.h>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);

// One filter at a time, on JUCE's connection; these belong to it.
XConfigureEchoFilter* filterInUse = nullptr;
Display* filteredDisplay = nullptr;
WireToEvent previousConfigureConverter = nullptr;
WireToEvent previousDestroyConverter = nullptr;

XConfigureEchoFilter::Placement placementOf (const XConfigureEvent& event)
{
    return { event.window, event.x, event.y, event.width, event.height, event.border_width, event.above };
}
} // namespace

//==============================================================================
bool XConfigureEchoFilter::Placement::operator== (const Placement& other) const
{
    return window == other.window && x == other.x && y == other.y && width == other.width && height == other.height
        && borderWidth == other.borderWidth && above == other.above;
}

bool XConfigureEchoFilter::Echoes::isRepeat (const Placement& sent)
{
    auto [last, isNew] = lastSent.try_emplace (sent.window, sent);

    if (isNew || ! (last->second == sent))
    {
        last->second = sent;
        return false;
    }

    return true;
}

void XConfigureEchoFilter::Echoes::noteChange (const Placement& real)
{
    if (auto last = lastSent.find (real.window); last != lastSent.end())
    {
        last->second.width = real.width;
        last->second.height = real.height;
        last->second.borderWidth = real.borderWidth;
    }
}

void XConfigureEchoFilter::Echoes::forget (unsigned long window)
{
    lastSent.erase (window);
}

//==============================================================================
struct XConfigureEchoFilter::Converters
{
    // Xlib calls these for every event of their kind that it reads off the connection, whoever
    // reads it (JUCE's event loop, or any request that waits for an answer), with the connection
    // locked. False keeps the event out of the queue.
    static Bool configureNotify (Display* display, XEvent* event, xEvent* wire)
    {
        if (! previousConfigureConverter (display, event, wire))
            return False;

        const auto& configure = event->xconfigure;

        // A window's own notice, not its parent's notice about a child.
        if (filterInUse == nullptr || configure.event != configure.window)
            return True;

        if (! configure.send_event)
        {
            filterInUse->echoes.noteChange (placementOf (configure));
            return True;
        }

        if (! filterInUse->echoes.isRepeat (placementOf (configure)))
            return True;

        ++filterInUse->numDropped;
        return False;
    }

    static Bool destroyNotify (Display* display, XEvent* event, xEvent* wire)
    {
        if (! previousDestroyConverter (display, event, wire))
            return False;

        if (filterInUse != nullptr)
            filterInUse->echoes.forget (event->xdestroywindow.window);

        return True;
    }
};

XConfigureEchoFilter::XConfigureEchoFilter()
{
    jassert (filterInUse == nullptr);

    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr || filterInUse != nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    filterInUse = this;
    filteredDisplay = display;
    previousConfigureConverter = XESetWireToEvent (display, ConfigureNotify, Converters::configureNotify);
    previousDestroyConverter = XESetWireToEvent (display, DestroyNotify, Converters::destroyNotify);
}

int XConfigureEchoFilter::getNumWindows() const
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return echoes.getNumWindows();
}

XConfigureEchoFilter::~XConfigureEchoFilter()
{
    if (filterInUse != this)
        return;

    // With the converters back in place no call of ours is under way or to come: Xlib calls them
    // with the connection locked, and so swaps them.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XESetWireToEvent (filteredDisplay, ConfigureNotify, previousConfigureConverter);
    XESetWireToEvent (filteredDisplay, DestroyNotify, previousDestroyConverter);
    filterInUse = nullptr;
    filteredDisplay = nullptr;
}
