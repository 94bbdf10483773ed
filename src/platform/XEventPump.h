#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps X events from waiting unseen in Xlib's queue.

    JUCE handles X events when its event loop sees data on the X connection's socket. Every request
    that waits for an answer (JUCE makes many: each isShowing of a window asks the server for its
    state) reads whatever arrived meanwhile off the socket into Xlib's queue, where the event loop
    does not look: those events wait until the next one arrives, and on a quiet desktop that can
    be never. A closed menu's picture then stays behind the question that its item asked, and a
    focus change or a click is handled seconds late, or not at all while the program's own requests
    keep reading each new event ahead.

    While it lives, this looks every checkIntervalMs, at the first frame of the given window after
    that time (its vertical blank, which JUCE ticks for every window anyway), on the message thread,
    for events that wait in Xlib's queue, and has JUCE's own handler for the X connection take them
    all, as if the event loop had seen the socket (events still on the socket wake the loop). A
    timer of its own would wake the idle program twenty times a second for nothing; the look itself
    asks the server nothing. Nothing happens while nothing waits. */
class XEventPump final
{
public:
    /** Looks at every frame of the window that holds the component, which must outlive this. */
    explicit XEventPump (juce::Component& window);

    /** Has JUCE handle the X events that wait; true when some waited. The frames call it. */
    static bool dispatchWaitingEvents();

    /** How many X events wait unseen by the event loop: those read ahead into Xlib's queue (0
        without X). Events still on the socket are not counted: they wake the event loop. */
    static int getNumEventsWaiting();

    static constexpr juce::uint32 checkIntervalMs = 50;

private:
    void checkAtFrame();

    juce::uint32 lastCheck = 0;
    juce::VBlankAttachment eachFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventPump)
};
