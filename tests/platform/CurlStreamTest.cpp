/*
 * Tests CurlStream, an HTTP stream built from a URL and a flag that makes it POST when true,
 * against a local FixtureStore whose reply for each path is scripted: status, headers, generated
 * or gapped bytes, delays, drips, stalls and cuts. Each test connects, reads and then checks the
 * stream's state alongside the requests the store recorded. The cases cover form POSTs and header
 * capture, large and broken bodies, redirects left unfollowed, other schemes refused, a low-speed
 * floor, cancelling from another thread and certificate checks. The last test calls readHeadLine
 * directly, with no store.
 */
#include "platform/CurlStream.h"

#include "FixtureStore.h"
#include "support/TestSupport.h"
#include "support/TrustedTestCertificate.h"

#include <gtest/gtest.h>

#include <thread>

using qvxfixture::FixtureStore;
using qvxfixture::Reply;

namespace
{
struct CurlStreamFixture : public ::testing::Test
{
    // Tests use the store's address at once, so it has to be listening already.
    void SetUp() override { ASSERT_TRUE (store.isRunning()); }

    juce::URL address (const juce::String& path) const { return juce::URL (store.getAddress (path)); }

    /** Reads the whole body in steps of the given sizes, in turn. */
    static std::string readAll (CurlStream& stream, std::initializer_list<int> steps)
    {
        std::string body;
        std::vector<char> buffer;

        for (size_t i = 0;; ++i)
        {
            // Steps repeat in turn: with { 1000, 1 << 16, 3 << 20 } the reads ask for 1000, 65536,
            // 3145728, then 1000 again, so read boundaries fall at varied offsets.
            const auto step = *(steps.begin() + (i % steps.size()));
            buffer.resize ((size_t) step);
            const auto numRead = stream.read (buffer.data(), step);

            // Zero or less ends the body either way; whether it ended in an error is checked
            // separately through isError().
            if (numRead <= 0)
                return body;

            body.append (buffer.data(), (size_t) numRead);
        }
    }

    qvxtest::ScratchFolder scratch;
    FixtureStore store;
};

/** Runs a blocking call on a thread of its own, so that the test can cancel it. */
struct Blocked
{
    // The thread starts in the constructor; returned is set only after the call comes back, so the
    // test can poll for it.
    explicit Blocked (std::function<void()> call)
        : thread ([this, call = std::move (call)] {
            call();
            returned = true;
        })
    {
    }

    // Joining here keeps the thread from outliving the stream and locals it captures by reference,
    // which are declared before Blocked and so destroyed after it.
    ~Blocked() { thread.join(); }

    std::atomic<bool> returned { false };
    std::thread thread;
};
} // namespace

TEST_F (CurlStreamFixture, PostsItsParametersAsAFormAndKeepsEveryHeaderOfTheAnswer)
{
    // The store sends its headers sorted by name: "A-First" is the very first line after the
    // status, the one JUCE's own stream loses.
    auto reply = Reply::text ("created", 201);
    reply.headers.set ("A-First", "kept");
    reply.headers.set ("Set-Cookie", "one");
    store.setReply ("/form", reply);

    std::vector<std::pair<int, int>> progress;
    // The values include a space, & and =, non-ASCII and an empty string, so the form encoding
    // must round-trip each of them.
    CurlStream post (address ("/form")
                         .withParameter ("username", "ann lee")
                         .withParameter ("password", juce::String::fromUTF8 ("p&ss=w\xc3\xb6rd"))
                         .withParameter ("empty", "")
                         .withParameter ("s", "42"),
                     true);
    // The callback gets bytes sent so far and the total; returning true lets the upload go on.
    ASSERT_TRUE (post.connect ([&progress] (int sent, int total) {
        progress.emplace_back (sent, total);
        return true;
    }));

    EXPECT_EQ (post.getStatusCode(), 201);
    const auto headers = post.getResponseHeaders();
    // Lookup ignores case: the header was set as "A-First" and is read as "a-first".
    EXPECT_EQ (headers["a-first"], "kept");
    EXPECT_EQ (headers["Content-Length"], "7");
    EXPECT_EQ (post.getTotalLength(), 7);
    // Steps of 3 read "cre", "ate", "d" and then nothing, which ends the loop.
    EXPECT_EQ (readAll (post, { 3 }), "created");
    EXPECT_TRUE (post.isExhausted());
    EXPECT_FALSE (post.isError());

    ASSERT_EQ (store.getNumRequests(), 1u);
    const auto request = store.getRequests()[0];
    EXPECT_EQ (request.method, "POST");
    // A POST sends its parameters only in the body, so the query stays empty.
    EXPECT_EQ (request.query, "");
    // Fields arrive in the order they were added to the URL.
    EXPECT_EQ (request.fieldNames(), juce::StringArray ({ "username", "password", "empty", "s" }));
    EXPECT_EQ (request.field ("username"), "ann lee");
    EXPECT_EQ (request.field ("password"), juce::String::fromUTF8 ("p&ss=w\xc3\xb6rd"));
    EXPECT_EQ (request.headers["Content-Type"], "application/x-www-form-urlencoded");

    // The body's progress ends with all of it sent.
    ASSERT_FALSE (progress.empty());
    EXPECT_EQ (progress.back().first, progress.back().second);
    // The last report's total matches the size of the body the store received.
    EXPECT_EQ ((size_t) progress.back().second, request.body.size());

    // A GET carries the parameters in its query; refusing the progress abandons a POST.
    CurlStream get (address ("/form").withParameter ("q", "a b"), false);
    ASSERT_TRUE (get.connect());
    EXPECT_EQ (store.getRequests()[1].method, "GET");
    EXPECT_EQ (store.getRequests()[1].queryParameter ("q"), "a b");

    CurlStream refused (address ("/form").withParameter ("q", "x"), true);
    // Refusing progress abandons the POST, fails connect and leaves the stream in error.
    EXPECT_FALSE (refused.connect ([] (int, int) { return false; }));
    EXPECT_TRUE (refused.isError());
}

