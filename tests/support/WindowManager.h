#pragma once

#include "support/DisplayManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvxtest
{
/** A window manager (openbox, as users' desktops have one) on this process's display for the
    object's lifetime: it frames, places and focuses the windows, gives the focus back when a
    window closes, and answers a window's configure requests. None is started where one runs
    already. A suite that uses it runs on an X server of its own. */
class WindowManager
{
public:
    /** Starts it and waits until the display says a window manager runs (at most timeoutMs). What
        it writes goes to logFile when one is given. */
    explicit WindowManager (const juce::File& logFile = {}, int timeoutMs = 10000);

    /** Stops the one it started and waits until the display says no window manager runs. */
    ~WindowManager();

    /** Whether the display has a window manager now (one owns the selection WM_S0). */
    static bool isRunning();

private:
    DisplayManager manager;

    JUCE_DECLARE_NON_COPYABLE (WindowManager)
};

/** Counts the synthetic ConfigureNotify events that reach an X window, a window manager's word on
    where the window is, as a connection of the test's own sees them from the moment it is made. */
class ConfigureNotifyWatch
{
public:
    /** windowId: the X window's id (decimal). */
    explicit ConfigureNotifyWatch (const juce::String& windowId);
    ~ConfigureNotifyWatch();

    /** How many have arrived so far. */
    int countArrived();

private:
    void* display = nullptr;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (ConfigureNotifyWatch)
};
} // namespace qvxtest
