/*
 * Runs one HTTP request as a pull stream: a Transfer owns the request's settings, its buffers and
 * either its own Connection or a borrowed one, and every libcurl call goes through it. connect()
 * sets the options, adds the easy handle to the multi handle and pumps libcurl until a final
 * answer's headers are in. Each read() first drains bytes left over from earlier callbacks, then
 * points onBody at the caller's buffer and pumps until it is full, the body ends, or a
 * partial-read wait has passed. cancel() sets an atomic flag that pump and all three callbacks
 * check, and wakes libcurl's poll. The setters only take effect when called before connect().
 */
#include "platform/CurlStream.h"

#include "core/Utf8Text.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
/** What libcurl hands over at once at most. Pieces of about a hundred kilobytes stay in the
    processor's caches on their way to the reader; much larger ones make a fast download slower. */
constexpr long receiveBufferBytes = 128 * 1024;

/** How long one wait on the connection lasts at most before libcurl looks at its timers again. */
constexpr int pollMs = 1000;

// A read that has something after this long returns it rather than wait for all it asked for, so
// that what a slow link delivers is counted as it comes.
constexpr juce::int64 partialReadMs = 100;

// Runs from every Connection constructor, so the global set-up happens before the first handle is
// made, once for the whole process.
void initialiseLibcurl()
{
    // curl_global_init is not safe to run twice at the same time.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

/** The parameters as a form, written exactly as juce::URL writes them. */
std::string makeFormBody (const juce::URL& address)
{
    // Names and values are read as parallel arrays, by the same index.
    const auto names = address.getParameterNames();
    const auto values = address.getParameterValues();
    juce::String body;

    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            body << "&";

        body << juce::URL::addEscapeChars (names[i], true);

        // A parameter with an empty value is written as its bare name: names a, b with values 1
        // and "" give "a=1&b".
        if (values[i].isNotEmpty())
            body << "=" << juce::URL::addEscapeChars (values[i], true);
    }

    return body.toStdString();
}
} // namespace

//==============================================================================
struct CurlStream::Transfer
{
    using Clock = std::chrono::steady_clock;

    // For a GET the parameters go into the URL; for a POST the URL is left without them and they
    // travel in formBody. ownConnection is declared before connection, so it is emplaced before
    // connection takes its address; easy and multi are then copied from whichever Connection is
    // used.
    Transfer (const juce::URL& address, bool usePost, Connection* reused)
        : target (address.toString (! usePost).toStdString())
        , post (usePost)
        , formBody (usePost ? makeFormBody (address) : std::string())
        , connection (reused != nullptr ? reused : &ownConnection.emplace())
        , easy (connection->easy)
        , multi (static_cast<CURLM*> (connection->multi))
    {
        // Kept empty until libcurl writes into it, so getErrorMessage can fall back to
        // curl_easy_strerror.
        errorText[0] = 0;
    }

    ~Transfer()
    {
        // The easy handle is only in the multi handle once connect() has added it.
        if (added)
            curl_multi_remove_handle (multi, easy);

        // The handles go back to their connection without this request's settings; the multi
        // handle keeps an open connection for the next request to the same server.
        if (easy != nullptr)
            curl_easy_reset (easy);

        // Freed after the reset, so the easy handle no longer refers to the list.
        if (requestHeaders != nullptr)
            curl_slist_free_all (requestHeaders);
    }

