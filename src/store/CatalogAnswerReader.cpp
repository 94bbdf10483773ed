#include "store/CatalogAnswerReader.h"

#include "core/WeakCallAsync.h"
#include "store/CatalogData.h"

#include <future>
#include <system_error>

namespace
{
struct AnswerReadAhead
{
    std::mutex lock;
    juce::String response;
    std::shared_future<SessionRules::CatalogAnswer> answer;
};

AnswerReadAhead& getAnswerReadAhead()
{
    static AnswerReadAhead ahead;
    return ahead;
}

/** The answer read ahead from exactly this text (invalid when there is none); whatever was read
    ahead is forgotten. */
std::shared_future<SessionRules::CatalogAnswer> takeAnswerReadAhead (const juce::String& response)
{
    auto& ahead = getAnswerReadAhead();
    std::shared_future<SessionRules::CatalogAnswer> answer;
    juce::String text;

    {
        const std::lock_guard<std::mutex> lock (ahead.lock);
        answer = std::exchange (ahead.answer, {});
        text = std::exchange (ahead.response, {});
    }

    // The text handed on is usually the very same string; another one is compared in full.
    const auto same = text.getCharPointer().getAddress() == response.getCharPointer().getAddress() || text == response;

    // One read ahead from another text is dropped here, once its reading is over.
    return answer.valid() && same ? answer : std::shared_future<SessionRules::CatalogAnswer>();
}
} // namespace

void CatalogAnswerReader::readAhead (const juce::String& response)
{
    std::shared_future<SessionRules::CatalogAnswer> reading;

    try
    {
        reading =
            std::async (std::launch::async, [response] { return SessionRules::readCatalogAnswer (response); }).share();
    }
    catch (const std::system_error&)
    {
        // No thread for it: the reader parses the answer when it is handed over.
        return;
    }

    auto& ahead = getAnswerReadAhead();
    std::shared_future<SessionRules::CatalogAnswer> older;

    {
        const std::lock_guard<std::mutex> lock (ahead.lock);
        ahead.response = response;
        older = std::exchange (ahead.answer, std::move (reading));
    }
}

void CatalogAnswerReader::dropAnswerReadAhead()
{
    takeAnswerReadAhead ({});
}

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

    const auto readAhead = takeAnswerReadAhead (job.response);
    const auto answer = readAhead.valid() ? readAhead.get() : SessionRules::readCatalogAnswer (job.response);
    job.response = {};

    // The answer goes to the window before its cache is written: the window scans it meanwhile,
    // and formatting and syncing the cache of a large catalog took as long as the parse. Nothing
    // reads the cache before the next start, and the destructor waits for this write.
    const auto accepted = answer.failure.isEmpty();

    if (accepted)
        ++cachesToWrite;

    callAsyncWhileAlive (selfReference, [answer, onRead = std::move (job.onRead)] (CatalogAnswerReader& reader) {
        --reader.unfinished;
        onRead (answer);
    });

    if (accepted)
    {
        writeLibraryCache (answer.catalog);
        --cachesToWrite;
    }

    return true;
}
