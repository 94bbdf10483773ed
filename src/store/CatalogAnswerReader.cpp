#include "store/CatalogAnswerReader.h"

#include "core/WeakCallAsync.h"
#include "store/CatalogData.h"

CatalogAnswerReader::CatalogAnswerReader()
    : juce::Thread ("QVX Catalog Reader")
{
    // Made here, on the owner's thread: the reader's thread only copies it.
    selfReference = this;
}

CatalogAnswerReader::~CatalogAnswerReader()
{
    masterReference.clear();
    signalThreadShouldExit();
    jobAdded.signal();
    waitForThreadToExit (-1);
}

void CatalogAnswerReader::read (const juce::String& response, Callback onRead)
{
    ++unfinished;

    {
        const std::lock_guard<std::mutex> lock (jobsLock);
        jobs.push_back ({ response, std::move (onRead) });
    }

    // The thread starts with the first answer and then waits for the next one. Without a thread
    // (the system has none left) the answer is read here: late is better than never.
    if (! isThreadRunning() && ! startThread())
    {
        while (readNextAnswer())
        {
        }

        return;
    }

    jobAdded.signal();
}

void CatalogAnswerReader::run()
{
    while (! threadShouldExit())
        if (! readNextAnswer())
            jobAdded.wait (-1);
}

bool CatalogAnswerReader::readNextAnswer()
{
    Job job;

    {
        const std::lock_guard<std::mutex> lock (jobsLock);

        if (jobs.empty())
            return false;

        job = std::move (jobs.front());
        jobs.pop_front();
    }

    const auto answer = SessionRules::readCatalogAnswer (job.response);
    job.response = {};

    // The answer goes to the window before its cache is written: the window scans it meanwhile,
    // and formatting and syncing the cache of a large catalog is as much work as the parse. Nothing
    // reads the cache before the next start, and the destructor waits for this write.
    // Only a catalog that lists products replaces the cache.
    const auto cached = answer.failure.isEmpty() && answer.hasProducts;

    if (cached)
        ++cachesToWrite;

    callAsyncWhileAlive (selfReference, [answer, onRead = std::move (job.onRead)] (CatalogAnswerReader& reader) {
        --reader.unfinished;
        onRead (answer);
    });

    if (cached)
    {
        writeLibraryCache (answer.catalog);
        --cachesToWrite;
    }

    return true;
}
