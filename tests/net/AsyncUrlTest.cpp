#include "net/AsyncUrl.h"

#include "FixtureStore.h"
#include "support/MessageQueue.h"
#include "support/TestSupport.h"
#include "support/TransferRecorder.h"
#include "support/TrustedTestCertificate.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

using qvxfixture::FixtureStore;
using qvxfixture::Reply;
using qvxtest::TransferRecorder;

namespace juce
{
// The dispatch step of JUCE's own message loop (the one the program runs): it waits on the message
// queue until something arrives.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** The threads of this process that carry this name (JUCE names the transfer's thread "url"). */
int countThreadsNamed (const juce::String& name)
{
    int count = 0;

    for (auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}

juce::String bodyOf (const juce::File& file)
{
    return file.loadFileAsString();
}

/** A body of n bytes that differ from those of a generated body. */
std::string distinctBody (size_t n)
{
    std::string body (n, 'x');

    for (size_t i = 0; i < n; ++i)
        body[i] = (char) ('A' + (i * 7) % 26);

    return body;
}

/** The real limits but those named. */
AsyncUrl::Limits makeLimits (std::function<void (AsyncUrl::Limits&)> change)
{
    AsyncUrl::Limits limits;
    change (limits);
    return limits;
}

/** A transfer of a path in a mode and the result it ends with. */
struct PathRow
{
    const char* path;
    AsyncUrl::Mode mode;
    juce::String kind, text;
};

struct AsyncUrlFixture : public ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (store.isRunning());
        transfer.addListener (&recorder);
    }

    juce::URL address (const juce::String& path) const { return juce::URL (store.getAddress (path)); }

    /** Starts a transfer of the mode (a download into target). */
    void startIn (AsyncUrl::Mode mode, const juce::URL& url, const juce::File& target)
    {
        if (mode == AsyncUrl::Mode::text)
            transfer.start (url);
        else if (mode == AsyncUrl::Mode::download)
            transfer.download (url, target);
        else
            transfer.loadImage (url);
    }

    /** Runs the row's transfer afresh (its target gone first) and waits for its result. */
    bool runRow (const PathRow& row, const juce::File& target, int timeoutMs)
    {
        recorder.results.clear();
        target.deleteFile();
        startIn (row.mode, address (row.path), target);
        return recorder.waitForResults (1, timeoutMs);
    }

    qvxtest::ScratchFolder scratch;
    FixtureStore store;
    TransferRecorder recorder;
    AsyncUrl transfer; // declared last: it goes first, before the listener it reports to
};
} // namespace

//==============================================================================
TEST_F (AsyncUrlFixture, TextRequestResultsOnOneReusedTransfer)
{
    auto cutShort = Reply::text ("{\"answer\": 42, \"more\": \"text\"}");
    cutShort.cutAfterBytes = 10;

    store.setReply ("/ok", Reply::text ("hello"));
    store.setReply ("/empty", Reply::text (""));
    store.setReply ("/missing", Reply::text ("{\"error\":\"gone\"}", 404));
    store.setReply ("/zero", Reply::bytes (std::string ("ab\0cd", 5), "text/plain"));
    store.setReply ("/leading-zero", Reply::bytes (std::string ("\0cd", 3), "text/plain"));
    store.setReply ("/cut", cutShort);
    store.setReply ("/utf8", Reply::text (juce::String::fromUTF8 ("Zo\xc3\xab \xe2\x82\xac")));
    store.setReply ("/not-utf8", Reply::bytes ("{\"t\": \"caf\xe9\xf0\x9f\x98\"}", "application/json"));

    const auto closedPort = FixtureStore::findClosedPort();

    struct Row
    {
        juce::String address, kind, text, response;
        int status;
    };

    // One transfer for all rows: a failure after a success (and the reverse) starts afresh.
    const Row rows[] = {
        { store.getAddress ("/ok"), "finished", "hello", "hello", 200 },
        { "http://127.0.0.1:" + juce::String (closedPort) + "/api/login.php", "failed", "0", "", 0 },
        { store.getAddress ("/ok"), "finished", "hello", "hello", 200 },
        { store.getAddress ("/empty"), "failed", "200", "", 200 },
        { store.getAddress ("/missing"), "failed", "404", "{\"error\":\"gone\"}", 404 },
        { store.getAddress ("/zero"), "finished", "ab", "ab", 200 },
        { store.getAddress ("/leading-zero"), "failed", "200", "", 200 },
        { store.getAddress ("/cut"), "failed", "0", "", 0 },
        { store.getAddress ("/utf8"), "finished", juce::String::fromUTF8 ("Zo\xc3\xab \xe2\x82\xac"),
          juce::String::fromUTF8 ("Zo\xc3\xab \xe2\x82\xac"), 200 },
        // Bytes that are no UTF-8 are replaced, and the closing quote after them stays.
        { store.getAddress ("/not-utf8"), "finished",
          juce::String::fromUTF8 ("{\"t\": \"caf\xef\xbf\xbd\xef\xbf\xbd\"}"),
          juce::String::fromUTF8 ("{\"t\": \"caf\xef\xbf\xbd\xef\xbf\xbd\"}"), 200 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        recorder.results.clear();

        transfer.start (juce::URL (row.address));
        ASSERT_TRUE (recorder.waitForResults());

        EXPECT_EQ (recorder.results.size(), 1u);
        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);
        EXPECT_EQ (transfer.getResponse(), row.response);
        EXPECT_EQ (transfer.getStatusCode(), row.status);
        EXPECT_EQ (transfer.getMode(), AsyncUrl::Mode::text);
    }
}

