/*
 * Test helpers for a composited X display. They keep a compositor running through DisplayManager
 * for an object's lifetime, read the colour of one screen pixel, and read a component's native
 * window depth. Each reader opens a short Xlib connection of its own, which DisplayConnection's
 * destructor closes on every return path.
 */
#include "support/CompositingManager.h"

#include "support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qvxtest
{
namespace
{
/** A connection of the test's own, apart from JUCE's. */
class DisplayConnection
{
public:
    DisplayConnection()
        : display (XOpenDisplay (nullptr))
    {
    }
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Null when no display can be opened; each user checks it before any Xlib call.
    Display* const display;

    JUCE_DECLARE_NON_COPYABLE (DisplayConnection)
};
} // namespace

// -n: plain compositing; the shadows it would draw of its own would darken the pixels the tests
// look at around a window.
CompositingManager::CompositingManager (int timeoutMs)
    : manager ("xcompmgr", { "-n" }, "_NET_WM_CM_S0", {}, timeoutMs)
{
}

CompositingManager::~CompositingManager() = default;

bool CompositingManager::isRunning()
{
    // Only the selection owner is checked, so a compositor started elsewhere also counts.
    return DisplayManager::hasOwner ("_NET_WM_CM_S0");
}

juce::Colour readScreenPixel (juce::Point<int> screenPosition)
{
    DisplayConnection connection;

    if (connection.display == nullptr)
        return {};

    // A 1×1 image of the root window at the point.
    auto* image = XGetImage (connection.display, DefaultRootWindow (connection.display), screenPosition.x,
                             screenPosition.y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    // Red, green and blue are taken from bits 16–23, 8–15 and 0–7 of the pixel, and the Colour is
    // opaque. Failures above return a default Colour instead.
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                         (juce::uint8) (pixel & 0xff));
}

int getWindowDepth (const juce::Component& component)
{
    // On X11 the native handle is the Window id, and it is 0 when the component is not on the
    // desktop.
    const auto window = (Window) (juce::pointer_sized_uint) component.getWindowHandle();
    DisplayConnection connection;
    XWindowAttributes attributes {};

    if (window == 0 || connection.display == nullptr
        || XGetWindowAttributes (connection.display, window, &attributes) == 0)
        return 0;

    return attributes.depth;
}
} // namespace qvxtest
