#pragma once

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

/** The one thread on which the product images from outside the program are decoded, scaled to the
    size a row draws and written to the image cache (ProductImages.h), so that the message thread
    only takes the small image; the copies a new catalog no longer names are removed here too
    (ProductImageCache.h), after the images queued before. Jobs run one at a time, in the order
    they came: one thread, so that at most one image is held at its own size at any moment (4096 x
    4096 pixels are 64 MB, and a progressive JPEG's decoder keeps as much again), and no pool of
    threads competes with the window for the processor.

    One job holds up those behind it for as long as it runs, so no image may cost much: a decode
    takes about a second at the most (PngLoader.h, JpegLoader.h).

    A job names its owner; an owner that goes withdraws its jobs that have not started (a job that
    runs ends on its own, and its result is posted to an owner that may be gone: the job's own
    business). Made at the first job, deleted when the program ends: the jobs that wait are dropped
    and the one that runs is asked to end (a JPEG's decode stops at its next row of blocks, a PNG's
    ends within the second it may cost) and waited for. add and withdraw belong to the message
    thread. */
class ImageWorker final : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    ImageWorker();
    ~ImageWorker() override;

    /** Queues job, which will run on the worker's thread, for owner (any address that tells who
        asked). */
    void add (const void* owner, std::function<void()> job);

    /** Drops owner's jobs that have not started. */
    void withdraw (const void* owner);

    /** The jobs that wait or run. */
    int getNumJobs() const;

    JUCE_DECLARE_SINGLETON (ImageWorker, false)

private:
    void run() override;

    struct Job
    {
        const void* owner = nullptr;
        std::function<void()> work;
    };

    mutable std::mutex lock;
    std::condition_variable jobArrived;
    std::deque<Job> waiting;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageWorker)
};