TEST_F (AsyncUrlFixture, TextRequestPostsItsParametersAsAFormInOrder)
{
    store.setReply ("/api/login.php", Reply::text ("{}"));

    const auto url = address ("/api/login.php")
                         .withParameter ("username", "dana & co")
                         .withParameter ("password", juce::String::fromUTF8 ("p\xc3\xa4ss=word+1"))
                         .withParameter ("s", "00ab");

    transfer.start (url);
    ASSERT_TRUE (recorder.waitForResults());

    const auto requests = store.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/api/login.php");
    EXPECT_EQ (requests[0].query, "");
    EXPECT_EQ (requests[0].fieldNames(), juce::StringArray ({ "username", "password", "s" }));
    EXPECT_EQ (requests[0].field ("username"), "dana & co");
    EXPECT_EQ (requests[0].field ("password"), juce::String::fromUTF8 ("p\xc3\xa4ss=word+1"));

    // The address keeps its parameters for the owner (the library item reads "version" back).
    EXPECT_EQ (transfer.getUrl().getParameterValues()[2], "00ab");

    ASSERT_FALSE (recorder.progress.empty());

    for (auto fraction : recorder.progress)
        EXPECT_TRUE (fraction >= 0.0f && fraction <= 1.0f) << fraction;
}

TEST_F (AsyncUrlFixture, AStartWhileATransferRunsIsIgnored)
{
    auto slow = Reply::text ("first");
    slow.delayMs = 300;
    store.setReply ("/slow", slow);
    store.setReply ("/other", Reply::text ("second"));

    transfer.start (address ("/slow"));
    transfer.start (address ("/other"));
    transfer.download (address ("/other"), scratch / "file.zip");
    transfer.loadImage (address ("/other"));

    ASSERT_TRUE (recorder.waitForResults());
    EXPECT_EQ (recorder.last().text, "first");
    EXPECT_EQ (transfer.getMode(), AsyncUrl::Mode::text);

    // The ignored starts would have gone out at once; by now only the first request arrived.
    const auto requests = store.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/slow");
    EXPECT_FALSE ((scratch / "file.zip").exists());
}

TEST_F (AsyncUrlFixture, AListenerMayStartTheNextTransferFromItsCallback)
{
    store.setReply ("/next", Reply::text ("again"));

    // As in the program, the message thread waits on its queue and runs the moment a result is
    // posted, and here it shares one processor with the transfer's thread, which has the lowest
    // priority: the callback runs before the transfer's thread takes another step. A start from
    // the callback must not depend on that step.
    constexpr int turns = 200;
    cpu_set_t all, one;
    ASSERT_EQ (::sched_getaffinity (0, sizeof (all), &all), 0);
    CPU_ZERO (&one);
    CPU_SET (0, &one);
    ASSERT_EQ (::sched_setaffinity (0, sizeof (one), &one), 0);

    struct Chain final : public AsyncUrl::Listener
    {
        void requestFinished (AsyncUrl* sender, const juce::String&) override { next (*sender); }

        // The store lets a kept connection go after a second, and a thread of the lowest priority
        // on a busy machine may take longer than that to send its next request over it, which then
        // fails. A failure is a result as well: the next start goes out from it all the same.
        void requestFailed (AsyncUrl* sender, const juce::String&) override
        {
            ++failures;
            next (*sender);
        }

        void next (AsyncUrl& transfer)
        {
            if (++answers < turns)
                startOn (transfer);
        }

        void startOn (AsyncUrl& transfer) const
        {
            transfer.start (url);
            sched_param lowest {};
            ::pthread_setschedparam ((pthread_t) transfer.getThreadId(), SCHED_IDLE, &lowest);
        }

        juce::URL url;
        int answers = 0, failures = 0;
    } chain;

    // Wakes the waiting message loop now and then, so that a chain that stalled is seen.
    struct Ticker final : public juce::Timer
    {
        void timerCallback() override {}
    } ticker;

    ticker.startTimer (20);
    chain.url = address ("/next");
    transfer.addListener (&chain);
    chain.startOn (transfer);

    // The chain ends with its last answer, or stalls where a start was dropped: then the transfer's
    // thread has ended (after its wait for a next request) with nothing of it still on its way.
    // A transfer counts as finished just before its thread posts the result, and a thread of the
    // lowest priority on a busy machine may wait long between the two.
    while (chain.answers < turns)
    {
        juce::dispatchNextMessageOnSystemQueue (false);

        if (static_cast<juce::Thread&> (transfer).isThreadRunning())
            continue;

        const auto answered = chain.answers;
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

        if (chain.answers == answered && ! transfer.isThreadRunning())
            break;
    }

    EXPECT_EQ (chain.answers, turns);
    EXPECT_LT (chain.failures, turns / 4) << "the requests themselves should mostly succeed";
    EXPECT_GE (store.getNumRequests(), (size_t) (turns - chain.failures));
    EXPECT_LE (store.getNumRequests(), (size_t) turns);
    transfer.removeListener (&chain);
    ::sched_setaffinity (0, sizeof (all), &all);
}

TEST_F (AsyncUrlFixture, RequestsOneAfterAnotherShareTheirConnection)
{
    store.setReply ("/api/keepAlive.php", Reply::text ("{}"));
    store.setReply ("/api/download.php", Reply::bytes ("installer"));

    for (int i = 0; i < 3; ++i)
    {
        transfer.start (address ("/api/keepAlive.php"));
        ASSERT_TRUE (recorder.waitForResults ((size_t) i + 1));
        EXPECT_EQ (recorder.last().kind, "finished");
    }

    transfer.download (address ("/api/download.php"), scratch / "installer.zip");
    ASSERT_TRUE (recorder.waitForResults (4));
    EXPECT_EQ (recorder.last().kind, "downloaded");

    const auto requests = store.getRequests();
    ASSERT_EQ (requests.size(), 4u);

    for (auto& request : requests)
        EXPECT_EQ (request.clientPort, requests[0].clientPort);
}

