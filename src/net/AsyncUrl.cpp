#include "net/AsyncUrl.h"

#include "core/Listeners.h"
#include "core/WeakCallAsync.h"
#include "net/TransferRules.h"
#include "platform/CurlStream.h"

#include <cmath>

namespace
{
// The body is copied in steps. A read of the connection returns when its whole step has arrived,
// or with what it has after a short while, so the step adapts: it doubles while steps fill quickly
// and halves when one is slow, so that a fast link is read in large steps (few calls, few
// hand-overs to the file writer) and a slow one still shows its progress several times a second.
// Steps of a megabyte at most stay in the processor's caches on their way to the file; larger ones
// make a fast download slower. Neither cancelling nor the floor waits for a step: libcurl sees
// every byte arrive and measures the rate itself, and a cancel aborts the connection.
constexpr int smallestStepBytes = 1 << 12;
constexpr int largestStepBytes = 1 << 20;
constexpr double quickStepMs = 50.0;
constexpr double slowStepMs = 200.0;

// After a text request or a download the thread waits this long for the next request of its
// owner, which then goes out at once over the same connection. An image transfer's thread ends at
// once: a list's rows each fetch one image with a transfer of their own.
constexpr int waitForNextRequestMs = 1000;

constexpr double progressIntervalMs = 50.0;
} // namespace

//==============================================================================
/** Turns every request to end the thread (cancel, stopThread, the destructor) into an abort of the
    connection in hand, so that no wait for a slow server outlasts it. */
struct AsyncUrl::ExitWatcher final : public juce::Thread::Listener
{
    explicit ExitWatcher (AsyncUrl& transfer)
        : owner (transfer)
    {
    }

    void exitSignalSent() override
    {
        owner.abandonTransfer();
        owner.wakeForNextRequest();
    }

    AsyncUrl& owner;
};

//==============================================================================
AsyncUrl::AsyncUrl()
    : juce::Thread ("url")
    , exitWatcher (std::make_unique<ExitWatcher> (*this))
{
    // Made here, on the owner's thread: the worker only copies it when it posts a result.
    selfReference = this;
    juce::Thread::addListener (exitWatcher.get());
}

AsyncUrl::~AsyncUrl()
{
    masterReference.clear();
    cancel();
    juce::Thread::removeListener (exitWatcher.get());
}

void AsyncUrl::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void AsyncUrl::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

//==============================================================================
bool AsyncUrl::isThreadRunning() const
{
    return juce::Thread::isThreadRunning() && ! runFinished;
}

bool AsyncUrl::beginStart()
{
    // A transfer under way is never interrupted by a new start. Once the last one has posted its
    // result, a listener may start the next one from that very callback.
    return ! isThreadRunning();
}

void AsyncUrl::launch (Mode newMode, const juce::URL& address)
{
    {
        const juce::ScopedLock sl (stateLock);
        mode = newMode;
        statusCode = -1;
        url = address;
    }

    cancelled = false;
    progressPosted = progressOutstanding = false; // a report of a cancelled transfer may never have arrived
    lastProgressPostMs = juce::Time::getMillisecondCounterHiRes();

    // The thread of the last transfer takes the request when it still waits for one.
    bool handedOver = false;

    {
        const std::lock_guard<std::mutex> lock (nextRequestLock);

        if (juce::Thread::isThreadRunning() && ! threadEnding)
        {
            nextRequestWaiting = true;
            runFinished = false;
            handedOver = true;
        }
    }

    if (handedOver)
    {
        nextRequestArrived.notify_one();
    }
    else
    {
        // A thread that has stopped waiting is only returning.
        juce::Thread::waitForThreadToExit (-1);

        {
            const std::lock_guard<std::mutex> lock (nextRequestLock);
            threadEnding = false;
        }

        runFinished = false;

        // Threads are a resource like any other: a transfer that cannot have one fails as one
        // without a connection, instead of staying busy for ever.
        if (! startThread())
            postStartFailure();
    }

    // Whoever shows the transfer's progress polls it only while it runs, from this message on.
    sendChangeMessage();
}

void AsyncUrl::start (const juce::URL& address)
{
    if (beginStart())
        launch (Mode::text, address);
}

void AsyncUrl::download (const juce::URL& address, const juce::File& target)
{
    if (! beginStart())
        return;

    {
        const juce::ScopedLock sl (stateLock);
        responseHeaders.clear();
        targetFile = target;
    }

    bytesDownloaded = 0;
    contentLength = 0;
    launch (Mode::download, address);
}

void AsyncUrl::loadImage (const juce::URL& address)
{
    if (beginStart())
        launch (Mode::image, address);
}

void AsyncUrl::cancel()
{
    signalThreadShouldExit();
    juce::Thread::waitForThreadToExit (-1);
}

void AsyncUrl::wakeForNextRequest()
{
    {
        const std::lock_guard<std::mutex> lock (nextRequestLock);
    }

    nextRequestArrived.notify_one();
}

