#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** Notices a transfer that stalls. It calls onIdle once, on a thread of its own, when less than
    minimumProgressBytes were reported through received() for idleMs: counted from construction, and
    started again by restart() and by every minimumProgressBytes received. A server that sends
    nothing, or a trickle that would never finish, is noticed; a slow transfer that keeps going never
    is, however long it takes.

    The watch sits outside the stream: a read of the stream may wait for many bytes before it
    returns, and a stream that is stuck cannot report that it is. onIdle must end the read under
    way (abort the connection). The watch ends with the object, which waits for onIdle when that
    runs.
*/
class IdleWatchdog
{
public:
    IdleWatchdog (int idleMs, int minimumProgressBytes, std::function<void()> onIdle);
    ~IdleWatchdog();

    /** Something arrived that counts as progress whatever its size (the answer's headers). */
    void restart();

    /** Bytes of the body arrived. */
    void received (size_t numBytes);

    /** True once onIdle was called. */
    bool hasFired() const noexcept { return fired.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void watch();

    const std::chrono::milliseconds idleTime;
    const size_t minimumProgress;
    const std::function<void()> onIdle;

    std::mutex mutex;
    std::condition_variable wake;
    Clock::time_point deadline;
    size_t bytesSinceProgress = 0;
    bool stopping = false;
    std::atomic<bool> fired { false };

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IdleWatchdog)
};