//==============================================================================
TEST_F (AsyncUrlFixture, DownloadsReplaceTheTargetOnlyWhenComplete)
{
    const auto content = distinctBody (300000);

    auto cut = Reply::bytes (content);
    cut.cutAfterBytes = 100000;

    auto longer = Reply::bytes (content);
    longer.declaredLength = (juce::int64) content.size() + 5;

    store.setReply ("/whole", Reply::bytes (content));
    store.setReply ("/cut", cut);
    store.setReply ("/announces-more", longer);
    store.setReply ("/missing", Reply::notFound());
    store.setReply ("/server-error", Reply::text ("oops", 500));

    const auto closedPort = FixtureStore::findClosedPort();

    struct Row
    {
        juce::String address, kind, text;
    };

    const Row rows[] = {
        { store.getAddress ("/whole"), "downloaded", {} },
        { store.getAddress ("/cut"), "failed", AsyncUrl::networkErrorMessage },
        { store.getAddress ("/announces-more"), "failed", AsyncUrl::networkErrorMessage },
        { store.getAddress ("/missing"), "failed", AsyncUrl::networkErrorMessage },
        { store.getAddress ("/server-error"), "failed", AsyncUrl::networkErrorMessage },
        { "http://127.0.0.1:" + juce::String (closedPort) + "/api/download.php", "failed",
          AsyncUrl::networkErrorMessage },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        recorder.results.clear();

        // A good installer from an earlier download lies at the target.
        const auto target = scratch / "installers/Tidewater Reverb/3.0.1/Tidewater Reverb.zip";
        target.deleteRecursively();
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.replaceWithText ("previous good installer"));

        transfer.download (juce::URL (row.address), target);
        ASSERT_TRUE (recorder.waitForResults());

        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);
        EXPECT_FALSE (target.getSiblingFile ("Tidewater Reverb.zip.part").exists());
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        if (row.kind == "downloaded")
        {
            EXPECT_EQ (bodyOf (target), juce::String (content));
            EXPECT_EQ (transfer.getTargetFile(), target);
            EXPECT_EQ (transfer.getBytesDownloaded(), (juce::int64) content.size());
            EXPECT_EQ (transfer.getContentLength(), (juce::int64) content.size());
        }
        else
        {
            EXPECT_EQ (bodyOf (target), "previous good installer");
        }
    }
}

TEST_F (AsyncUrlFixture, ALargeDownloadArrivesByteForByte)
{
    // Large enough to be read in growing steps and written in several parts.
    constexpr juce::int64 size = (juce::int64) 24 << 20;

    Reply large;
    large.generatedBytes = size;
    store.setReply ("/large", large);

    const auto target = scratch / "large.zip";
    transfer.download (address ("/large"), target);
    ASSERT_TRUE (recorder.waitForResults());
    ASSERT_EQ (recorder.last().kind, "downloaded");

    juce::MemoryBlock data;
    ASSERT_TRUE (target.loadFileAsData (data));
    ASSERT_EQ ((juce::int64) data.getSize(), size);

    const auto* bytes = static_cast<const char*> (data.getData());
    juce::int64 firstWrong = -1;

    for (juce::int64 i = 0; i < size && firstWrong < 0; ++i)
        if (bytes[i] != Reply::generatedByteAt (i))
            firstWrong = i;

    EXPECT_EQ (firstWrong, -1);
    EXPECT_EQ (transfer.getBytesDownloaded(), size);
}

TEST_F (AsyncUrlFixture, DownloadCreatesItsFoldersAndTakesOnlyThePlainExtensionTheServerNames)
{
    auto package = Reply::bytes ("package bytes");
    package.headers.set ("Content-Disposition", "attachment; filename=\"Quillon EQ 1.2.0.pkg\"");

    auto hostile = Reply::bytes ("script bytes");
    hostile.headers.set ("Content-Disposition", "attachment; filename=\"x.zip; rm -rf ~\"");

    auto failing = Reply::text ("no licence", 403);
    failing.headers.set ("Content-Disposition", "attachment; filename=\"Quillon EQ.pkg\"");

    store.setReply ("/package", package);
    store.setReply ("/hostile", hostile);
    store.setReply ("/failing", failing);

    // The placeholder the library item creates before it starts a download.
    const auto folder = scratch / "cache/installers/Quillon EQ/1.2.0";
    const auto placeholder = folder.getChildFile ("Quillon EQ.zip");

    transfer.download (address ("/failing"), placeholder);
    ASSERT_TRUE (recorder.waitForResults (1));
    EXPECT_EQ (recorder.last().kind, "failed");
    EXPECT_FALSE (folder.exists());

    ASSERT_TRUE (placeholder.create());
    transfer.download (address ("/package"), placeholder);
    ASSERT_TRUE (recorder.waitForResults (2));

    EXPECT_EQ (recorder.last().kind, "downloaded");
    EXPECT_EQ (transfer.getTargetFile(), folder.getChildFile ("Quillon EQ.pkg"));
    EXPECT_EQ (bodyOf (folder.getChildFile ("Quillon EQ.pkg")), "package bytes");
    EXPECT_FALSE (placeholder.exists()); // replaced by the file of the other kind

    const auto other = scratch / "cache/installers/Marrow/1.0.5/Marrow.zip";
    transfer.download (address ("/hostile"), other);
    ASSERT_TRUE (recorder.waitForResults (3));

    EXPECT_EQ (recorder.last().kind, "downloaded");
    EXPECT_EQ (transfer.getTargetFile(), other);
    EXPECT_EQ (bodyOf (other), "script bytes");
}

