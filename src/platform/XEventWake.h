#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps X events from waiting unseen in Xlib's own queue.

    JUCE reads X events when the X connection's socket has data. Every request that waits for an
    answer (JUCE makes many: each isShowing of a window asks the server for its state) reads all
    that arrived meanwhile into Xlib's queue, where nothing looks for them until the socket has
    data again: until the next event of any kind. On a desktop where nothing else happens, an
    expose after a menu closed waits (the menu's picture stays on the screen behind the question
    that its item asked), and so do a focus change or a click.

    While it lives, this looks at Xlib's queue on the message thread every checkIntervalMs and,
    when events wait there, sends the window an empty message of its own, whose arrival wakes the
    event loop, which then handles everything queued. JUCE ignores messages of a kind it does not
    know. Nothing is sent while the queue is empty. */
class XEventWake final : private juce::Timer
{
public:
    /** Wakes the event loop through window's native window (any window of the program will do). */
    explicit XEventWake (juce::Component& window);
    ~XEventWake() override;

    /** Sends the wake-up message when events wait in Xlib's queue; true when it sent one. The
        timer calls it. */
    bool wakeIfEventsWait();

    /** How many events Xlib holds that the event loop has not taken yet (0 without X). */
    static int getNumEventsWaiting();

    static constexpr int checkIntervalMs = 50;

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> window;
    unsigned long messageType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventWake)
};
