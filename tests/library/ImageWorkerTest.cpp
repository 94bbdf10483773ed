/*
 * Checks the shared image worker. It runs queued jobs one after another in the order they were
 * added, and withdrawing an owner drops only that owner's jobs that have not yet started.
 */
#include "library/ImageWorker.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

TEST (ImageWorker, JobsRunOneAtATimeInTheirOrderAndAnOwnerWithdrawsThoseNotStarted)
{
    auto* worker = ImageWorker::getInstance();
    int first = 0, second = 0;
    juce::WaitableEvent release;
    // Releases the blocked job on every exit, including a failed ASSERT, so the worker thread is
    // never left waiting.
    const juce::ScopeGuard unblock { [&] { release.signal(); } };

    std::mutex lock;
    std::vector<int> ran;
    std::atomic<int> running { 0 }, mostAtOnce { 0 };
    std::atomic<bool> started { false };

    const auto job = [&] (int number) {
        return [&, number] {
            // Keeps the peak number of jobs running together. Any value above one means two jobs
            // overlapped.
            mostAtOnce = juce::jmax (mostAtOnce.load(), ++running);

            if (number == 0)
            {
                started = true;
                release.wait();
            }

            {
                const std::lock_guard<std::mutex> guard (lock);
                ran.push_back (number);
            }

            --running;
        };
    };

    worker->add (&first, job (0));
    // Job 0 must be running and blocked before the others are added, so they all queue behind it.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return started.load(); }));

    for (int number = 1; number <= 6; ++number)
        worker->add (number % 2 == 0 ? &second : &first, job (number));

    EXPECT_EQ (worker->getNumJobs(), 7);
    // Jobs 2, 4 and 6 belong to the second owner: removing them from 7 leaves 4, counting the job
    // still running.
    worker->withdraw (&second);
    EXPECT_EQ (worker->getNumJobs(), 4) << "the running job and the first owner's that wait";

    release.signal();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return worker->getNumJobs() == 0; }));

    const std::lock_guard<std::mutex> guard (lock);
    EXPECT_EQ (ran, (std::vector<int> { 0, 1, 3, 5 }));
    EXPECT_EQ (mostAtOnce.load(), 1);
}