TEST_F (CurlStreamFixture, ALargeBodyArrivesByteForByteAndABodyThatBreaksOffIsAnError)
{
    // 5 MiB plus 17 is 5,242,897 bytes, so the last read of the body is a partial one.
    constexpr juce::int64 size = 5 * 1024 * 1024 + 17;
    Reply big;
    big.generatedBytes = size;
    store.setReply ("/big", big);

    CurlStream stream (address ("/big"), false);
    ASSERT_TRUE (stream.connect());
    EXPECT_EQ (stream.getTotalLength(), size);

    const auto body = readAll (stream, { 1000, 1 << 16, 3 << 20 });
    ASSERT_EQ ((juce::int64) body.size(), size);
    EXPECT_EQ (stream.getPosition(), size);

    // Sampling every 4099th byte checks positions spread over many read boundaries without
    // comparing all five megabytes.
    for (juce::int64 i = 0; i < size; i += 4099)
        ASSERT_EQ (body[(size_t) i], Reply::generatedByteAt (i)) << i;

    EXPECT_TRUE (stream.isExhausted());
    EXPECT_FALSE (stream.isError());

    auto cut = big;
    // The store closes the connection after 100,000 bytes, short of its Content-Length; the stream
    // hands over those bytes and then reports an error.
    cut.cutAfterBytes = 100000;
    store.setReply ("/cut", cut);
    CurlStream broken (address ("/cut"), false);
    ASSERT_TRUE (broken.connect());
    EXPECT_EQ (readAll (broken, { 1 << 16 }).size(), 100000u);
    EXPECT_TRUE (broken.isError());
    EXPECT_TRUE (broken.getErrorMessage().isNotEmpty());
}

TEST_F (CurlStreamFixture, AGapOfFillerArrivesBetweenTheTwoPartsOfTheBody)
{
    // The store's large files that are mostly filler: the body's start, the filler, the body's rest.
    constexpr juce::int64 gap = 3 * 1024 * 1024 + 5;
    Reply spread = Reply::bytes ("start|end");
    // The filler goes in after the six bytes of "start|": 3,145,733 filler bytes plus 9 body bytes
    // make 3,145,742 in all.
    spread.gapAt = 6;
    spread.gapBytes = gap;
    store.setReply ("/spread", spread);

    CurlStream stream (address ("/spread"), false);
    ASSERT_TRUE (stream.connect());
    EXPECT_EQ (stream.getTotalLength(), gap + 9);

    const auto body = readAll (stream, { 1000, 1 << 16 });
    ASSERT_EQ ((juce::int64) body.size(), gap + 9);
    EXPECT_EQ (body.substr (0, 6), "start|");
    EXPECT_EQ (body.substr ((size_t) gap + 6), "end");

    // Filler bytes follow generatedByteAt for their offset in the whole body, which begins at 6.
    for (juce::int64 i = 6; i < gap + 6; i += 4099)
        ASSERT_EQ (body[(size_t) i], Reply::generatedByteAt (i)) << i;
}

