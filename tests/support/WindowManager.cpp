#include "support/WindowManager.h"

#include <X11/Xlib.h>

namespace qvxtest
{
// No session manager to talk to; its settings are its own defaults (the test's home has none).
WindowManager::WindowManager (const juce::File& logFile, int timeoutMs)
    : manager ("openbox", { "--sm-disable" }, "WM_S0", logFile, timeoutMs)
{
}

WindowManager::~WindowManager() = default;

bool WindowManager::isRunning()
{
    return DisplayManager::hasOwner ("WM_S0");
}

//==============================================================================
ConfigureNotifyWatch::ConfigureNotifyWatch (const juce::String& windowId)
    : display (XOpenDisplay (nullptr))
{
    // Any number of clients may select a window's structure notices; a window manager sends its
    // word to every one of them.
    if (display != nullptr)
    {
        XSelectInput (static_cast<Display*> (display), (Window) windowId.getLargeIntValue(), StructureNotifyMask);
        XSync (static_cast<Display*> (display), False);
    }
}

ConfigureNotifyWatch::~ConfigureNotifyWatch()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

int ConfigureNotifyWatch::countArrived()
{
    auto* connection = static_cast<Display*> (display);

    while (connection != nullptr && XPending (connection) > 0)
    {
        XEvent event;
        XNextEvent (connection, &event);

        if (event.type == ConfigureNotify && event.xconfigure.send_event)
            ++count;
    }

    return count;
}
} // namespace qvxtest
