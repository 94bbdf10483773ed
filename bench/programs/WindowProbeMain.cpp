// qvx-window-probe: tells whether the window of a process answers (WindowProbe.h), for the
// robustness scripts.
//
//   qvx-window-probe --pid PID [--seconds S] [--interval MS] [--timeout MS] [--wait-window S]
//   qvx-window-probe --pid PID --close [--wait-window S]
//   qvx-window-probe --hold
//
// Waits up to --wait-window seconds (10) for the process's window, then probes it every --interval
// milliseconds (100) for --seconds (5), each probe waiting at most --timeout milliseconds (2000).
// Prints one line per probe: "<milliseconds the window took to draw, or -1>". Ends with 0 when
// every probe was answered, 1 when one was not, 2 when there was no window, 3 on a wrong command
// line. --close instead asks the window to close, as its close button does (WindowProbe::close),
// and ends with 0 once asked. --hold only keeps a connection to the display open (with the
// window-manager atoms that JUCE looks up) until it is ended: an X server resets when its last
// client leaves.

#include "WindowProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "--hold") == 0)
    {
        WindowProbe holder;

        for (;;)
            std::this_thread::sleep_for (std::chrono::hours (1));
    }

    int pid = -1, intervalMs = 100, timeoutMs = 2000;
    double seconds = 5.0, waitSeconds = 10.0;
    bool close = false;

    for (int i = 1; i < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--close") == 0)
        {
            close = true;
            --i;
            continue;
        }

        const char* value = i + 1 < argc ? argv[i + 1] : "";

        if (std::strcmp (argv[i], "--pid") == 0)
            pid = std::atoi (value);
        else if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::atof (value);
        else if (std::strcmp (argv[i], "--interval") == 0)
            intervalMs = std::atoi (value);
        else if (std::strcmp (argv[i], "--timeout") == 0)
            timeoutMs = std::atoi (value);
        else if (std::strcmp (argv[i], "--wait-window") == 0)
            waitSeconds = std::atof (value);
        else
            pid = -1, i = argc;
    }

    if (pid <= 0)
    {
        std::fprintf (stderr,
                      "usage: qvx-window-probe --pid PID [--seconds S] [--interval MS] [--timeout MS] "
                      "[--wait-window S] | --pid PID --close [--wait-window S] | --hold\n");
        return 3;
    }

    WindowProbe probe;

    if (! probe.isConnected())
    {
        std::fprintf (stderr, "qvx-window-probe: no display with the DAMAGE extension\n");
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    const auto elapsed = [] (Clock::time_point since) {
        return std::chrono::duration<double> (Clock::now() - since).count();
    };

    unsigned long window = 0;

    for (const auto start = Clock::now(); window == 0 && elapsed (start) < waitSeconds;)
        if ((window = probe.findWindowOf (pid)) == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

    if (window == 0)
    {
        std::fprintf (stderr, "qvx-window-probe: process %d shows no window\n", pid);
        return 2;
    }

    if (close)
        return probe.close (window) ? 0 : 2;

    auto allAnswered = true;

    for (const auto start = Clock::now(); elapsed (start) < seconds;)
    {
        // The program may replace its window; the probe follows the largest one.
        if (const auto current = probe.findWindowOf (pid); current != 0)
            window = current;

        const auto milliseconds = probe.probe (window, timeoutMs);
        allAnswered = allAnswered && milliseconds >= 0;
        std::printf ("%.1f\n", milliseconds);
        std::fflush (stdout);
        std::this_thread::sleep_for (std::chrono::milliseconds (intervalMs));
    }

    return allAnswered ? 0 : 1;
}
