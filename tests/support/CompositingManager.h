#pragma once

#include "support/DisplayManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvxtest
{
/** A compositing window manager (xcompmgr, without shadows of its own) on this process's display
    for the object's lifetime, as users' desktops have one; none is started where one runs already.
    The suites that use it run on an X server of their own (their names end in "CompositedGui"), so
    no other test sees it. */
class CompositingManager
{
public:
    /** Starts it and waits until the display says a compositor runs (at most timeoutMs). */
    explicit CompositingManager (int timeoutMs = 10000);

    /** Stops the one it started and waits until the display says no compositor runs. */
    ~CompositingManager();

    /** Whether the display has a compositing manager now (one owns the selection _NET_WM_CM_S0). */
    static bool isRunning();

private:
    DisplayManager manager;

    JUCE_DECLARE_NON_COPYABLE (CompositingManager)
};

/** What the screen shows at a point (the root window's pixel, which is what a compositor draws). */
juce::Colour readScreenPixel (juce::Point<int> screenPosition);

/** The depth of a component's native window (32 for a window with an alpha channel), 0 when it has
    none. */
int getWindowDepth (const juce::Component& component);
} // namespace qvxtest
