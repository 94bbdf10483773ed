#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvxfixture
{
/** One request as the store received it. */
struct LoggedRequest
{
    juce::String method;                                     // "GET", "POST", ...
    juce::String path;                                       // without the query
    juce::String query;                                      // the raw query text, without "?"
    std::vector<std::pair<juce::String, juce::String>> form; // form fields of the body, in order
    juce::StringPairArray headers;
    std::string body;
    int clientPort = 0; // the connection's port on the client's side

    /** The value of the first form field of this name ("" when there is none). */
    juce::String field (const juce::String& name) const;

    /** The names of the form fields, in the order they were sent. */
    juce::StringArray fieldNames() const;

    /** The value of the first query parameter of this name ("" when there is none). */
    juce::String queryParameter (const juce::String& name) const;
};

/** What the store answers, and how badly it may behave while doing so. */
struct Reply
{
    int status = 200;
    juce::StringPairArray headers; // "Content-Type" included; "Content-Length" is set by the store
    std::string body;

    /** When 0 or more, the body is this many bytes of a fixed pattern instead of body (large
        downloads without holding them in memory). */
    juce::int64 generatedBytes = -1;

    /** When 0 or more, gapBytes of the generated pattern go out after the body's first gapAt bytes,
        and then the rest of the body (a large file that is mostly filler, without holding it in
        memory). */
    juce::int64 gapAt = -1;
    juce::int64 gapBytes = 0;

    /** Waits this long before answering. */
    int delayMs = 0;

    /** When 0 or more, "Content-Length" announces this instead of the real length; a length above
        the real one ends in a closed connection after the real body. */
    juce::int64 declaredLength = -1;

    /** When 0 or more, the connection is closed after this many bytes of the body (the announced
        length stays that of the whole body). */
    juce::int64 cutAfterBytes = -1;

    /** When 0 or more, the body stops after this many bytes until releaseStalls() or the store
        stops. */
    juce::int64 stallAfterBytes = -1;

    /** When true the body never ends: the generated pattern, chunked and without "Content-Length",
        for as long as the client reads it. */
    bool endless = false;

    /** When above 0, the body goes out dripBytes at a time, this many milliseconds apart: all of it,
        or what follows its first dripAfterBytes, which go out at full speed. */
    int dripIntervalMs = 0;
    int dripBytes = 1;
    juce::int64 dripAfterBytes = 0;

    static Reply text (const juce::String& text, int status = 200, const juce::String& contentType = "text/plain");
    static Reply json (const juce::var& value, int status = 200);
    static Reply bytes (std::string data, const juce::String& contentType = "application/octet-stream");
    static Reply redirect (const juce::String& location, int status = 302);
    static Reply notFound();

    /** The pattern byte at this position of a generated body. */
    static char generatedByteAt (juce::int64 position);
};

/** A small HTTP store on 127.0.0.1 and an ephemeral port, run on threads of its own: tests script
    its answers per path and read back every request it received. With a certificate and key it
    speaks HTTPS instead.

    Unscripted paths are answered 404. The store stops with the object.
*/
class FixtureStore
{
public:
    using Handler = std::function<Reply (const LoggedRequest&)>;

    /** Starts listening at once (port 0 picks a free one). Check isRunning(). */
    explicit FixtureStore (int port = 0, const juce::File& certificateFile = {}, const juce::File& keyFile = {});
    ~FixtureStore();

    bool isRunning() const;
    int getPort() const;

    /** "http://127.0.0.1:<port>" (or https). */
    juce::String getOrigin() const;

    /** getOrigin() followed by path (which starts with "/"). */
    juce::String getAddress (const juce::String& path) const;

    /** The same answer to every request for path. */
    void setReply (const juce::String& path, const Reply& reply);

    /** An answer computed per request for path (called on one of the store's threads). */
    void setHandler (const juce::String& path, Handler handler);

    /** The answer to every path without a reply or handler of its own. */
    void setFallbackHandler (Handler handler);

    std::vector<LoggedRequest> getRequests() const;
    size_t getNumRequests() const;
    void clearRequests();

    /** Lets every body that stalls go on. */
    void releaseStalls();

    /** A port on 127.0.0.1 where nothing listens (it was free a moment ago). */
    static int findClosedPort();

    /** Makes a self-signed certificate for 127.0.0.1 (with the openssl program); false on failure. */
    static bool createSelfSignedCertificate (const juce::File& certificateFile, const juce::File& keyFile);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixtureStore)
};
} // namespace qvxfixture
