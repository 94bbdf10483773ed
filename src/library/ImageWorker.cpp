#include "library/ImageWorker.h"

#include <algorithm>

JUCE_IMPLEMENT_SINGLETON (ImageWorker)

ImageWorker::ImageWorker()
    : juce::Thread ("QVX Images")
{
    startThread (juce::Thread::Priority::low);
}

ImageWorker::~ImageWorker()
{
    std::deque<Job> withdrawn;

    {
        const std::lock_guard<std::mutex> guard (lock);
        withdrawn.swap (waiting);
        signalThreadShouldExit();
    }

    jobArrived.notify_one();

    // What the jobs that never ran hold goes outside the lock, as in withdraw.
    withdrawn.clear();

    // Never killed: a job is one image, whose decode has seen the signal above and ends soon.
    waitForThreadToExit (-1);
    clearSingletonInstance();
}

void ImageWorker::add (const void* owner, std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        waiting.push_back ({ owner, std::move (job) });
    }

    jobArrived.notify_one();
}

void ImageWorker::withdraw (const void* owner)
{
    std::deque<Job> withdrawn;

    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto theirs = std::stable_partition (waiting.begin(), waiting.end(),
                                                   [owner] (const Job& job) { return job.owner != owner; });
        std::move (theirs, waiting.end(), std::back_inserter (withdrawn));
        waiting.erase (theirs, waiting.end());
    }

    // What the jobs hold (received bytes, a weak reference) goes outside the lock.
}

int ImageWorker::getNumJobs() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) waiting.size() + (running ? 1 : 0);
}

void ImageWorker::run()
{
    for (;;)
    {
        Job job;

        {
            std::unique_lock<std::mutex> guard (lock);
            running = false;
            jobArrived.wait (guard, [this] { return threadShouldExit() || ! waiting.empty(); });

            if (threadShouldExit())
                return;

            job = std::move (waiting.front());
            waiting.pop_front();
            running = true;
        }

        job.work();
    }
}
