#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/CurlStream.h"

/** The program's one HTTP transport: one text request, file download or image request at a time,
    on a thread of its own named "url", with every result delivered to the listeners on the message
    thread. After a text request or a download the thread waits a second for its owner's next
    request, which then goes out at once, over the connection of the last one when the server kept
    it open; an image transfer's thread ends with its transfer.

    - Text requests and downloads are POST requests that carry the address's parameters as form
      data, with a 30000 ms connection time-out; image requests are plain GETs (a local file address
      is read directly). Each request is one CurlStream of the platform layer.
    - Redirects are followed by the transfer itself, up to 5, only to where the store itself may be
      (https, or plain http to a loopback host) and never from https to plain http. A form is sent
      again (307, 308) only to the same origin (scheme, host and port); after 301, 302 and 303 the
      request continues as a GET without it.
    - A download is written to "<target>.part" and renamed to its target only when the answer was
      complete (no stream error, a status below 300 and, when the server sent "Content-Length", that
      many bytes); otherwise the partial file is removed and the failure reported. A previous file at
      the target stays until the new one replaces it. "Content-Disposition" may only change the
      target's own extension, to a plain one.
    - A redirect that is not followed (refused, or a sixth one) counts as a failed answer.
    - A transfer that receives less than floorBytesPerSecond for floorSeconds on end (from the
      request on: waiting for the answer counts) has stalled and ends as a failure: a server that
      stops sending, or sends a byte now and then, cannot keep it open for ever. A download above
      the floor is never cut, however long it takes.
    - A text request also ends textDeadlineMs after its start, and an image transfer
      imageDeadlineMs after its start, their redirects included, however they go: a text request
      fails as one that stalled; what arrived of an image by then is handed on (cut short, it
      decodes to nothing).
    - A text answer or an image is read into memory only up to maxAnswerBytes; a longer one fails
      (an endless answer would otherwise fill the memory). Downloads go to a file and have no limit.
    - A transfer that cannot have its threads (the system has none left) fails at once, as one
      without a connection: it never stays busy without a result.
    - Nothing is ever killed: cancelling (cancel(), juce::Thread::stopThread or the destructor) aborts
      the connection in hand and the copy loop, and waits for the thread to end. A result posted for
      a transfer that has since been destroyed or cancelled is not delivered.

    Start operations, listeners and the result getters belong to the message thread; the byte counts
    may be read at any time. Every start sends a change message (a juce::ChangeBroadcaster's), so
    whoever shows a transfer's progress needs to poll it only while it runs. A listener must not
    destroy the transfer from inside its callback.
*/
class AsyncUrl : public juce::Thread, public juce::ChangeBroadcaster
{
public:
    /** Results of a transfer, on the message thread, with the transfer as first argument. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A text request was answered with a body that is not empty and a status below 300. */
        virtual void requestFinished (AsyncUrl*, const juce::String& /*response*/) {}

        /** A download is complete and stored as getTargetFile(). */
        virtual void downloadFinished (AsyncUrl*) {}

        /** An image request ended with the bytes it received: empty when nothing could be read, or
            more than maxAnswerBytes arrived. They are not decoded here: what they hold came from
            outside, and whoever asked decodes them where and at the size it can afford. */
        virtual void imageLoaded (AsyncUrl*, const juce::MemoryBlock& /*data*/) {}

        /** A text request or a download failed. A text request gives its HTTP status as text ("0"
            without a connection), timedOutMessage when it stalled or passed textDeadlineMs, or
            answerTooLargeMessage when its answer was longer than maxAnswerBytes; a download gives
            networkErrorMessage (also when it stalled) or a text beginning "HTTP status code: ". */
        virtual void requestFailed (AsyncUrl*, const juce::String& /*message*/) {}