TEST_F (CurlStreamFixture, RedirectsAreLeftToTheCallerAndOnlyHttpIsSpoken)
{
    store.setReply ("/moved", Reply::redirect (store.getAddress ("/target"), 302));
    store.setReply ("/target", Reply::text ("target"));

    CurlStream moved (address ("/moved"), true);
    ASSERT_TRUE (moved.connect());
    // connect succeeds with the 302 itself and the store saw one request, so the Location was
    // never followed.
    EXPECT_EQ (moved.getStatusCode(), 302);
    EXPECT_EQ (moved.getResponseHeaders()["Location"], store.getAddress ("/target"));
    EXPECT_EQ (store.getNumRequests(), 1u);

    // Other schemes fail in connect; reading afterwards returns 0 even with a null buffer.
    for (auto* other : { "file:///etc/hostname", "ftp://127.0.0.1:21/x", "gopher://127.0.0.1/x" })
    {
        CurlStream stream ((juce::URL (other)), false);
        EXPECT_FALSE (stream.connect()) << other;
        EXPECT_TRUE (stream.isError()) << other;
        EXPECT_EQ (stream.read (nullptr, 10), 0) << other;
    }
}

TEST_F (CurlStreamFixture, NoConnectionAndAnAnswerUnderTheFloorFail)
{
    // Nothing listens on this port, so connecting is refused, an error that does not count as a
    // timeout.
    CurlStream closed (juce::URL ("http://127.0.0.1:" + juce::String (FixtureStore::findClosedPort()) + "/x"), true);
    EXPECT_FALSE (closed.connect());
    EXPECT_TRUE (closed.isError());
    EXPECT_TRUE (closed.getErrorMessage().isNotEmpty());
    EXPECT_FALSE (closed.hasTimedOut());

    // Under a floor of 1000 bytes a second for a second: an answer that does not come, one that
    // drips a byte every 300 ms (a minute of it) and one that trickles 900 bytes a second (as
    // long) end the request. The same trickle with a floor under it arrives.
    auto late = Reply::text ("late");
    late.delayMs = 60000;
    auto drips = Reply::text (juce::String::repeatedString ("d", 200));
    // One byte per 300 ms is about 3 bytes a second; the 200 bytes would take 60 seconds.
    drips.dripIntervalMs = 300;
    auto trickles = Reply::text (juce::String::repeatedString ("t", 54000));
    // 90 bytes every 100 ms is 900 bytes a second: 54,000 bytes take a minute, and the 2,700 bytes
    // of the brief trickle take 3 seconds.
    trickles.dripIntervalMs = 100;
    trickles.dripBytes = 90;
    auto briefTrickle = trickles;
    briefTrickle.body.resize (2700);
    store.setReply ("/late", late);
    store.setReply ("/drips", drips);
    store.setReply ("/trickles", trickles);
    store.setReply ("/brief-trickle", briefTrickle);

    const struct
    {
        const char* path;
        int floorBytesPerSecond;
        bool connects, arrives;
    } rows[] = {
        { "/late", 1000, false, false },
        { "/drips", 1000, true, false },
        { "/trickles", 1000, true, false },
        { "/brief-trickle", 400, true, true },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.path);
        CurlStream stream (address (row.path), true);
        // The stream ends as timed out once it stays under the given bytes per second for the
        // given number of seconds.
        stream.setLowSpeedLimit (row.floorBytesPerSecond, 1);
        const auto started = juce::Time::getMillisecondCounter();
        // /late sends nothing for a minute, so connect itself fails; the others send their headers
        // and fail, if at all, while the body is read.
        ASSERT_EQ (stream.connect(), row.connects);

        if (row.connects)
        {
            const auto body = readAll (stream, { 4096 });
            // Only the brief trickle, held to a floor of 400 that its 900 bytes a second clears,
            // arrives whole.
            EXPECT_EQ (body.size() == 2700, row.arrives) << body.size();
        }

        EXPECT_EQ (stream.isError(), ! row.arrives);
        EXPECT_EQ (stream.hasTimedOut(), ! row.arrives);
        // Each case ends well under 20 seconds, far short of the minute the store would take.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
    }

    // Lets go of replies the store is still holding back before the fixture tears it down.
    store.releaseStalls();
}