TEST_F (AsyncUrlFixture, CancellingADownloadStopsItCooperativelyAndLeavesNothing)
{
    auto stalling = Reply::bytes ({});
    stalling.generatedBytes = 4 << 20;
    stalling.stallAfterBytes = 1 << 20;
    store.setReply ("/big", stalling);

    const auto target = scratch / "big.zip";
    ASSERT_TRUE (target.replaceWithText ("previous"));

    for (auto useStopThread : { false, true })
    {
        SCOPED_TRACE (useStopThread ? "stopThread" : "cancel");

        transfer.download (address ("/big"), target);
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return transfer.getBytesDownloaded() > 0; }));
        EXPECT_EQ (transfer.getContentLength(), (juce::int64) 4 << 20);

        if (useStopThread)
            EXPECT_TRUE (transfer.stopThread (3000)); // false would mean the thread had to be killed
        else
            transfer.cancel();

        EXPECT_FALSE (transfer.isThreadRunning());
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
        EXPECT_TRUE (recorder.results.empty());
        EXPECT_FALSE (target.getSiblingFile ("big.zip.part").exists());
        EXPECT_EQ (bodyOf (target), "previous");

        store.releaseStalls();
    }
}

TEST_F (AsyncUrlFixture, ResultsOfADestroyedOrCancelledTransferAreNotDelivered)
{
    auto endless = Reply::text ("never");
    endless.delayMs = 10 * 60 * 1000; // if the transfer waited for it, the test would time out
    store.setReply ("/endless", endless);
    store.setReply ("/quick", Reply::text ("quick"));

    enum class Ending
    {
        destroyWhileWaiting,
        destroyWithResultPosted,
        cancelWithResultPosted
    };

    for (auto ending : { Ending::destroyWhileWaiting, Ending::destroyWithResultPosted, Ending::cancelWithResultPosted })
    {
        SCOPED_TRACE ((int) ending);
        recorder.results.clear();
        store.clearRequests();

        auto other = std::make_unique<AsyncUrl>();
        other->addListener (&recorder);

        if (ending == Ending::destroyWhileWaiting)
        {
            other->start (address ("/endless"));
            ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == 1; }));
            // The transfer's thread starts under its creator's name and renames itself when it
            // first runs, which a loaded machine can put off.
            EXPECT_TRUE (qvxtest::pumpUntil ([] { return countThreadsNamed ("url") == 1; }, 2000));
        }
        else
        {
            // The result is posted, but the message loop has not run to deliver it.
            other->start (address ("/quick"));
            ASSERT_TRUE (other->waitForThreadToExit (20000));
            EXPECT_EQ (store.getNumRequests(), 1u);
        }

        if (ending == Ending::cancelWithResultPosted)
            other->cancel();
        else
            other.reset();

        // The thread has ended; the system may need a moment to let go of it.
        EXPECT_TRUE (qvxtest::pumpUntil ([] { return countThreadsNamed ("url") == 0; }, 2000));
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
        EXPECT_TRUE (recorder.results.empty());
    }
}

//==============================================================================
TEST_F (AsyncUrlFixture, RedirectsAreFollowedUpToFiveAndNeverToOtherSchemes)
{
    for (int i = 0; i < 6; ++i)
        store.setReply ("/hop" + juce::String (i), Reply::redirect ("/hop" + juce::String (i + 1)));

    store.setReply ("/hop6", Reply::text ("arrived"));
    store.setReply ("/found", Reply::redirect (store.getAddress ("/target")));
    store.setReply ("/temporary", Reply::redirect ("/target", 307));
    store.setReply ("/file", Reply::redirect ("file:///etc/passwd"));
    store.setReply ("/target", Reply::text ("target"));

    struct Row
    {
        juce::String path, kind, text;
        juce::StringArray requestedPaths, methods;
        bool formAtTheEnd;
    };

    const Row rows[] = {
        // a form post that is redirected with 302 continues as a plain GET, 307 repeats the post
        { "/found", "finished", "target", { "/found", "/target" }, { "POST", "GET" }, false },
        { "/temporary", "finished", "target", { "/temporary", "/target" }, { "POST", "POST" }, true },
        // five redirects are followed, a sixth is not
        { "/hop1", "finished", "arrived", { "/hop1", "/hop2", "/hop3", "/hop4", "/hop5", "/hop6" }, {}, false },
        { "/hop0", "failed", "302", { "/hop0", "/hop1", "/hop2", "/hop3", "/hop4", "/hop5" }, {}, false },
        { "/file", "failed", "302", { "/file" }, {}, false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.path);
        recorder.results.clear();
        store.clearRequests();

        transfer.start (address (row.path).withParameter ("t", "token").withParameter ("s", "machine"));
        ASSERT_TRUE (recorder.waitForResults());

        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);

        const auto requests = store.getRequests();
        juce::StringArray paths, methods;

        for (auto& request : requests)
        {
            paths.add (request.path);
            methods.add (request.method);
        }

        EXPECT_EQ (paths, row.requestedPaths);

        if (! row.methods.isEmpty())
        {
            EXPECT_EQ (methods, row.methods);
        }

        ASSERT_FALSE (requests.empty());
        EXPECT_EQ (requests.back().fieldNames(),
                   row.formAtTheEnd || requests.size() == 1 ? juce::StringArray ({ "t", "s" }) : juce::StringArray());
    }
}