    bool configure()
    {
        // The user agent names the libcurl version found at run time.
        const auto userAgent = std::string ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

        // A form of more than 1 KB would otherwise wait up to a second for "100 Continue".
        requestHeaders = curl_slist_append (nullptr, "Expect:");

        // The && chain stops at the first option that fails. libcurl does not copy
        // CURLOPT_POSTFIELDS, so formBody must live as long as the transfer, and the callbacks
        // receive this, so the Transfer must not move.
        auto ok = requestHeaders != nullptr && curl_easy_setopt (easy, CURLOPT_URL, target.c_str()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HTTPHEADER, requestHeaders) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, receiveBufferBytes) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HEADERDATA, this) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, onProgress) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_XFERINFODATA, this) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;

        if (ok && post)
            ok = curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) formBody.size()) == CURLE_OK
                && curl_easy_setopt (easy, CURLOPT_POSTFIELDS, formBody.c_str()) == CURLE_OK;

        // A zero or negative value leaves libcurl's own default in place.
        if (ok && timeoutMs > 0)
            ok = curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) timeoutMs) == CURLE_OK;

        if (ok && transferTimeoutMs > 0)
            ok = curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) transferTimeoutMs) == CURLE_OK;

        // The limit is only set when both the rate and the time are positive.
        if (ok && lowSpeedBytesPerSecond > 0 && lowSpeedSeconds > 0)
            ok = curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, (long) lowSpeedBytesPerSecond) == CURLE_OK
                && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, (long) lowSpeedSeconds) == CURLE_OK;

        return ok;
    }

    /** Drives the transfer until satisfied() holds or it has ended. */
    void pump (const std::function<bool()>& satisfied)
    {
        while (! done && ! satisfied())
        {
            // The flag is checked before every step, so a cancel is seen within one poll wait at
            // most.
            if (cancelled)
            {
                end (CURLE_ABORTED_BY_CALLBACK);
                return;
            }

            int running = 0;

            // A failure of the multi handle itself is reported as a receive error.
            if (curl_multi_perform (multi, &running) != CURLM_OK)
            {
                end (CURLE_RECV_ERROR);
                return;
            }

            int queued = 0;

            // All queued messages are drained, but only a completion of this request's easy handle
            // ends the transfer.
            while (auto* message = curl_multi_info_read (multi, &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    end (message->data.result);

            // Checked again after the step so that no poll wait follows once there is nothing left
            // to wait for.
            if (done || satisfied())
                return;

            // Returns when the connection has something for libcurl, when one of its timers is
            // due (its low-speed check runs every second), or at once when cancel() wakes it.
            curl_multi_poll (multi, nullptr, 0, pollMs, nullptr);
        }
    }

    static juce::int64 millisecondsSince (Clock::time_point then)
    {
        return (juce::int64) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - then).count();
    }

    void end (CURLcode code)
    {
        done = true;
        result = code;

        // libcurl's time-outs all end as CURLE_OPERATION_TIMEDOUT; once the request has gone out
        // (its pre-transfer time is set) it was the low-speed limit or the transfer time-out.
        curl_off_t requestSentUs = 0;
        // A connection time-out leaves the pre-transfer time at zero, so it sets result to
        // CURLE_OPERATION_TIMEDOUT without setting timedOut.
        timedOut = code == CURLE_OPERATION_TIMEDOUT
            && curl_easy_getinfo (easy, CURLINFO_PRETRANSFER_TIME_T, &requestSentUs) == CURLE_OK && requestSentUs > 0;
    }

    // Copies up to wanted unread bytes and moves the start past them; once everything has been
    // taken the vector is emptied, so consumed bytes never pile up. For example, with 10 bytes
    // pending, pendingStart 4 and wanted 8, it copies 6 and then clears.
    size_t takePending (char* out, size_t wanted)
    {
        const auto count = juce::jmin (wanted, pending.size() - pendingStart);

        if (count > 0)
            std::memcpy (out, pending.data() + pendingStart, count);

        pendingStart += count;

        if (pendingStart == pending.size())
        {
            pending.clear();
            pendingStart = 0;
        }

        return count;
    }

    //==============================================================================
    static size_t onBody (char* data, size_t size, size_t count, void* context)
    {
        auto& t = *static_cast<Transfer*> (context);
        const auto length = size * count;

        // Returning a count other than length makes libcurl abort the transfer with a write error.
        if (t.cancelled)
            return 0; // ends the transfer

        // Straight into the reader's buffer where it waits; only the rest is kept.
        const auto direct = juce::jmin (length, t.destinationFree);

        if (direct > 0)
        {
            std::memcpy (t.destination, data, direct);
            t.destination += direct;
            t.destinationFree -= direct;
        }

        t.pending.insert (t.pending.end(), data + direct, data + length);
        return length;
    }

    static size_t onHeader (char* data, size_t size, size_t count, void* context)
    {
        auto& t = *static_cast<Transfer*> (context);
        const auto length = size * count;

        switch (readHeadLine (data, length, t.headers))
        {
            case HeadLine::status:
                // Each answer's headers start with its status line (an interim "100 Continue"
                // comes first at times).
                t.headers.clear();
                t.headersComplete = false;
                break;

            case HeadLine::end:
            {
                long status = 0;
                curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &status);
                // Only a final status counts as complete; a 1xx interim answer keeps connect()
                // waiting for the next status line. Redirects count as complete because they are
                // not followed.
                t.headersComplete = status >= 200;
                break;
            }

            case HeadLine::header:
            case HeadLine::other: break;
        }

        return t.cancelled ? 0 : length;
    }

    static int onProgress (void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        auto& t = *static_cast<Transfer*> (context);

        if (t.cancelled)
            return 1; // ends the transfer

        // Upload progress is only reported for a POST with a callback, and only when the sent
        // count changes; the counts are narrowed to int.
        if (t.post && t.progress != nullptr && uploaded != t.lastUploaded)
        {
            t.lastUploaded = uploaded;

            if (! t.progress ((int) uploaded, (int) t.formBody.size()))
            {
                // Setting the flag makes isError() and getErrorMessage() report the abandoned
                // request as a cancel.
                t.cancelled = true;
                return 1;
            }
        }

        return 0;
    }

    //==============================================================================
    const std::string target;
    const bool post;
    const std::string formBody;

    std::optional<Connection> ownConnection;
    Connection* const connection;
    CURL* const easy;
    CURLM* const multi;
    curl_slist* requestHeaders = nullptr;
    bool added = false;
    int timeoutMs = 0, transferTimeoutMs = 0, lowSpeedBytesPerSecond = 0, lowSpeedSeconds = 0;
    bool timedOut = false;
    char errorText[CURL_ERROR_SIZE];

    ProgressCallback progress;
    curl_off_t lastUploaded = -1;

    // The only member that another thread writes, through cancel().
    std::atomic<bool> cancelled { false };
    bool done = false;
    CURLcode result = CURLE_OK;

    bool connected = false, headersComplete = false;
    int status = 0;
    // announcedLength stays -1 until connect() reads the length libcurl got, which is itself -1
    // when none was announced.
    juce::int64 announcedLength = -1, position = 0;
    juce::StringPairArray headers;

    // The body: what a read waits for goes straight to its buffer, the rest waits here.
    std::vector<char> pending;
    size_t pendingStart = 0;
    char* destination = nullptr;
    size_t destinationFree = 0;
};

