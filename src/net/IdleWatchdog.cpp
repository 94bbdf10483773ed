#include "net/IdleWatchdog.h"

#include <pthread.h>

IdleWatchdog::IdleWatchdog (int idleMs, int minimumProgressBytes, std::function<void()> onIdleCall)
    : idleTime (juce::jmax (0, idleMs))
    , minimumProgress ((size_t) juce::jmax (1, minimumProgressBytes))
    , onIdle (std::move (onIdleCall))
    , deadline (Clock::now() + idleTime)
{
    thread = std::thread ([this] { watch(); });
}

IdleWatchdog::~IdleWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    wake.notify_all();
    thread.join();
}

void IdleWatchdog::restart()
{
    const std::lock_guard<std::mutex> lock (mutex);
    bytesSinceProgress = 0;
    deadline = Clock::now() + idleTime;
}

void IdleWatchdog::received (size_t numBytes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    bytesSinceProgress += numBytes;

    // A later deadline needs no wake-up: the watch looks at it again when the old one passes.
    if (bytesSinceProgress >= minimumProgress)
    {
        bytesSinceProgress = 0;
        deadline = Clock::now() + idleTime;
    }
}

void IdleWatchdog::watch()
{
    // A new thread takes its creator's name; this one is not the transfer.
    ::pthread_setname_np (::pthread_self(), "url idle watch");

    std::unique_lock<std::mutex> lock (mutex);

    while (! stopping)
    {
        const auto due = deadline;

        if (wake.wait_until (lock, due, [this, due] { return stopping || deadline != due; }))
            continue;

        fired = true;
        lock.unlock();
        onIdle();
        return;
    }
}