bool AsyncUrl::waitForNextRequest()
{
    std::unique_lock<std::mutex> lock (nextRequestLock);

    if (getMode() != Mode::image)
        nextRequestArrived.wait_for (lock, std::chrono::milliseconds (waitForNextRequestMs),
                                     [this] { return nextRequestWaiting || threadShouldExit(); });

    if (nextRequestWaiting && ! threadShouldExit())
    {
        nextRequestWaiting = false;
        return true;
    }

    // From here on a start begins a new thread. A transfer that was cancelled, or handed over and
    // cancelled before it began, posts nothing.
    threadEnding = true;
    nextRequestWaiting = false;
    runFinished = true;
    return false;
}

void AsyncUrl::abandonTransfer()
{
    cancelled = true;
    ++cancelGeneration;
    abortStream();
}

void AsyncUrl::abortStream()
{
    const juce::ScopedLock sl (streamLock);

    if (currentStream != nullptr)
        currentStream->cancel();
}

void AsyncUrl::setLimits (const Limits& newLimits)
{
    const juce::ScopedLock sl (stateLock);
    transferLimits = newLimits;
}

AsyncUrl::Limits AsyncUrl::getLimits() const
{
    const juce::ScopedLock sl (stateLock);
    return transferLimits;
}

double AsyncUrl::deadlineIn (int milliseconds)
{
    return juce::Time::getMillisecondCounterHiRes() + milliseconds;
}

bool AsyncUrl::shouldStop() const
{
    return cancelled || threadShouldExit();
}

bool AsyncUrl::openStreamProgressCallback (void* context, int bytesSent, int totalBytes)
{
    auto* transfer = static_cast<AsyncUrl*> (context);
    transfer->latestProgress = totalBytes > 0 ? (float) bytesSent / (float) totalBytes : 1.0f;
    transfer->progressOutstanding = true;

    // Every message to the message thread wakes it: a report goes out at most every
    // progressIntervalMs, one at a time, with the fraction of when it arrives. What is left is
    // reported just before the result, so a small form, sent at once, costs no message of its own.
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - transfer->lastProgressPostMs >= progressIntervalMs && ! transfer->progressPosted.exchange (true))
    {
        transfer->lastProgressPostMs = now;
        transfer->postProgress();
    }

    return ! transfer->shouldStop();
}

//==============================================================================
juce::URL AsyncUrl::getUrl() const
{
    const juce::ScopedLock sl (stateLock);
    return url;
}

AsyncUrl::Mode AsyncUrl::getMode() const
{
    const juce::ScopedLock sl (stateLock);
    return mode;
}

int AsyncUrl::getStatusCode() const
{
    const juce::ScopedLock sl (stateLock);
    return statusCode;
}

juce::String AsyncUrl::getResponse() const
{
    const juce::ScopedLock sl (stateLock);
    return response;
}

juce::StringPairArray AsyncUrl::getResponseHeaders() const
{
    const juce::ScopedLock sl (stateLock);
    return responseHeaders;
}

juce::File AsyncUrl::getTargetFile() const
{
    const juce::ScopedLock sl (stateLock);
    return targetFile;
}

//==============================================================================
void AsyncUrl::run()
{
    // The connections of this thread's requests, kept open for the next one.
    CurlStream::Connection connection;
    currentConnection = &connection;

    do
        runTransfer();
    while (waitForNextRequest());

    currentConnection = nullptr;
}

void AsyncUrl::runTransfer()
{
    {
        const juce::ScopedLock sl (stateLock);
        statusCode = 0;
        response.clear();
    }

    timedOut = false;

    switch (getMode())
    {
        case Mode::text: runTextRequest(); break;
        case Mode::download: runDownload(); break;
        case Mode::image: runImageRequest(); break;
    }
}

bool AsyncUrl::connectOnce (const juce::URL& address, bool post, int timeoutMs, double deadline, Answer& answer)
{
    releaseStream();
    answer = {};

    // The connection follows no redirect: openStream looks at each one.
    auto stream = std::make_unique<CurlStream> (address, post, currentConnection);

    if (timeoutMs > 0)
        stream->setConnectionTimeout (timeoutMs);

    // Each request of a chain of redirects has what is left of the whole transfer's time.
    if (deadline > 0.0)
    {
        const auto left = (int) std::ceil (deadline - juce::Time::getMillisecondCounterHiRes());

        if (left <= 0)
        {
            timedOut = true;
            return false;
        }

        stream->setTransferTimeout (left);
    }

    const auto floor = getLimits();
    stream->setLowSpeedLimit (floor.floorBytesPerSecond, floor.floorSeconds);
    auto* connection = stream.get();

    {
        const juce::ScopedLock sl (streamLock);

        if (shouldStop())
            return false;

        currentStream = std::move (stream);
    }

    const auto progress = [this] (int bytesSent, int totalBytes) {
        return openStreamProgressCallback (this, bytesSent, totalBytes);
    };

    if (! connection->connect (progress) || shouldStop())
    {
        timedOut = connection->hasTimedOut();
        releaseStream();
        return false;
    }

    answer.opened = true;
    answer.status = connection->getStatusCode();
    answer.headers = connection->getResponseHeaders();
    return true;
}

