#include "FixtureStore.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace qvxfixture
{
namespace
{
// The most bytes any single provider call writes; the pattern is this long plus one period.
constexpr size_t bodyStepBytes = 65536;
constexpr int patternPeriod = 251; // a prime, so that a byte out of place shows

/** The generated body, one step long plus a period, so that any step can start at any phase. */
const std::string& getPattern()
{
    // Built once, on first use. A write that starts at body position p reads from pattern + p %
    // 251. Since generatedByteAt depends only on position % 251, those bytes equal the generated
    // bytes at p onward. An offset below 251 plus at most bodyStepBytes stays inside the string.
    // Example: p = 300 starts at index 49, and 300 % 251 = 49.
    static const std::string pattern = [] {
        std::string bytes (bodyStepBytes + patternPeriod, '\0');

        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = Reply::generatedByteAt ((juce::int64) i);

        return bytes;
    }();

    return pattern;
}

// Gives -1 for any character that is not a hex digit, so the caller can keep a malformed escape as
// text.
int hexDigitValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

/** One component of a form or query: "+" is a blank and "%XX" a byte; the bytes are UTF-8. */
juce::String decodeFormComponent (const std::string& text)
{
    std::string bytes;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '+')
        {
            bytes += ' ';
        }
        else if (c == '%' && i + 2 < text.size() && hexDigitValue (text[i + 1]) >= 0
                 && hexDigitValue (text[i + 2]) >= 0)
        {
            // Decoded only when two hex digits follow. "%4" at the end of the text, or "%zz", is
            // kept literally.
            bytes += (char) (hexDigitValue (text[i + 1]) * 16 + hexDigitValue (text[i + 2]));
            i += 2;
        }
        else
        {
            bytes += c;
        }
    }

    // All the bytes are read as UTF-8 together, so a character spread over several escapes comes
    // out whole. For example, "%C3%A9" gives one character.
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

// Splits on '&' and then on the first '=' only, so "a=b=c" gives ("a", "b=c"). A piece with no '='
// gives an empty value, and empty pieces are skipped. Duplicate names are kept in their order.
// Example: "a=1&&b" gives ("a", "1") and ("b", "").
std::vector<std::pair<juce::String, juce::String>> parseFormText (const std::string& text)
{
    std::vector<std::pair<juce::String, juce::String>> fields;
    size_t start = 0;

    // The "<=" lets the piece after the last '&' be read. Empty text, or a trailing '&', yields
    // one empty piece that is then skipped.
    while (start <= text.size())
    {
        auto end = text.find ('&', start);

        if (end == std::string::npos)
            end = text.size();

        const auto piece = text.substr (start, end - start);

        if (! piece.empty())
        {
            const auto equals = piece.find ('=');

            if (equals == std::string::npos)
                fields.emplace_back (decodeFormComponent (piece), juce::String());
            else
                fields.emplace_back (decodeFormComponent (piece.substr (0, equals)),
                                     decodeFormComponent (piece.substr (equals + 1)));
        }

        start = end + 1;
    }

    return fields;
}

// A linear search that takes the first match. A missing name and an empty value both give "".
juce::String firstValue (const std::vector<std::pair<juce::String, juce::String>>& pairs, const juce::String& name)
{
    for (auto& pair : pairs)
        if (pair.first == name)
            return pair.second;

    return {};
}
} // namespace

//==============================================================================
juce::String LoggedRequest::field (const juce::String& name) const
{
    return firstValue (form, name);
}

juce::StringArray LoggedRequest::fieldNames() const
{
    juce::StringArray names;

    for (auto& pair : form)
        names.add (pair.first);

    return names;
}

juce::String LoggedRequest::queryParameter (const juce::String& name) const
{
    // The raw query is parsed again on every call.
    return firstValue (parseFormText (query.toStdString()), name);
}

//==============================================================================
Reply Reply::text (const juce::String& text, int status, const juce::String& contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = text.toStdString();
    reply.headers.set ("Content-Type", contentType);
    return reply;
}

Reply Reply::json (const juce::var& value, int status)
{
    return text (juce::JSON::toString (value), status, "application/json");
}