TEST_F (AsyncUrlFixture, RedirectsGoOnlyWhereTheStoreMayBeAndTheFormOnlyToItsOrigin)
{
    // Another origin on this machine: another port, and the same store under another host name.
    // Linux connects 0.0.0.0 to the loopback, so a request to that non-loopback host is seen too.
    FixtureStore other;
    ASSERT_TRUE (other.isRunning());

    const auto port = juce::String (store.getPort());
    const auto otherTarget = other.getAddress ("/target");
    const auto anyAddressTarget = "http://0.0.0.0:" + port + "/target";
    const auto localhostTarget = "http://localhost:" + port + "/target";

    store.setReply ("/target", Reply::text ("here"));
    other.setReply ("/target", Reply::text ("there"));

    struct Row
    {
        int status;
        juce::String location;
        AsyncUrl::Mode mode;
        juce::String kind, text;
        juce::StringArray storeRequests, otherRequests; // "METHOD path" for each, and "+form" when it carried the form
    };

    const Row rows[] = {
        // the same origin: 307 and 308 repeat the form
        { 307, "/target", AsyncUrl::Mode::text, "finished", "here", { "POST /from +form", "POST /target +form" }, {} },
        { 308,
          store.getAddress ("/target"),
          AsyncUrl::Mode::text,
          "finished",
          "here",
          { "POST /from +form", "POST /target +form" },
          {} },
        // another port, another host name, a host that is no loopback: the form goes nowhere else
        { 307, otherTarget, AsyncUrl::Mode::text, "failed", "307", { "POST /from +form" }, {} },
        { 308,
          otherTarget,
          AsyncUrl::Mode::download,
          "failed",
          AsyncUrl::networkErrorMessage,
          { "POST /from +form" },
          {} },
        { 307, localhostTarget, AsyncUrl::Mode::text, "failed", "307", { "POST /from +form" }, {} },
        { 307, anyAddressTarget, AsyncUrl::Mode::text, "failed", "307", { "POST /from +form" }, {} },
        // a plain GET elsewhere, without the form, as before; never to plain http off the loopback
        { 302, otherTarget, AsyncUrl::Mode::text, "finished", "there", { "POST /from +form" }, { "GET /target" } },
        { 303, otherTarget, AsyncUrl::Mode::download, "downloaded", {}, { "POST /from +form" }, { "GET /target" } },
        { 301, localhostTarget, AsyncUrl::Mode::text, "finished", "here", { "POST /from +form", "GET /target" }, {} },
        { 302, anyAddressTarget, AsyncUrl::Mode::text, "failed", "302", { "POST /from +form" }, {} },
        { 301, anyAddressTarget, AsyncUrl::Mode::image, "image", {}, { "GET /from" }, {} },
    };

    const auto describe = [] (const std::vector<qvxfixture::LoggedRequest>& requests) {
        juce::StringArray lines;

        for (auto& request : requests)
            lines.add (request.method + " " + request.path + (request.form.empty() ? "" : " +form"));

        return lines.joinIntoString (", ");
    };

    const auto target = scratch / "installer.zip";

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.status) + " " + row.location);
        recorder.results.clear();
        store.clearRequests();
        other.clearRequests();
        target.deleteFile();
        store.setReply ("/from", Reply::redirect (row.location, row.status));

        const auto from = address ("/from").withParameter ("username", "ann").withParameter ("password", "secret");

        startIn (row.mode, from, target);

        ASSERT_TRUE (recorder.waitForResults());
        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);
        EXPECT_EQ (describe (store.getRequests()), row.storeRequests.joinIntoString (", "));
        EXPECT_EQ (describe (other.getRequests()), row.otherRequests.joinIntoString (", "));
    }
}

TEST_F (AsyncUrlFixture, HttpsRedirectsNeverLeadToPlainHttp)
{
    const auto certificate = scratch / "store.pem";
    const auto key = scratch / "store.key";
    ASSERT_TRUE (FixtureStore::createSelfSignedCertificate (certificate, key));
    const qvxtest::TrustedTestCertificate trust (certificate);

    FixtureStore secure (0, certificate, key);
    ASSERT_TRUE (secure.isRunning());

    store.setReply ("/target", Reply::bytes ("plain answer"));
    secure.setReply ("/target", Reply::bytes ("secure answer"));
    secure.setReply ("/to-https", Reply::redirect (secure.getAddress ("/target")));
    secure.setReply ("/to-http", Reply::redirect (store.getAddress ("/target")));
    secure.setReply ("/to-http-relative",
                     Reply::redirect ("//127.0.0.1:" + juce::String (store.getPort()) + "/target"));

    // An https redirect that stays on https is followed: the trust in the test certificate works.
    transfer.start (juce::URL (secure.getAddress ("/to-https")));
    ASSERT_TRUE (recorder.waitForResults (1));
    EXPECT_EQ (recorder.last().kind, "finished");
    EXPECT_EQ (recorder.last().text, "secure answer");

    transfer.start (juce::URL (secure.getAddress ("/to-http")));
    ASSERT_TRUE (recorder.waitForResults (2));
    EXPECT_EQ (recorder.last().kind, "failed");
    EXPECT_EQ (recorder.last().text, "302");

    const auto target = scratch / "downloads/file.zip";
    transfer.download (juce::URL (secure.getAddress ("/to-http")), target);
    ASSERT_TRUE (recorder.waitForResults (3));
    EXPECT_EQ (recorder.last().kind, "failed");
    EXPECT_EQ (recorder.last().text, AsyncUrl::networkErrorMessage);
    EXPECT_FALSE (target.exists());

    transfer.loadImage (juce::URL (secure.getAddress ("/to-http-relative")));
    ASSERT_TRUE (recorder.waitForResults (4));
    EXPECT_EQ (recorder.last().kind, "image");
    EXPECT_FALSE (recorder.last().image.isValid());

    EXPECT_EQ (store.getNumRequests(), 0u);
}