AsyncUrl::Answer AsyncUrl::openStream (const juce::URL& address, bool post, int timeoutMs, double deadline)
{
    Answer answer;
    auto current = address;
    auto usePost = post;

    for (int redirects = 0; connectOnce (current, usePost, timeoutMs, deadline, answer); ++redirects)
    {
        if (! isRedirectStatus (answer.status) || redirects == maxRedirects)
            break;

        const auto next = resolveRedirectAddress (current.toString (false), answer.headers["Location"]);

        // A refused redirect is the answer itself; callers treat it as a failure.
        if (next.isEmpty())
            break;

        auto nextUrl = juce::URL::createWithoutParsing (next);

        if (usePost && redirectKeepsMethod (answer.status))
        {
            // The form (a login's password among it) goes to the origin it was meant for, or to
            // none: a redirect elsewhere that would repeat it is refused like any other.
            if (! isSameOrigin (current.toString (false), next))
                break;

            const auto names = current.getParameterNames();
            const auto values = current.getParameterValues();

            for (int i = 0; i < names.size(); ++i)
                nextUrl = nextUrl.withParameter (names[i], values[i]);
        }
        else
        {
            usePost = false;
        }

        current = nextUrl;
    }

    return answer;
}

void AsyncUrl::releaseStream()
{
    std::unique_ptr<CurlStream> finished;

    {
        const juce::ScopedLock sl (streamLock);
        finished = std::move (currentStream);
    }
}

AsyncUrl::BodyEnd AsyncUrl::readBody (CurlStream& stream, juce::int64 maxBytes,
                                      const std::function<bool (const char*, int)>& consume)
{
    // An announced length over the limit is refused before anything is read.
    if (maxBytes >= 0 && stream.getTotalLength() > maxBytes)
        return BodyEnd::tooLarge;

    auto step = smallestStepBytes;
    juce::HeapBlock<char> buffer ((size_t) step);
    juce::int64 total = 0;

    while (! shouldStop())
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto numRead = stream.read (buffer.get(), step);

        if (numRead <= 0)
        {
            timedOut = stream.hasTimedOut();
            return shouldStop() || timedOut ? BodyEnd::interrupted : BodyEnd::ended;
        }

        total += numRead;

        if (maxBytes >= 0 && total > maxBytes)
            return BodyEnd::tooLarge;

        if (! consume (buffer.get(), numRead))
            return BodyEnd::interrupted;

        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        if (numRead == step && elapsed < quickStepMs && step < largestStepBytes)
            buffer.realloc ((size_t) (step *= 2));
        else if (elapsed > slowStepMs && step > smallestStepBytes)
            step /= 2;
    }

    return BodyEnd::interrupted;
}

//==============================================================================
void AsyncUrl::postResult (std::function<void (AsyncUrl&, Listener&)> call)
{
    // Nothing reaches the listeners of a transfer that was destroyed or cancelled since.
    callAsyncWhileAlive (
        selfReference,
        [call = std::move (call)] (AsyncUrl& transfer) {
            transfer.deliverProgress();
            callListenersLastToFirst (transfer.listeners, [&] (Listener& listener) { call (transfer, listener); });
        },
        [generation = cancelGeneration.load()] (const AsyncUrl& transfer) {
            return transfer.cancelGeneration == generation;
        });
}

void AsyncUrl::deliverProgress()
{
    if (! progressOutstanding.exchange (false))
        return;

    const auto fraction = latestProgress.load();
    callListenersLastToFirst (listeners, [&] (Listener& listener) { listener.progressChanged (this, fraction); });
}

void AsyncUrl::postProgress()
{
    callAsyncWhileAlive (
        selfReference,
        [] (AsyncUrl& transfer) {
            transfer.progressPosted = false;
            transfer.deliverProgress();
        },
        [generation = cancelGeneration.load()] (const AsyncUrl& transfer) {
            return transfer.cancelGeneration == generation;
        });
}

void AsyncUrl::postFinalResult (std::function<void (AsyncUrl&, Listener&)> call)
{
    // Marked before the result is posted: the message thread may deliver it before this thread
    // takes another step, and a listener may start the next transfer from that very callback.
    runFinished = true;
    postResult (std::move (call));
}

void AsyncUrl::postStartFailure()
{
    switch (getMode())
    {
        case Mode::text:
            postFinalResult ([] (AsyncUrl& sender, Listener& listener) { listener.requestFailed (&sender, "0"); });
            break;
        case Mode::download: postDownloadFailure (networkErrorMessage); break;
        case Mode::image:
            postFinalResult ([] (AsyncUrl& sender, Listener& listener) { listener.imageLoaded (&sender, {}); });
            break;
    }
}

void AsyncUrl::postDownloadFailure (const juce::String& message)
{
    postFinalResult ([message] (AsyncUrl& sender, Listener& listener) { listener.requestFailed (&sender, message); });
}