Reply Reply::bytes (std::string data, const juce::String& contentType)
{
    Reply reply;
    reply.body = std::move (data);
    reply.headers.set ("Content-Type", contentType);
    return reply;
}

Reply Reply::redirect (const juce::String& location, int status)
{
    auto reply = text ("Moved", status);
    reply.headers.set ("Location", location);
    return reply;
}

Reply Reply::notFound()
{
    return text ("Not Found", 404);
}

char Reply::generatedByteAt (juce::int64 position)
{
    // position % 251 is 0 to 250, and % 75 brings it to 0 to 74, so every byte lies between '0'
    // and 'z'. Example: 300 % 251 = 49, which gives '0' + 49 = 'a'.
    return (char) ('0' + (int) (position % patternPeriod) % 75);
}

//==============================================================================
struct FixtureStore::Impl
{
    // If the server is not valid (for example, a certificate or key that cannot be loaded), or
    // binding fails, port stays at -1 and isRunning() answers false.
    Impl (int requestedPort, const juce::File& certificateFile, const juce::File& keyFile)
    {
        if (certificateFile != juce::File())
        {
            server = std::make_unique<httplib::SSLServer> (certificateFile.getFullPathName().toRawUTF8(),
                                                           keyFile.getFullPathName().toRawUTF8());
            tls = true;
        }
        else
        {
            server = std::make_unique<httplib::Server>();
        }

        if (! server->is_valid())
            return;

        // One handler for every method and any path (".*"). Routing is by exact path in handle's
        // own map, not by httplib patterns.
        const auto handler = [this] (const httplib::Request& request, httplib::Response& response) {
            handle (request, response);
        };

        server->Get (".*", handler);
        server->Post (".*", handler);
        server->Put (".*", handler);
        server->Delete (".*", handler);
        server->Patch (".*", handler);
        server->Options (".*", handler);

        // Idle connections are let go soon, so that stopping the store never waits long for them.
        server->set_keep_alive_timeout (1);

        // An answer's headers and body go out at once, as from a real web server: with Nagle's
        // rule the body of a reused connection would wait for the client's delayed acknowledgement.
        server->set_tcp_nodelay (true);

        // With port 0 the system picks a free port. On failure port stays at or below 0 and no
        // thread starts.
        if (requestedPort == 0)
            port = server->bind_to_any_port ("127.0.0.1");
        else if (server->bind_to_port ("127.0.0.1", requestedPort))
            port = requestedPort;

        if (port <= 0)
            return;

        // The port is bound before this thread starts, so getPort() is known as soon as the
        // constructor returns.
        listener = std::thread ([this] { server->listen_after_bind(); });

        // stop() does nothing before the server runs, so the store is only handed out running.
        for (int i = 0; i < 5000 && ! server->is_running(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // stopping is set and waiters are woken before the server stops. Any pause or stalled body
    // then returns false, which ends its provider, so listener.join() does not wait on a stall.
    // The join happens only when the listener thread was started.
    ~Impl()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_all();

        if (listener.joinable())
        {
            server->stop();
            listener.join();
        }
    }

    bool isRunning() const { return port > 0 && server->is_running(); }

    /** Waits for milliseconds, or less when the store stops; false when it stops. */
    bool pause (int milliseconds)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate makes a wakeup by notify_all end the wait early only when stopping is set.
        wake.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return stopping; });
        return ! stopping;
    }

    /** Waits until the stalls are released after ticket, or the store stops; false when it stops. */
    bool waitForRelease (int ticket)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The ticket is the release count taken when the request arrived. A stall goes on after
        // any later releaseStalls(). A request that arrives after a release takes the new count
        // and waits for the next one. Example: ticket 0, release makes 1, so it goes on; a request
        // arriving at count 1 waits until 2.
        wake.wait (lock, [this, ticket] { return stopping || stallReleases != ticket; });
        return ! stopping;
    }

    void handle (const httplib::Request& request, httplib::Response& response)
    {
        LoggedRequest logged;
        logged.method = request.method;
        // httplib's path has no query. The query is taken raw, still encoded, from the target
        // after its first '?'.
        logged.path = juce::String::fromUTF8 (request.path.data(), (int) request.path.size());

        const auto queryStart = request.target.find ('?');

        if (queryStart != std::string::npos)
            logged.query = juce::String::fromUTF8 (request.target.data() + queryStart + 1,
                                                   (int) (request.target.size() - queryStart - 1));

        // Headers go into a StringPairArray, so a name sent more than once keeps a single value.
        for (auto& header : request.headers)
            logged.headers.set (juce::String::fromUTF8 (header.first.data(), (int) header.first.size()),
                                juce::String::fromUTF8 (header.second.data(), (int) header.second.size()));

        // Form fields are parsed only for urlencoded bodies. startsWithIgnoreCase also accepts a
        // "; charset=..." suffix.
        if (logged.headers["Content-Type"].startsWithIgnoreCase ("application/x-www-form-urlencoded"))
            logged.form = parseFormText (request.body);

        logged.body = request.body;
        logged.clientPort = request.remote_port;

        Handler handler;
        int ticket = 0;

        {
            // Under the lock the request is recorded, the stall ticket is taken, and the handler
            // is copied. It can then run without the lock while setHandler replaces it.
            const std::lock_guard<std::mutex> lock (mutex);
            requests.push_back (logged);
            ticket = stallReleases;

            const auto found = handlers.find (logged.path);
            handler = found != handlers.end() ? found->second : fallback;
        }

        // An empty handler, as with no fallback set, answers 404.
        auto reply = handler != nullptr ? handler (logged) : Reply::notFound();

        // A delay cut short by the store stopping answers 503 with no body.
        if (reply.delayMs > 0 && ! pause (reply.delayMs))
        {
            response.status = 503;
            return;
        }

        send (std::move (reply), ticket, response);
    }

    void send (Reply reply, int ticket, httplib::Response& response)
    {
        response.status = reply.status;

        // Web servers open their headers with Date or Server. JUCE 7.0.5's curl backend drops the
        // first header of every answer, and cpp-httplib sends its headers sorted by name, so a
        // header that sorts first stands where a real server's Date would.
        if (! reply.headers.containsKey ("Cache-Control"))
            response.set_header ("Cache-Control", "no-store");

        // Content-Type is passed to httplib separately from the other headers. Content-Length is
        // never copied, because httplib works it out from the content or the announced length.
        const auto contentType = reply.headers.getValue ("Content-Type", "text/plain").toStdString();

        for (auto& key : reply.headers.getAllKeys())
            if (! key.equalsIgnoreCase ("Content-Type") && ! key.equalsIgnoreCase ("Content-Length"))
                response.set_header (key.toStdString(), reply.headers[key].toStdString());

        // None of the misbehaviour fields is set, so the body goes out as one piece.
        if (reply.generatedBytes < 0 && reply.gapAt < 0 && reply.declaredLength < 0 && reply.cutAfterBytes < 0
            && reply.stallAfterBytes < 0 && ! reply.endless && reply.dripIntervalMs <= 0)
        {
            response.set_content (reply.body, contentType);
            return;
        }

        const auto drip = reply.dripIntervalMs;
        // At least one byte per drip, so every drip step moves forward.
        const auto dripBytes = (size_t) std::max (1, reply.dripBytes);

        if (reply.endless)
        {
            // Chunked, with no length. Reading from offset % 251 keeps the pattern continuous
            // across chunks. Each call writes 64 KiB, or after a pause up to dripBytes, and ends
            // only when the client goes or the store stops.
            response.set_chunked_content_provider (contentType,
                                                   [this, drip, dripBytes] (size_t offset, httplib::DataSink& sink) {
                                                       if (drip > 0 && ! pause (drip))
                                                           return false;

                                                       return sink.write (getPattern().data() + offset % patternPeriod,
                                                                          drip > 0 ? std::min (dripBytes, bodyStepBytes)
                                                                                   : bodyStepBytes);
                                                   });
            return;
        }

        // Shared, so the provider (kept as a copyable std::function, called after send returns)
        // holds the body without copying it.
        const auto body = std::make_shared<std::string> (std::move (reply.body));
        const auto generated = reply.generatedBytes >= 0;
        // With a gap, the body is split around gapBytes of the pattern at gapAt.
        const auto gapAt = generated ? (juce::int64) -1 : reply.gapAt;
        // Example: a 100-byte body with gapAt 10 and gapBytes 1000 gives gapEnd 1010 and
        // realLength 1100.
        const auto gapEnd = gapAt >= 0 ? gapAt + reply.gapBytes : (juce::int64) -1;
        const auto realLength =
            generated ? reply.generatedBytes : (juce::int64) body->size() + (gapAt >= 0 ? reply.gapBytes : 0);
        // A declared length above realLength leaves sendUpTo at realLength. The provider then
        // returns false there and httplib closes the connection short of what it announced.
        const auto announced = reply.declaredLength >= 0 ? reply.declaredLength : realLength;
        const auto sendUpTo = reply.cutAfterBytes >= 0 ? std::min (reply.cutAfterBytes, realLength) : realLength;
        const auto stallAt = reply.stallAfterBytes;
        const auto dripFrom = reply.dripAfterBytes;

        // httplib calls this with the offset reached so far. The mutable stalled flag makes each
        // response stall at most once.
        response.set_content_provider ((size_t) announced, contentType,
                                       [this, body, generated, gapAt, gapEnd, sendUpTo, stallAt, ticket, drip,
                                        dripBytes, dripFrom, stalled = false] (size_t offset, size_t length,
                                                                               httplib::DataSink& sink) mutable {
                                           const auto position = (juce::int64) offset;

                                           // Nothing more to send before the announced end: closing the connection is
                                           // all that is left.
                                           if (position >= sendUpTo)
                                               return false;

                                           // The first call at or past stallAt waits for a
                                           // release. Later calls find stalled set and go straight
                                           // on.
                                           if (stallAt >= 0 && position >= stallAt && ! stalled)
                                           {
                                               stalled = true;

                                               if (! waitForRelease (ticket))
                                                   return false;
                                           }

                                           // A write never passes sendUpTo, what httplib asked
                                           // for, or 64 KiB, the pattern's spare length.
                                           auto end = std::min ({ sendUpTo, position + (juce::int64) length,
                                                                  position + (juce::int64) bodyStepBytes });

                                           // Before stalling, a write stops exactly at stallAt.
                                           // Example: with stallAt 1000, a call at offset 0 writes
                                           // 1000 bytes, and the next call, at 1000, waits.
                                           if (stallAt >= 0 && ! stalled)
                                               end = std::min (end, stallAt);

                                           // Bytes before dripFrom go out at full speed but stop
                                           // at dripFrom. After it, each call pauses and then
                                           // writes at most dripBytes.
                                           if (drip > 0 && position < dripFrom)
                                           {
                                               end = std::min (end, dripFrom);
                                           }
                                           else if (drip > 0)
                                           {
                                               if (! pause (drip))
                                                   return false;

                                               end = std::min (end, position + (juce::int64) dripBytes);
                                           }

                                           auto fromPattern = generated;
                                           auto bodyPosition = position;

                                           // Before the gap, bytes come from the body; inside it,
                                           // from the pattern; after it, from the body shifted
                                           // back by the gap's length. Example: with gapAt 10 and
                                           // gapBytes 1000, position 1010 reads body byte 10.
                                           if (gapAt >= 0 && position < gapAt)
                                           {
                                               end = std::min (end, gapAt);
                                           }
                                           else if (gapAt >= 0 && position < gapEnd)
                                           {
                                               end = std::min (end, gapEnd);
                                               fromPattern = true;
                                           }
                                           else if (gapAt >= 0)
                                           {
                                               bodyPosition -= gapEnd - gapAt;
                                           }

                                           const auto size = (size_t) (end - position);
                                           // The pattern is read at position % 251, so gap and
                                           // generated bytes equal generatedByteAt of their
                                           // absolute position.
                                           const auto* data = fromPattern
                                               ? getPattern().data() + position % patternPeriod
                                               : body->data() + bodyPosition;

                                           return sink.write (data, size);
                                       });
    }

    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    // -1 until a port is bound; getPort() and getOrigin() report it as it stands.
    int port = -1;
    bool tls = false;

    // Guards stopping, stallReleases, handlers, fallback and requests. It is mutable so the const
    // getters can lock it.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Counts releaseStalls() calls; each stalled body compares it with its ticket.
    int stallReleases = 0;
    std::map<juce::String, Handler> handlers;
    Handler fallback;
    std::vector<LoggedRequest> requests;
};

