#include "WindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace
{
int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

constexpr double resendMs = 10.0;

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

WindowProbe::WindowProbe (const char* displayName)
{
    display = XOpenDisplay (displayName);

    if (display == nullptr)
        return;

    // A window may vanish between two calls; its errors must not end this process.
    XSetErrorHandler (ignoreErrors);

    // WM_STATE too: JUCE asks a window for it whenever it checks whether the window is showing, and
    // without the atom every such check costs an X error and a line on the program's output, which
    // a desktop with a window manager never pays.
    for (auto* name :
         { "WM_STATE", "WM_CHANGE_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
           "_NET_WM_STATE", "_NET_WM_NAME", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
           "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS" })
        XInternAtom (display, name, False);

    int errorBase = 0;

    if (! XDamageQueryExtension (display, &damageEventBase, &errorBase))
    {
        XCloseDisplay (display);
        display = nullptr;
        return;
    }

    XSync (display, False);
}

WindowProbe::~WindowProbe()
{
    if (display == nullptr)
        return;

    XCloseDisplay (display);
}

unsigned long WindowProbe::findWindowOf (int pid)
{
    if (display == nullptr)
        return 0;

    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;

    if (! XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &numChildren))
        return 0;

    unsigned long best = 0;
    long bestArea = 0;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long numItems = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &numItems,
                                &remaining, &data)
                != Success
            || data == nullptr)
            continue;

        const auto windowPid = numItems == 1 && format == 32 ? (int) *reinterpret_cast<unsigned long*> (data) : -1;
        XFree (data);

        XWindowAttributes attributes {};

        if (windowPid != pid || ! XGetWindowAttributes (display, children[i], &attributes)
            || attributes.map_state != IsViewable)
            continue;

        const auto area = (long) attributes.width * attributes.height;

        if (area > bestArea)
        {
            bestArea = area;
            best = children[i];
        }
    }

    if (children != nullptr)
        XFree (children);

    return best;
}

bool WindowProbe::close (unsigned long window)
{
    if (display == nullptr || window == 0)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XFlush (display);
    return sent;
}

double WindowProbe::probe (unsigned long window, int timeoutMs)
{
    if (display == nullptr || window == 0)
        return -1.0;

    // A damage object of its own for each probe (one kept from probe to probe would go with its
    // window, and the server may hand the next program's window the same id). It reports only when
    // its area goes from empty to drawn-on, so it is emptied after the old events are gone and
    // nothing is discarded after that: a drawing between the two would otherwise leave it drawn-on
    // with its one report thrown away, and the probe would wait for its whole timeout.
    const auto damage = XDamageCreate (display, window, XDamageReportNonEmpty);
    discardEvents();
    XDamageSubtract (display, damage, None, None);

    const auto answer = waitForDrawing (window, damage, timeoutMs);

    XDamageDestroy (display, damage);
    discardEvents();
    return answer;
}

void WindowProbe::discardEvents()
{
    XSync (display, False);

    while (XPending (display) > 0)
    {
        XEvent discarded;
        XNextEvent (display, &discarded);
    }
}

double WindowProbe::waitForDrawing (unsigned long window, unsigned long damage, int timeoutMs)
{
    XEvent expose {};
    expose.xexpose.type = Expose;
    expose.xexpose.window = window;
    expose.xexpose.x = 1;
    expose.xexpose.y = 1;
    expose.xexpose.width = 4;
    expose.xexpose.height = 4;

    const auto start = std::chrono::steady_clock::now();
    auto lastSent = -resendMs;

    for (;;)
    {
        // JUCE's run loop waits on the X connection's socket: an event that Xlib already read while
        // the program made some other X call stays queued until more data arrives. The expose is
        // sent again every few milliseconds, so it is that data, and the time measured is that of
        // the message thread, not of the next unrelated X event.
        if (millisecondsSince (start) - lastSent >= resendMs)
        {
            if (XSendEvent (display, window, False, ExposureMask, &expose) == 0)
                return -1.0;

            XFlush (display);
            lastSent = millisecondsSince (start);
        }

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == damageEventBase + XDamageNotify
                && reinterpret_cast<const XDamageNotifyEvent&> (event).damage == damage)
                return millisecondsSince (start);
        }

        if (millisecondsSince (start) >= timeoutMs)
            return -1.0;

        const auto left = std::min (timeoutMs - (int) millisecondsSince (start), (int) resendMs);
        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, std::max (1, left));
    }
}
