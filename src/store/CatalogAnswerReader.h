#pragma once

#include "store/SessionRules.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

/** Reads the store's catalog answers on a thread of its own ("QVX Catalog Reader"): parses each
    (SessionRules::readCatalogAnswer), hands the answer to the message thread and, when it is a
    catalog, then writes the cache file (writeLibraryCache). An answer may be tens of megabytes (the
    transfer takes up to AsyncUrl::maxAnswerBytes); parsing it and writing its cache on the message
    thread would hold the window still meanwhile.

    Answers are read one at a time in the order given, so their results and their cache files come
    in that order too. A reader that is destroyed delivers nothing more; its destructor waits for
    the answer in hand and its cache (a parse cannot be interrupted, and a cache file is never left
    half written). Everything but the thread's own work belongs to the message thread. */
class CatalogAnswerReader : private juce::Thread
{
public:
    using Callback = std::function<void (const SessionRules::CatalogAnswer&)>;

    CatalogAnswerReader();
    ~CatalogAnswerReader() override;

    /** Reads response on the reader's thread; onRead gets the answer on the message thread. The
        cache file of an accepted catalog that lists products is written meanwhile, after the
        answer was posted. */
    void read (const juce::String& response, Callback onRead);

    /** True from a read until its answer was handed over and its cache written. */
    bool isBusy() const noexcept { return unfinished.load() > 0 || cachesToWrite.load() > 0; }

private:
    struct Job
    {
        juce::String response;
        Callback onRead;
    };

    void run() override;

    /** Reads the first answer waiting and posts its result; false when none waits. */
    bool readNextAnswer();

    std::mutex jobsLock;
    std::deque<Job> jobs;
    juce::WaitableEvent jobAdded;
    std::atomic<int> unfinished { 0 };
    std::atomic<int> cachesToWrite { 0 };

    juce::WeakReference<CatalogAnswerReader> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CatalogAnswerReader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogAnswerReader)
};