//==============================================================================
FixtureStore::FixtureStore (int port, const juce::File& certificateFile, const juce::File& keyFile)
    : impl (std::make_unique<Impl> (port, certificateFile, keyFile))
{
}

// Destroying Impl stops the server and joins its thread before the handlers go.
FixtureStore::~FixtureStore() = default;

bool FixtureStore::isRunning() const
{
    return impl->isRunning();
}

int FixtureStore::getPort() const
{
    return impl->port;
}

juce::String FixtureStore::getOrigin() const
{
    return juce::String (impl->tls ? "https" : "http") + "://127.0.0.1:" + juce::String (impl->port);
}

juce::String FixtureStore::getAddress (const juce::String& path) const
{
    return getOrigin() + path;
}

void FixtureStore::setReply (const juce::String& path, const Reply& reply)
{
    // The reply is copied into the handler, and each request is answered with a copy of it.
    setHandler (path, [reply] (const LoggedRequest&) { return reply; });
}

void FixtureStore::setHandler (const juce::String& path, Handler handler)
{
    const std::lock_guard<std::mutex> lock (impl->mutex);
    // Replaces any earlier reply or handler for exactly this path. Paths that differ only in their
    // query are the same path.
    impl->handlers[path] = std::move (handler);
}

void FixtureStore::setFallbackHandler (Handler handler)
{
    const std::lock_guard<std::mutex> lock (impl->mutex);
    impl->fallback = std::move (handler);
}