        /** The fraction of the request body sent so far. */
        virtual void progressChanged (AsyncUrl*, float /*fraction*/) {}
    };

    enum class Mode
    {
        text,
        image,
        download
    };

    static constexpr int connectionTimeoutMs = 30000;
    static constexpr int maxRedirects = 5;
    static constexpr const char* networkErrorMessage = "Network Error, failed to download file.";

    /** The floor: a transfer that receives less than this many bytes a second for floorSeconds on
        end has stalled (libcurl's low-speed limit, its rate that of the last five seconds, so a
        pause of a few seconds counts for nothing). A poor mobile link is twice the floor; a server
        that sends a byte every few seconds, or a trickle under the floor, holds a request no
        longer than floorSeconds. */
    static constexpr int floorBytesPerSecond = 1024;

    /** How long a transfer may stay under the floor: as long as a store may take to begin its
        answer, and the user's wait for the question that a stall asks. */
    static constexpr int floorSeconds = 30;

    /** The longest a text request (login, catalog, keep-alive) takes, from its start to its last
        byte: an answer that keeps above the floor and never ends is cut here, as one that stalled.
        A real catalog arrives in it over a poor link (what it allows: bench/README.md). Downloads
        have no such end: an installer on a slow link takes as long as it takes, so long as it
        stays above the floor. */
    static constexpr int textDeadlineMs = 300000;

    /** The longest an image transfer takes, from its start to its last byte. An image that
        arrives slower is not worth a row's wait (what it allows: bench/README.md), and a server
        that dribbles images holds each of the few places for fetches (CachedUrlImage) this long at
        most. */
    static constexpr int imageDeadlineMs = 20000;

    /** The longest text answer or image read into memory, far above any real catalog. */
    static constexpr juce::int64 maxAnswerBytes = (juce::int64) 64 << 20;

    /** requestFailed's message for a text request that stalled or passed textDeadlineMs. */
    static constexpr const char* timedOutMessage = "Timed out";

    /** requestFailed's message for a text answer longer than maxAnswerBytes. */
    static constexpr const char* answerTooLargeMessage = "Answer too large";

    AsyncUrl();
    ~AsyncUrl() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Starts a text request. Ignored while a transfer is under way. */
    void start (const juce::URL& address);

    /** Starts a download into target (its folders are created). Ignored while a transfer is under
        way. */
    void download (const juce::URL& address, const juce::File& target);

    /** Starts an image request. Ignored while a transfer is under way. */
    void loadImage (const juce::URL& address);

    /** Ends the transfer under way without any result (a partial download is removed) and waits
        for its thread. Nothing happens when idle. */
    void cancel();

    /** The limits of a transfer; each starts as the constant of its name. */
    struct Limits
    {
        int floorBytesPerSecond = AsyncUrl::floorBytesPerSecond;
        int floorSeconds = AsyncUrl::floorSeconds;
        int textDeadlineMs = AsyncUrl::textDeadlineMs;
        int imageDeadlineMs = AsyncUrl::imageDeadlineMs;
        juce::int64 maxAnswerBytes = AsyncUrl::maxAnswerBytes;
    };

    /** Other limits for the next transfers (tests, which cannot wait minutes). */
    void setLimits (const Limits& newLimits);

    /** The progress function of the connection: posts progressChanged for the transfer that
        context points to and answers false (abandon the request) once it was cancelled. */
    static bool openStreamProgressCallback (void* context, int bytesSent, int totalBytes);

    // The state of the last transfer. Read on the message thread after its result arrived.
    juce::URL getUrl() const;
    Mode getMode() const;
    int getStatusCode() const;
    juce::String getResponse() const;
    juce::StringPairArray getResponseHeaders() const;
    juce::File getTargetFile() const;

    // The progress of a download, safe to read while it runs.
    juce::int64 getBytesDownloaded() const noexcept { return bytesDownloaded.load(); }
    juce::int64 getContentLength() const noexcept { return contentLength.load(); }

    /** True while a transfer is under way, from its start until its result was posted. Its
        thread may stay a moment longer to wait for the next request, which it then takes at once;
        that does not count. */
    bool isThreadRunning() const;

    void run() override;

private:
    struct ExitWatcher;
    /** What the server answered to the last request of a chain of redirects. */
    struct Answer
    {
        bool opened = false;
        int status = 0;
        juce::StringPairArray headers;
    };

    /** How reading a body ended. */
    enum class BodyEnd
    {
        ended,       // the stream said it had no more (the caller asks it whether that was an error)
        interrupted, // cancelled, timed out, or the consumer refused the bytes
        tooLarge     // more than the limit arrived, or was announced
    };

    bool beginStart();
    void runTransfer();
    bool waitForNextRequest();
    void wakeForNextRequest();
    void launch (Mode newMode, const juce::URL& address);
    Limits getLimits() const;
    bool shouldStop() const;
    void abandonTransfer();
    void abortStream();

    /** deadline: when the transfer must have ended (getMillisecondCounterHiRes), or 0 for none. */
    Answer openStream (const juce::URL& address, bool post, int timeoutMs, double deadline = 0.0);
    bool connectOnce (const juce::URL& address, bool post, int timeoutMs, double deadline, Answer& answer);
    static double deadlineIn (int milliseconds);
    void releaseStream();

    BodyEnd readBody (CurlStream& stream, juce::int64 maxBytes, const std::function<bool (const char*, int)>& consume);

    void runTextRequest();
    void runDownload();
    void runImageRequest();

    void postResult (std::function<void (AsyncUrl&, Listener&)> call);
    void postProgress();
    void deliverProgress();
    void postFinalResult (std::function<void (AsyncUrl&, Listener&)> call);
    void postDownloadFailure (const juce::String& message);
    void postStartFailure();

    juce::Array<Listener*> listeners;

    mutable juce::CriticalSection stateLock;
    juce::URL url;
    Mode mode = Mode::text;
    int statusCode = -1;
    juce::String response;
    juce::StringPairArray responseHeaders;
    juce::File targetFile;

    std::atomic<juce::int64> bytesDownloaded { 0 }, contentLength { 0 };
    std::atomic<bool> cancelled { false };
    bool timedOut = false; // the transfer's own thread's
    Limits transferLimits; // under stateLock
    std::atomic<bool> runFinished { true };
    std::atomic<float> latestProgress { 0.0f };
    std::atomic<bool> progressPosted { false }, progressOutstanding { false };
    std::atomic<double> lastProgressPostMs { 0.0 };
    std::atomic<int> cancelGeneration { 0 };

    juce::CriticalSection streamLock;
    std::unique_ptr<CurlStream> currentStream;

    std::unique_ptr<ExitWatcher> exitWatcher;

    // The thread's wait for the next request (waitForNextRequest).
    std::mutex nextRequestLock;
    std::condition_variable nextRequestArrived;
    bool nextRequestWaiting = false, threadEnding = false;
    CurlStream::Connection* currentConnection = nullptr; // the thread's own

    juce::WeakReference<AsyncUrl> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncUrl)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
