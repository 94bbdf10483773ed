#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** One HTTP request on libcurl's own interface, read as a stream: the transport's connection on
    this machine.

    JUCE 7.0.5's curl stream on Linux sleeps 100 ms at the first step of every request (before
    libcurl has a socket to wait on) and loses the first header line of every answer; this one waits
    on libcurl's own poll, which a cancel wakes at once, and keeps every header.

    - A POST sends the address's parameters as an "application/x-www-form-urlencoded" form, in
      their order, encoded as juce::URL encodes them; a GET carries them in the query.
    - Redirects are never followed here: the caller looks at each one (the status and "Location"
      are in the answer). Only http and https are spoken; TLS certificates and host names are
      always checked.
    - With a connection time-out, connecting may take that long. With a low-speed limit, a
      transfer whose rate stays under it for its time, from the request on (the wait for the answer
      counts, at a rate of nothing), ends as an error and hasTimedOut(): libcurl's own
      CURLOPT_LOW_SPEED_LIMIT and CURLOPT_LOW_SPEED_TIME, whose rate is that of the last few
      seconds, so a pause shorter than the time does not count and a server that sends a byte now
      and then is not "alive". A slower answer that stays above the floor is never cut, unless it
      has a transfer time-out too: then the whole transfer (connecting, the headers and the body)
      ends as an error after that long, however it goes (libcurl's CURLOPT_TIMEOUT_MS).
    - cancel() may be called from any other thread while connect() or read() runs: the transfer is
      aborted and the call returns at once, as a failure. The caller keeps the stream alive while
      another thread may cancel it.

    connect(), read() and the getters belong to one thread at a time.
*/
class CurlStream final : public juce::InputStream
{
public:
    /** libcurl's handles for one request after another: a connection that the server keeps open is
        used again by the next request to it, instead of a new connection for every request. Used
        by one stream at a time, on one thread at a time, and outlives each stream it is given to. */
    class Connection
    {
    public:
        Connection();
        ~Connection();

    private:
        friend class CurlStream;
        void* easy = nullptr;
        void* multi = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };

    /** A request to address: a POST of its parameters when post is true, else a GET; over the
        connection given, or over handles of its own. */
    CurlStream (const juce::URL& address, bool post, Connection* connection = nullptr);
    ~CurlStream() override;

    /** 0 (the default) waits as long as the system does. Set before connect(). */
    void setConnectionTimeout (int milliseconds);

    /** A transfer that receives fewer than bytesPerSecond for seconds on end ends. 0 (the
        default) lets it wait for the next byte for ever. Set before connect(). */
    void setLowSpeedLimit (int bytesPerSecond, int seconds);

    /** 0 (the default) lets a transfer take as long as it keeps receiving. Set before connect(). */
    void setTransferTimeout (int milliseconds);

    /** True when the transfer ended after its request went out because it stayed under its
        low-speed limit or passed its transfer time-out (not when connecting took too long: that
        is no answer at all). */
    bool hasTimedOut() const;

    /** Told how many bytes of the request body have been sent; answering false abandons the
        request. */
    using ProgressCallback = std::function<bool (int bytesSent, int totalBytes)>;

    /** Sends the request and returns once the answer's status and headers have arrived (or the
        transfer ended). False when there is no answer: no connection, a refused certificate, a
        time-out, a cancel, or an address that is neither http nor https. */
    bool connect (ProgressCallback progress = {});

    /** Aborts the transfer from any thread; a connect() or read() under way returns at once. */
    void cancel();

    /** The answer's status (0 before an answer). */
    int getStatusCode() const;

    /** The answer's headers, every line of them (keys compared without case; a repeated header's
        values joined with ","). */
    juce::StringPairArray getResponseHeaders() const;

    /** True when the transfer failed: no answer, a cancel, a time-out, or a body that broke off. */
    bool isError() const;

    /** libcurl's description of the failure ("" when there is none). */
    juce::String getErrorMessage() const;

    /** The length the answer announced ("Content-Length"), or -1. */
    juce::int64 getTotalLength() override;

    bool isExhausted() override;

    /** Waits until numBytes have arrived or the body has ended, or returns what has arrived once
        it has waited a tenth of a second; returns how many were read (0 at the end or after a
        failure). */
    int read (void* destination, int numBytes) override;

    juce::int64 getPosition() override;

    /** Only the current position can be set: the body is not kept. */
    bool setPosition (juce::int64 newPosition) override;

private:
    struct Transfer;
    std::unique_ptr<Transfer> transfer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurlStream)
};

/** What one line of an answer's head is, as libcurl hands it over (with its line end): the status
    line that starts an answer's headers ("HTTP/..."; an interim "100 Continue" has one too), the
    empty line that ends them, a header ("key: value"), or a line of any other form. */
enum class HeadLine
{
    status,
    end,
    header,
    other
};

/** Reads one line of an answer's head, its bytes read as decodeUtf8 reads them. A header's key and
    value, trimmed, go into headers (keys compared without case), a repeated key's value joined to
    the earlier ones with ","; nothing else changes headers. */
HeadLine readHeadLine (const char* data, size_t size, juce::StringPairArray& headers);
