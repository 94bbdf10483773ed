#pragma once

#include <string>

/** Asks a window on the X display whether its program answers, from outside the program.

    A probe sends the window an expose event for a few pixels (again every 10 ms until answered)
    and waits until the window's contents change (the DAMAGE extension reports every drawing into
    it). A JUCE program answers an expose
    on its message thread, so the time a probe takes is the longest a user would wait for the
    window to react at that moment: one repaint period when the program is idle, and the whole
    stretch when its message thread is busy. Any drawing counts as the answer, so a program that
    repaints anyway (a spinner) answers no later than it would to the probe.

    The connection also creates the window-manager atoms that JUCE only looks up, and keeps them
    (an X server without clients resets): make the probe before the program starts.
*/
class WindowProbe
{
public:
    /** Connects to the display (nullptr: $DISPLAY). Check isConnected(). */
    explicit WindowProbe (const char* displayName = nullptr);
    ~WindowProbe();

    WindowProbe (const WindowProbe&) = delete;
    WindowProbe& operator= (const WindowProbe&) = delete;

    bool isConnected() const { return display != nullptr; }

    /** The largest mapped top-level window of process pid (a JUCE window carries _NET_WM_PID),
        or 0 when it has none yet. */
    unsigned long findWindowOf (int pid);

    /** Asks window to close, as a window manager does for its close button (WM_DELETE_WINDOW);
        false when the request could not be sent. */
    bool close (unsigned long window);

    /** Probes window once: the milliseconds until it drew, or -1 when it drew nothing within
        timeoutMs (or is gone). */
    double probe (unsigned long window, int timeoutMs);

private:
    double waitForDrawing (unsigned long window, unsigned long damage, int timeoutMs);
    void discardEvents();

    struct _XDisplay* display = nullptr;
    int damageEventBase = 0;
};