//==============================================================================
HeadLine readHeadLine (const char* data, size_t size, juce::StringPairArray& headers)
{
    // The line end is trimmed before matching, so the bare "\r\n" that closes a head becomes
    // empty.
    const auto line = decodeUtf8 (data, size).trimCharactersAtEnd ("\r\n");

    if (line.startsWithIgnoreCase ("HTTP/"))
        return HeadLine::status;

    if (line.isEmpty())
        return HeadLine::end;

    if (! line.containsChar (':'))
        return HeadLine::other;

    const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
    const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

    // Two lines "Set-Cookie: a" and "Set-Cookie: b" leave the single value "a,b".
    if (headers.containsKey (key))
        headers.set (key, headers[key] + "," + value);
    else
        headers.set (key, value);

    return HeadLine::header;
}

//==============================================================================
CurlStream::Connection::Connection()
{
    initialiseLibcurl();
    easy = curl_easy_init();
    multi = curl_multi_init();
}

CurlStream::Connection::~Connection()
{
    // Either handle may be null if its creation failed; connect() refuses to run with a null
    // handle.
    if (easy != nullptr)
        curl_easy_cleanup (easy);

    if (multi != nullptr)
        curl_multi_cleanup (static_cast<CURLM*> (multi));
}

//==============================================================================
CurlStream::CurlStream (const juce::URL& address, bool post, Connection* connection)
    : transfer (std::make_unique<Transfer> (address, post, connection))
{
}

// Defined here, where Transfer is complete, so that the unique_ptr can destroy it.
CurlStream::~CurlStream() = default;

void CurlStream::setConnectionTimeout (int milliseconds)
{
    transfer->timeoutMs = milliseconds;
}

void CurlStream::setLowSpeedLimit (int bytesPerSecond, int seconds)
{
    transfer->lowSpeedBytesPerSecond = bytesPerSecond;
    transfer->lowSpeedSeconds = seconds;
}

