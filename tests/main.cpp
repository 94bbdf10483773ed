// The test runner: a private home folder for this process, X set up so that a bare Xvfb (no window
// manager) cannot end the run, and one JUCE GUI initialiser for every test.

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestProcess.h"
#include "theme/FontResource.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
int tolerateXErrors (Display*, XErrorEvent*)
{
    return 0;
}

int tolerateXIOErrors (Display*)
{
    return 0;
}

/** A bare Xvfb knows none of the window-manager atoms until somebody asks for them, and JUCE only
    looks them up (it does not create them): without this, its windows get no WM_PROTOCOLS and
    ignore a close request, and each look at whether a window is minimised (WM_STATE) is an X error
    printed to the log. A window manager would have made them already. The connection stays open
    for the whole run: an X server that loses its last client resets and forgets every atom. */
Display* createWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_STATE",
                            "_NET_WM_NAME", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS", "WM_STATE" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    return display;
}
} // namespace

int main (int argc, char** argv)
{
    const qvxtest::PrivateHome home;

    XInitThreads();
    XSetErrorHandler (tolerateXErrors);
    XSetIOErrorHandler (tolerateXIOErrors);
    auto* atomsConnection = createWindowManagerAtoms();

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = qvxtest::runAllTests ([] { FontResource::deleteInstance(); });

    if (atomsConnection != nullptr)
        XCloseDisplay (atomsConnection);

    return result;
}