//==============================================================================
TEST_F (AsyncUrlFixture, ImagesComeFromLocalFilesOrAPlainGet)
{
    juce::Image picture (juce::Image::RGB, 20, 12, true);
    picture.setPixelAt (3, 4, juce::Colours::red);

    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
    const std::string pngBytes (static_cast<const char*> (png.getData()), png.getDataSize());

    const auto localFile = scratch / "local image.png";
    ASSERT_TRUE (localFile.replaceWithData (png.getData(), png.getDataSize()));
    const auto fifo = scratch / "fifo.png";
    qvxtest::makeUnusual (qvxtest::Unusual::fifo, fifo);

    store.setReply ("/images/product.png", Reply::bytes (pngBytes, "image/png"));
    store.setReply ("/images/tiny.png", Reply::bytes (pngBytes.substr (0, 4), "image/png"));
    store.setReply ("/images/garbage.png", Reply::bytes (std::string (100, 'g'), "image/png"));
    store.setReply ("/images/missing.png", Reply::notFound());

    struct Row
    {
        juce::URL url;
        bool valid;
    };

    const Row rows[] = {
        { juce::URL (localFile), true },
        { address ("/images/product.png"), true },
        { address ("/images/tiny.png"), false },
        { address ("/images/garbage.png"), false },
        { address ("/images/missing.png"), false },
        { juce::URL (scratch / "absent.png"), false },
        // A FIFO is no image; its open never waits for a writer.
        { juce::URL (fifo), false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.url.toString (false));
        recorder.results.clear();
        store.clearRequests();

        transfer.loadImage (row.url);

        // A transfer waiting on the FIFO is set free by a writer that comes and goes, so that a
        // failure does not hang the suite.
        const auto isFifo = row.url == juce::URL (fifo);
        const auto arrived = recorder.waitForResults (1, isFifo ? 5000 : 20000);

        if (! arrived && isFifo)
            qvxtest::releaseFifoReaders (fifo);

        ASSERT_TRUE (arrived);

        EXPECT_EQ (recorder.last().kind, "image");
        EXPECT_EQ (recorder.last().image.isValid(), row.valid);

        if (row.valid)
        {
            EXPECT_EQ (recorder.last().image.getWidth(), 20);
            EXPECT_EQ (recorder.last().image.getPixelAt (3, 4), juce::Colours::red);
        }

        const auto requests = store.getRequests();

        if (row.url.isLocalFile())
        {
            EXPECT_TRUE (requests.empty());
        }
        else
        {
            ASSERT_EQ (requests.size(), 1u);
            EXPECT_EQ (requests[0].method, "GET");
        }
    }
}

//==============================================================================
TEST_F (AsyncUrlFixture, AnswersLongerThanTheLimitFailAndEndlessOnesEnd)
{
    // The real limit's 64 MB go through the local store in about a second; a build instrumented by
    // a sanitizer (scripts/sanitize) takes minutes for them and checks the same path with 4 MB.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr juce::int64 endlessLimit = (juce::int64) 4 << 20;
#else
    constexpr juce::int64 endlessLimit = AsyncUrl::maxAnswerBytes;
#endif
    transfer.setLimits (makeLimits ([] (auto& limits) { limits.maxAnswerBytes = endlessLimit; }));

    auto endless = Reply::text ({});
    endless.endless = true;

    auto announcedTooLong = Reply::text ({});
    announcedTooLong.generatedBytes = endlessLimit + 1;

    store.setReply ("/endless", endless);
    store.setReply ("/announced", announcedTooLong);

    // An endless answer grew the memory by 96 MB a second: it now ends at the limit.
    for (auto* path : { "/endless", "/announced" })
    {
        SCOPED_TRACE (path);
        recorder.results.clear();
        transfer.start (address (path));
        ASSERT_TRUE (recorder.waitForResults (1, 60000));
        EXPECT_EQ (recorder.last().kind, "failed");
        EXPECT_EQ (recorder.last().text, AsyncUrl::answerTooLargeMessage);
        EXPECT_EQ (transfer.getResponse(), "");
    }

    // The limit itself is allowed: a smaller one shows where the line runs, for text and images.
    juce::Image picture (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
    const std::string pngBytes (static_cast<const char*> (png.getData()), png.getDataSize());
    const auto localImage = scratch / "image.png";
    ASSERT_TRUE (localImage.replaceWithData (png.getData(), png.getDataSize()));

    store.setReply ("/text", Reply::text (juce::String::repeatedString ("x", 1000)));
    store.setReply ("/image.png", Reply::bytes (pngBytes, "image/png"));
    store.setReply ("/endless.png", endless);

    struct Row
    {
        juce::int64 limit;
        std::function<void()> start;
        juce::String kind, text;
        bool validImage;
    };

    const Row rows[] = {
        { 1000, [&] { transfer.start (address ("/text")); }, "finished", juce::String::repeatedString ("x", 1000),
          false },
        { 999, [&] { transfer.start (address ("/text")); }, "failed", AsyncUrl::answerTooLargeMessage, false },
        { (juce::int64) pngBytes.size(), [&] { transfer.loadImage (address ("/image.png")); }, "image", {}, true },
        { (juce::int64) pngBytes.size() - 1, [&] { transfer.loadImage (address ("/image.png")); }, "image", {}, false },
        { (juce::int64) pngBytes.size() - 1, [&] { transfer.loadImage (juce::URL (localImage)); }, "image", {}, false },
        { endlessLimit, [&] { transfer.loadImage (address ("/endless.png")); }, "image", {}, false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.limit) + " " + row.kind);
        recorder.results.clear();
        transfer.setLimits (makeLimits ([&row] (auto& limits) { limits.maxAnswerBytes = row.limit; }));
        row.start();
        ASSERT_TRUE (recorder.waitForResults (1, 60000));
        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);
        EXPECT_EQ (recorder.last().image.isValid(), row.validImage);
    }
}