std::vector<LoggedRequest> FixtureStore::getRequests() const
{
    const std::lock_guard<std::mutex> lock (impl->mutex);
    // A snapshot copy, taken under the lock, so it can be read while requests keep arriving.
    return impl->requests;
}

size_t FixtureStore::getNumRequests() const
{
    const std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->requests.size();
}

void FixtureStore::clearRequests()
{
    const std::lock_guard<std::mutex> lock (impl->mutex);
    impl->requests.clear();
}

void FixtureStore::releaseStalls()
{
    {
        const std::lock_guard<std::mutex> lock (impl->mutex);
        // The increment happens under the lock before the notify, so a waiter cannot check the
        // count between the two and miss the release.
        ++impl->stallReleases;
    }

    impl->wake.notify_all();
}

int FixtureStore::findClosedPort()
{
    juce::StreamingSocket socket;

    // Port 0 lets the system choose a free port, which is read and then released. The answer is -1
    // when no listener can be made.
    if (! socket.createListener (0, "127.0.0.1"))
        return -1;

    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

bool FixtureStore::createSelfSignedCertificate (const juce::File& certificateFile, const juce::File& keyFile)
{
    juce::ChildProcess openssl;

    const juce::StringArray command { "openssl",
                                      "req",
                                      "-x509",
                                      "-newkey",
                                      "ec",
                                      "-pkeyopt",
                                      "ec_paramgen_curve:prime256v1",
                                      "-nodes",
                                      "-days",
                                      "2",
                                      "-subj",
                                      "/CN=127.0.0.1",
                                      "-addext",
                                      "subjectAltName=IP:127.0.0.1",
                                      "-keyout",
                                      keyFile.getFullPathName(),
                                      "-out",
                                      certificateFile.getFullPathName() };

    if (! openssl.start (command, 0))
        return false;

    // Waits up to 30 seconds. Success needs exit code 0 and both files present.
    return openssl.waitForProcessToFinish (30000) && openssl.getExitCode() == 0 && certificateFile.existsAsFile()
        && keyFile.existsAsFile();
}
} // namespace qvxfixture