void CurlStream::setTransferTimeout (int milliseconds)
{
    transfer->transferTimeoutMs = milliseconds;
}

bool CurlStream::hasTimedOut() const
{
    return transfer->timedOut;
}

bool CurlStream::connect (ProgressCallback progress)
{
    auto& t = *transfer;

    // A second connect() finds added set and ends the transfer as failed, as does a failed option
    // or handle.
    if (t.added || t.easy == nullptr || t.multi == nullptr || ! t.configure()
        || curl_multi_add_handle (t.multi, t.easy) != CURLM_OK)
    {
        t.end (CURLE_FAILED_INIT);
        return false;
    }

    t.added = true;
    t.progress = std::move (progress);
    t.pump ([&t] { return t.headersComplete; });

    if (! t.headersComplete)
    {
        // A pump that ended without an error code but also without headers is turned into a
        // receive error, so that isError() and getErrorMessage() have a failure to report.
        if (t.result == CURLE_OK)
            t.end (CURLE_RECV_ERROR);

        return false;
    }

    long status = 0;
    curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.status = (int) status;

    curl_off_t length = -1;
    // The status and the length are only taken once the final answer's headers are in.
    curl_easy_getinfo (t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.announcedLength = (juce::int64) length;

    t.connected = true;
    return true;
}

void CurlStream::cancel()
{
    // The flag is set before the wake-up, so the woken pump sees it.
    transfer->cancelled = true;

    if (transfer->multi != nullptr)
        curl_multi_wakeup (transfer->multi);
}

int CurlStream::getStatusCode() const
{
    return transfer->status;
}

juce::StringPairArray CurlStream::getResponseHeaders() const
{
    return transfer->connected ? transfer->headers : juce::StringPairArray();
}

bool CurlStream::isError() const
{
    // Also true before connect() has succeeded.
    return ! transfer->connected || transfer->cancelled || (transfer->done && transfer->result != CURLE_OK);
}

juce::String CurlStream::getErrorMessage() const
{
    const auto& t = *transfer;

    if (t.cancelled)
        return "cancelled";

    // Empty while the transfer is still running or after it succeeded.
    if (! t.done || t.result == CURLE_OK)
        return {};

    // libcurl's own text may quote what the server sent.
    return t.errorText[0] != 0 ? decodeUtf8 (t.errorText, ::strnlen (t.errorText, sizeof (t.errorText)))
                               : juce::String (curl_easy_strerror (t.result));
}

juce::int64 CurlStream::getTotalLength()
{
    return transfer->announcedLength;
}

bool CurlStream::isExhausted()
{
    auto& t = *transfer;
    // The body is exhausted only once libcurl has finished and every pending byte has been read.
    return ! t.connected || (t.done && t.pendingStart == t.pending.size());
}

int CurlStream::read (void* destination, int numBytes)
{
    auto& t = *transfer;

    if (! t.connected || numBytes <= 0)
        return 0;

    const auto wanted = (size_t) numBytes;
    auto* out = static_cast<char*> (destination);
    // Leftover bytes are served first, without any call into libcurl.
    auto count = t.takePending (out, wanted);

    if (count < wanted && ! t.done)
    {
        t.destination = out + count;
        t.destinationFree = wanted - count;
        const auto started = Transfer::Clock::now();
        // Stops when the buffer is full, or when some bytes are in and 100 ms have passed. With
        // 4096 wanted and 1000 arrived after 150 ms, it returns 1000; with nothing arrived it goes
        // on waiting. Bytes taken from pending already count as arrived.
        t.pump ([&t, started, wanted] {
            return t.destinationFree == 0
                || (t.destinationFree < wanted && Transfer::millisecondsSince (started) >= partialReadMs);
        });
        count = wanted - t.destinationFree;
        // Cleared so that later callbacks put bytes into pending rather than into a buffer the
        // caller has taken back.
        t.destination = nullptr;
        t.destinationFree = 0;
    }

    t.position += (juce::int64) count;
    return (int) count;
}

juce::int64 CurlStream::getPosition()
{
    return transfer->position;
}

bool CurlStream::setPosition (juce::int64 newPosition)
{
    // The body is not kept, so only the current position can be set and any other position fails.
    return newPosition == transfer->position;
}