TEST_F (AsyncUrlFixture, ATransferThatReceivesNothingForTheFloorsTimeEnds)
{
    transfer.setLimits (makeLimits ([] (auto& limits) { limits.floorSeconds = 1; }));

    auto stalls = Reply::text (juce::String::repeatedString ("x", 5000));
    stalls.stallAfterBytes = 10;

    auto silent = Reply::text ("late");
    silent.delayMs = 20000;

    store.setReply ("/stalls", stalls);
    store.setReply ("/silent", silent);

    const PathRow rows[] = {
        { "/stalls", AsyncUrl::Mode::text, "failed", AsyncUrl::timedOutMessage },
        { "/silent", AsyncUrl::Mode::text, "failed", AsyncUrl::timedOutMessage },
        { "/stalls", AsyncUrl::Mode::download, "failed", AsyncUrl::networkErrorMessage },
        { "/silent", AsyncUrl::Mode::download, "failed", AsyncUrl::networkErrorMessage },
        { "/silent", AsyncUrl::Mode::image, "image", {} },
    };

    const auto target = scratch / "installer.zip";

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.path) + " " + juce::String ((int) row.mode));
        recorder.results.clear();

        startIn (row.mode, address (row.path), target);

        ASSERT_TRUE (recorder.waitForResults (1, 10000));
        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);
        EXPECT_FALSE (recorder.last().image.isValid());
        EXPECT_FALSE (target.exists());
        EXPECT_FALSE (target.getSiblingFile ("installer.zip.part").exists());
    }

    // A rate under the floor, not a total time: an answer that keeps arriving above it takes as
    // long as it takes.
    auto slow = Reply::text (juce::String::repeatedString ("y", 40000));
    slow.dripIntervalMs = 50;
    slow.dripBytes = 2000;
    store.setReply ("/slow", slow);

    recorder.results.clear();
    const auto started = juce::Time::getMillisecondCounter();
    transfer.start (address ("/slow"));
    ASSERT_TRUE (recorder.waitForResults (1, 20000));
    EXPECT_EQ (recorder.last().kind, "finished");
    EXPECT_EQ (recorder.last().text.length(), 40000);
    EXPECT_GT (juce::Time::getMillisecondCounter() - started, 900u) << "the answer took less than its drips";
}

TEST_F (AsyncUrlFixture, ATransferUnderTheFloorStallsAndOneOverItArrivesWhole)
{
    // A floor of 1000 bytes a second for a second. Under it: a byte every half second (the
    // "drip" of a store that keeps a request open for ever, 100 s of it here) and 80 bytes every
    // 100 ms (a trickle just under the floor, as long); over it, four times the floor for 3 s.
    transfer.setLimits (makeLimits ([] (auto& limits) {
        limits.floorBytesPerSecond = 1000;
        limits.floorSeconds = 1;
    }));

    const auto dripping = [] (int bytes, int intervalMs, int numBytes) {
        auto reply = Reply::bytes (distinctBody ((size_t) numBytes));
        reply.dripBytes = bytes;
        reply.dripIntervalMs = intervalMs;
        return reply;
    };

    store.setReply ("/drips", dripping (1, 500, 200));
    store.setReply ("/trickles", dripping (80, 100, 80000));
    store.setReply ("/over", dripping (400, 100, 12000));

    const PathRow rows[] = {
        { "/drips", AsyncUrl::Mode::text, "failed", AsyncUrl::timedOutMessage },
        { "/drips", AsyncUrl::Mode::download, "failed", AsyncUrl::networkErrorMessage },
        { "/trickles", AsyncUrl::Mode::text, "failed", AsyncUrl::timedOutMessage },
        { "/trickles", AsyncUrl::Mode::download, "failed", AsyncUrl::networkErrorMessage },
        { "/over", AsyncUrl::Mode::text, "finished", distinctBody (12000) },
        { "/over", AsyncUrl::Mode::download, "downloaded", {} },
    };

    const auto target = scratch / "installer.zip";

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.path) + " " + juce::String ((int) row.mode));

        // Within a few times the floor's time, far from the end of the answers under it.
        ASSERT_TRUE (runRow (row, target, 20000));
        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().text, row.text);
        EXPECT_EQ (target.getSize(), row.kind == "downloaded" ? 12000 : 0);
        EXPECT_FALSE (target.getSiblingFile ("installer.zip.part").exists());
    }
}

