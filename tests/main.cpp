// The test runner: a private home folder for this process, X set up so that a bare Xvfb (no window
// manager) cannot end the run, and one JUCE GUI initialiser for every test.

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/FolderTree.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "theme/FontResource.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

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

juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

/** Each test process gets its own empty home folder, so that the data folder, the machine
    identifier and the desktop are the test's own and the user's real home is never touched. */
std::string makePrivateHome()
{
    std::string pattern = "/tmp/qvx-test-home-XXXXXX";

    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();

    ::setenv ("HOME", pattern.c_str(), 1);

    for (auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR", "QVX_STORE_URL" })
        ::unsetenv (variable);

    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makePrivateHome();

    XInitThreads();
    XSetErrorHandler (tolerateXErrors);
    XSetIOErrorHandler (tolerateXIOErrors);
    auto* atomsConnection = createWindowManagerAtoms();

    ::testing::InitGoogleTest (&argc, argv);

    // JUCE treats a process with a non-null factory as a standalone application (message loop,
    // modal loops); the factory itself is never called.
    juce::JUCEApplicationBase::createInstance = &createNoApplication;

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();

        // As the application's shutdown does, so the leak detector sees a clean end.
        TextResource::deleteInstance();
        FontResource::deleteInstance();
        PreferenceStore::deleteInstance();
    }

    if (atomsConnection != nullptr)
        XCloseDisplay (atomsConnection);

    removeTree (juce::File (home), [] { return false; });
    return result;
}