TEST_F (CurlStreamFixture, ACancelFromAnotherThreadEndsAWaitAtOnce)
{
    // Waiting for the answer, and waiting for more of a body: both ways end when cancelled,
    // long before the store would go on.
    auto late = Reply::text ("late");
    late.delayMs = 60000;
    store.setReply ("/late", late);

    Reply stalled;
    stalled.generatedBytes = 1000;
    // The store sends 10 of the 1000 bytes and then waits.
    stalled.stallAfterBytes = 10;
    store.setReply ("/stalled", stalled);

    {
        CurlStream waiting (address ("/late"), true);
        // Two minutes outlasts the store's 60-second delay, so only the cancel can end this wait.
        waiting.setConnectionTimeout (120000);
        bool connected = true;
        Blocked call ([&] { connected = waiting.connect(); });

        // Waiting until the store has the request makes the cancel land while connect waits for
        // the answer.
        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return store.getNumRequests() == 1; }));
        waiting.cancel();
        ASSERT_TRUE (qvxtest::pumpUntil ([&call] { return call.returned.load(); }));
        EXPECT_FALSE (connected);
        EXPECT_TRUE (waiting.isError());
    }

    {
        CurlStream reading (address ("/stalled"), false);
        ASSERT_TRUE (reading.connect());
        char buffer[1000];
        std::atomic<int> numRead { -1 };
        Blocked call ([&] { numRead = reading.read (buffer, (int) sizeof (buffer)); });

        // Cancelled while the read waits for the rest (or before it began): it returns with
        // what had come.
        reading.cancel();
        ASSERT_TRUE (qvxtest::pumpUntil ([&call] { return call.returned.load(); }));
        // At most the 10 bytes sent before the stall can have been read.
        EXPECT_LE (numRead.load(), 10);
        EXPECT_TRUE (reading.isError());
    }

    store.releaseStalls();
}

TEST_F (CurlStreamFixture, CertificatesAreChecked)
{
    const auto certificate = scratch / "store.pem";
    const auto key = scratch / "store.key";
    // A certificate and key made for this test; nothing vouches for them until trust is set up
    // below.
    ASSERT_TRUE (FixtureStore::createSelfSignedCertificate (certificate, key));

    FixtureStore secure (0, certificate, key);
    ASSERT_TRUE (secure.isRunning());
    secure.setReply ("/answer", Reply::text ("secure answer"));

    // A certificate that nobody vouches for is refused before anything is sent.
    CurlStream untrusted (juce::URL (secure.getAddress ("/answer")), true);
    EXPECT_FALSE (untrusted.connect());
    EXPECT_TRUE (untrusted.isError());
    // The store recorded no request, so the handshake failed before anything was sent.
    EXPECT_EQ (secure.getNumRequests(), 0u);

    // While this object is in scope the same address connects and reads normally.
    const qvxtest::TrustedTestCertificate trust (certificate);
    CurlStream trusted (juce::URL (secure.getAddress ("/answer")), true);
    ASSERT_TRUE (trusted.connect());
    EXPECT_EQ (trusted.getStatusCode(), 200);
    EXPECT_EQ (readAll (trusted, { 64 }), "secure answer");
}

TEST (CurlStream, HeadLinesAreReadIntoTrimmedHeadersAndRepeatsAreJoined)
{
    struct Case
    {
        std::string line;
        HeadLine kind;
        const char* key;   // the header it makes, nullptr for none
        const char* value; // its value after the line
    };

    // The cases show: a status line in any case of HTTP, a blank line with or without CR as the
    // end, a line without a colon as other, values split only at the first colon and trimmed, a
    // repeated key joined after the earlier value with a comma, an empty key kept, bad bytes
    // replaced and a zero byte ending the value.
    const Case cases[] = {
        { "HTTP/1.1 302 Found\r\n", HeadLine::status, nullptr, nullptr },
        { "http/2 200\r\n", HeadLine::status, nullptr, nullptr },
        { "\r\n", HeadLine::end, nullptr, nullptr },
        { "\n", HeadLine::end, nullptr, nullptr },
        { "no colon at all\r\n", HeadLine::other, nullptr, nullptr },
        { "Location:  /next \r\n", HeadLine::header, "location", "/next" },
        { "X-Time: 10:30:00\r\n", HeadLine::header, "X-Time", "10:30:00" },
        { "Set-Cookie: a=1\r\n", HeadLine::header, "set-cookie", "first,a=1" },
        { ": no key\r\n", HeadLine::header, "", "no key" },
        // bytes that are no UTF-8 are replaced, and what follows them stays
        { "Content-Disposition: x\xf1\r\n", HeadLine::header, "Content-Disposition", "x\xef\xbf\xbd" },
        { std::string ("X-Cut: a\0b\r\n", 12), HeadLine::header, "X-Cut", "a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        juce::StringPairArray headers;
        // Each case starts from a map already holding Set-Cookie, so a repeated key shows up
        // joined and a new key brings the size to 2.
        headers.set ("Set-Cookie", "first");

        EXPECT_EQ (readHeadLine (c.line.data(), c.line.size(), headers), c.kind);

        // The Set-Cookie case merges into the existing entry whatever its case, so only other keys
        // add one.
        const auto isNew = c.key != nullptr && ! juce::String (c.key).equalsIgnoreCase ("Set-Cookie");
        EXPECT_EQ (headers.size(), isNew ? 2 : 1);

        if (c.key != nullptr)
        {
            EXPECT_EQ (headers[c.key], juce::String::fromUTF8 (c.value));
        }
    }
}