TEST_F (AsyncUrlFixture, ImagesAndTextRequestsEndAtTheirDeadlinesRedirectsIncludedDownloadsDoNot)
{
    // A PNG's signature, then a byte every 100 ms of a kilobyte (100 s), never silent for the
    // floor's time: an image transfer ends at its deadline with what arrived. So does a chain of
    // five redirects that each wait longer than a fifth of it, before its image (each within the
    // deadline on its own). A text request of such answers, or of an answer that keeps well above
    // the floor, fails at its own deadline as one that stalled; a download takes as long as it
    // takes.
    constexpr int deadlineMs = 1000;
    transfer.setLimits (makeLimits ([] (auto& limits) {
        limits.imageDeadlineMs = deadlineMs;
        limits.textDeadlineMs = deadlineMs;
    }));

    juce::Image picture (juce::Image::RGB, 20, 12, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
    store.setReply ("/image.png",
                    Reply::bytes (std::string (static_cast<const char*> (png.getData()), png.getDataSize()),
                                  "image/png"));

    const auto dribble = [] (size_t numBytes) {
        auto reply =
            Reply::bytes (std::string ("\x89PNG\r\n\x1a\n", 8) + std::string (numBytes - 8, '\0'), "image/png");
        reply.dripAfterBytes = 8;
        reply.dripIntervalMs = 100;
        return reply;
    };

    store.setReply ("/dribbles.png", dribble (1024));
    store.setReply ("/dribbles-briefly", dribble (8 + 15));

    // 4 KB a second for 3 s, four times the floor.
    auto keepsGoing = Reply::text (juce::String::repeatedString ("k", 12000));
    keepsGoing.dripIntervalMs = 100;
    keepsGoing.dripBytes = 400;
    store.setReply ("/keeps-going", keepsGoing);

    for (int hop = 0; hop < 5; ++hop)
    {
        auto redirect = Reply::redirect (hop < 4 ? "/hop" + juce::String (hop + 1) : juce::String ("/image.png"));
        redirect.delayMs = deadlineMs / 4;
        store.setReply ("/hop" + juce::String (hop), redirect);
    }

    const struct
    {
        const char* path;
        AsyncUrl::Mode mode;
        juce::String kind;
        bool validImage;
        size_t numBytes;
    } rows[] = {
        { "/image.png", AsyncUrl::Mode::image, "image", true, png.getDataSize() },
        { "/dribbles.png", AsyncUrl::Mode::image, "image", false, 0 }, // some, checked below
        { "/hop0", AsyncUrl::Mode::image, "image", false, 0 },
        { "/dribbles-briefly", AsyncUrl::Mode::text, "failed", false, 0 },
        { "/keeps-going", AsyncUrl::Mode::text, "failed", false, 0 },
        { "/hop0", AsyncUrl::Mode::text, "failed", false, 0 },
        { "/dribbles-briefly", AsyncUrl::Mode::download, "downloaded", false, 23 },
        { "/keeps-going", AsyncUrl::Mode::download, "downloaded", false, 12000 },
    };

    const auto target = scratch / "installer.zip";

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.path) + " " + juce::String ((int) row.mode));
        recorder.results.clear();
        store.clearRequests();

        startIn (row.mode, address (row.path), target);

        ASSERT_TRUE (recorder.waitForResults (1, 30000));
        EXPECT_EQ (recorder.last().kind, row.kind);
        EXPECT_EQ (recorder.last().image.isValid(), row.validImage);

        if (row.mode == AsyncUrl::Mode::text)
        {
            EXPECT_EQ (recorder.last().text, AsyncUrl::timedOutMessage);
        }
        else if (row.mode == AsyncUrl::Mode::download)
        {
            EXPECT_EQ (target.getSize(), (juce::int64) row.numBytes);
        }

        if (juce::String (row.path) == "/dribbles.png")
        {
            // What arrived is handed on: the signature and some of what followed, not all of it.
            EXPECT_GT (recorder.last().numBytes, 8u);
            EXPECT_LT (recorder.last().numBytes, 1024u);
        }
        else if (row.mode == AsyncUrl::Mode::image)
        {
            EXPECT_EQ (recorder.last().numBytes, row.numBytes);
        }

        // The chain of redirects ended before its image was asked for.
        if (juce::String (row.path) == "/hop0")
        {
            for (const auto& request : store.getRequests())
                EXPECT_NE (request.path, "/image.png");
        }
    }
}

TEST_F (AsyncUrlFixture, ADownloadThatSlowsDownAfterAFastStartKeepsShowingItsProgress)
{
    // 2 MB at full speed grow the reads' steps; then a kilobyte every 50 ms. What arrives of the
    // slow part is counted as it arrives, not once a large step has filled.
    constexpr juce::int64 fastBytes = 2 << 20, slowBytes = 60 * 1024;
    Reply slows;
    slows.generatedBytes = fastBytes + slowBytes;
    slows.dripAfterBytes = fastBytes;
    slows.dripIntervalMs = 50;
    slows.dripBytes = 1024;
    store.setReply ("/slows", slows);

    transfer.download (address ("/slows"), scratch / "installer.zip");

    // Seen while the slow part still arrives: more than the fast part, less than the whole.
    EXPECT_TRUE (qvxtest::pumpUntil (
        [this] {
            const auto counted = transfer.getBytesDownloaded();
            return counted > fastBytes && counted < fastBytes + slowBytes;
        },
        30000));

    ASSERT_TRUE (recorder.waitForResults (1, 60000));
    EXPECT_EQ (recorder.last().kind, "downloaded");
    EXPECT_EQ ((scratch / "installer.zip").getSize(), fastBytes + slowBytes);
}

TEST_F (AsyncUrlFixture, ASlowLinkAboveTheFloorIsNeverCut)
{
    // 2 MB at full speed, so that the reads wait for large steps, then 4 bytes every 100 ms: over a
    // floor of 20 bytes a second, never under it for its second. The same drip that falls silent
    // after a few of them stalls.
    constexpr juce::int64 fastBytes = 2 << 20, drippedBytes = 25 * 4;
    transfer.setLimits (makeLimits ([] (auto& limits) {
        limits.floorBytesPerSecond = 20;
        limits.floorSeconds = 1;
    }));

    Reply drips;
    drips.generatedBytes = fastBytes + drippedBytes;
    drips.dripAfterBytes = fastBytes;
    drips.dripIntervalMs = 100;
    drips.dripBytes = 4;

    auto fallsSilent = drips;
    fallsSilent.stallAfterBytes = fastBytes + 5 * 4;

    store.setReply ("/drips", drips);
    store.setReply ("/falls-silent", fallsSilent);

    const PathRow rows[] = {
        { "/drips", AsyncUrl::Mode::text, "finished", {} },
        { "/drips", AsyncUrl::Mode::download, "downloaded", {} },
        { "/falls-silent", AsyncUrl::Mode::text, "failed", AsyncUrl::timedOutMessage },
        { "/falls-silent", AsyncUrl::Mode::download, "failed", AsyncUrl::networkErrorMessage },
    };

    const auto target = scratch / "installer.zip";

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.path) + " " + juce::String ((int) row.mode));
        ASSERT_TRUE (runRow (row, target, 60000));
        EXPECT_EQ (recorder.last().kind, row.kind);

        if (row.kind == "finished")
            EXPECT_EQ (recorder.last().text.length(), fastBytes + drippedBytes);
        else
            EXPECT_EQ (recorder.last().text, row.text);

        EXPECT_EQ (target.getSize(), row.kind == "downloaded" ? fastBytes + drippedBytes : 0);
    }

    store.releaseStalls();
}
