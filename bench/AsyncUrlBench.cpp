// AsyncUrl against libcurl used plainly (one easy handle, as a small program would), in turns in one
// run, against the fixture store in a process of its own (this program started again with --store),
// so that the store's threads do not share the measured process:
//
// - smallRequestsInTurns: 200 store requests one after another (a small form posted, 1 KB
//   answered). AsyncUrl is started from JUCE's own message loop, which waits on its queue as the
//   program's does, and each request ends when its result is delivered there. Target: at most 1.5
//   times as long as the libcurl loop.
// - downloadInTurns: a 256 MB download into a file (in memory, /dev/shm, when there is one). Both
//   are timed from the start of the transfer to the file being complete. Target: about libcurl's
//   own time (at most 1.3).
//
// Each turn measures both, the first of them alternating; the summary gives the ratios of the turns
// as min / median / max.

#include "net/AsyncUrl.h"

#include "FixtureStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace juce
{
// The dispatch step of JUCE's own message loop: it waits on the message queue until something
// arrives.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr juce::int64 downloadBytes = (juce::int64) 256 << 20;
constexpr int numSmallRequests = 200;
constexpr size_t smallAnswerBytes = 1024;

/** The store in a process of its own, for as long as this object lives. */
struct StoreProcess
{
    StoreProcess()
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

        if (! process.start (juce::StringArray (self, "--store"), juce::ChildProcess::wantStdOut))
            return;

        // The store writes its port on a line of its own once it listens.
        juce::String line;
        char c = 0;

        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;

        port = line.getIntValue();
    }

    ~StoreProcess() { process.kill(); }

    juce::String address (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

    juce::ChildProcess process;
    int port = 0;
};

/** What runs in the store's process: answers for both measurements, until the benchmark ends. */
int runStore()
{
    // Ends with the benchmark, however that ends.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);

    qvxfixture::FixtureStore store;

    if (! store.isRunning())
        return 1;

    qvxfixture::Reply big;
    big.generatedBytes = downloadBytes;
    store.setReply ("/big.zip", big);
    store.setReply ("/api/login.php", qvxfixture::Reply::text (juce::String::repeatedString ("x", smallAnswerBytes)));

    std::printf ("%d\n", store.getPort());
    std::fflush (stdout);

    for (;;)
        ::pause();
}

StoreProcess& getStore()
{
    static StoreProcess store;
    return store;
}

juce::File getTarget()
{
    // Written to memory when the machine has it, so that what is compared is the transfer and not
    // the disk's mood at the moment.
    static const auto folder =
        (juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm")
                                               : juce::File::getSpecialLocation (juce::File::tempDirectory))
            .getNonexistentChildFile ("qvx-async-url-bench", "", false);
    folder.createDirectory();
    return folder.getChildFile ("big.zip");
}

double millisecondsSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

//==============================================================================
/** Waits in JUCE's message loop, as the program does, for one result of transfer. */
struct Waiter final : public AsyncUrl::Listener
{
    explicit Waiter (AsyncUrl& t)
        : transfer (t)
    {
        transfer.addListener (this);
    }

    ~Waiter() override { transfer.removeListener (this); }

    void requestFinished (AsyncUrl*, const juce::String& text) override
    {
        done = true;
        succeeded = (size_t) text.length() == smallAnswerBytes;
    }

    void downloadFinished (AsyncUrl*) override { done = succeeded = true; }
    void requestFailed (AsyncUrl*, const juce::String&) override { done = true; }

    bool wait()
    {
        while (! done)
            juce::dispatchNextMessageOnSystemQueue (false);

        done = false;
        return std::exchange (succeeded, false);
    }

    AsyncUrl& transfer;
    bool done = false, succeeded = false;
};

juce::URL smallRequestAddress()
{
    return juce::URL (getStore().address ("/api/login.php")).withParameter ("username", "ann").withParameter ("s", "1");
}

/** Milliseconds for the requests with AsyncUrl, or -1 when one failed. */
double smallRequestsWithAsyncUrl (AsyncUrl& transfer)
{
    Waiter waiter (transfer);
    const auto address = smallRequestAddress();
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < numSmallRequests; ++i)
    {
        transfer.start (address);

        if (! waiter.wait())
            return -1.0;
    }

    return millisecondsSince (started);
}

size_t appendToString (char* data, size_t size, size_t count, void* context)
{
    static_cast<std::string*> (context)->append (data, size * count);
    return size * count;
}

size_t writeToFile (char* data, size_t size, size_t count, void* context)
{
    return std::fwrite (data, size, count, static_cast<FILE*> (context)) * size;
}

/** Milliseconds for the requests with one libcurl easy handle, or -1 when one failed. */
double smallRequestsWithLibcurl (CURL* easy)
{
    const auto address = smallRequestAddress();
    const auto url = address.toString (false).toStdString();
    const auto form = std::string ("username=ann&s=1");
    std::string body;

    curl_easy_reset (easy);
    curl_easy_setopt (easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt (easy, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &body);

    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < numSmallRequests; ++i)
    {
        body.clear();
        long status = 0;

        if (curl_easy_perform (easy) != CURLE_OK
            || curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200
            || body.size() != smallAnswerBytes)
            return -1.0;
    }

    return millisecondsSince (started);
}

/** Milliseconds for the download with AsyncUrl, or -1 when it failed. */
double downloadWithAsyncUrl (AsyncUrl& transfer)
{
    Waiter waiter (transfer);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    transfer.download (juce::URL (getStore().address ("/big.zip")), getTarget());
    const auto succeeded = waiter.wait();
    return succeeded ? millisecondsSince (started) : -1.0;
}

/** Milliseconds for the download with one libcurl easy handle, or -1 when it failed. */
double downloadWithLibcurl (CURL* easy)
{
    const auto url = getStore().address ("/big.zip").toStdString();
    auto* file = std::fopen (getTarget().getFullPathName().toRawUTF8(), "wb");

    if (file == nullptr)
        return -1.0;

    curl_easy_reset (easy);
    curl_easy_setopt (easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, file);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = curl_easy_perform (easy);
    const auto closed = std::fclose (file) == 0;
    const auto elapsed = millisecondsSince (started);
    return result == CURLE_OK && closed ? elapsed : -1.0;
}

//==============================================================================
struct Summary
{
    const char* what;
    double target;
    std::vector<double> ratios;
};

Summary smallSummary { "200 requests of 1 KB", 1.5, {} }, downloadSummary { "a download of 256 MB", 1.3, {} };

/** One turn of both sides per iteration, the first of them alternating; the ratios go to summary. */
template <typename WithAsyncUrl, typename WithLibcurl>
void measureInTurns (benchmark::State& state, Summary& summary, WithAsyncUrl&& withAsyncUrl, WithLibcurl&& withLibcurl,
                     const std::function<bool()>& complete)
{
    if (getStore().port <= 0)
    {
        state.SkipWithError ("the store did not start");
        return;
    }

    AsyncUrl transfer;
    auto* easy = curl_easy_init();
    std::vector<double> asyncUrlTimes, libcurlTimes;

    for (auto _ : state)
    {
        double asyncUrlMs = 0, libcurlMs = 0;

        for (int side = 0; side < 2; ++side)
        {
            const auto useLibcurl = (side == 0) == (state.iterations() % 2 == 0);
            const auto elapsed = useLibcurl ? withLibcurl (easy) : withAsyncUrl (transfer);

            if (elapsed < 0 || ! complete())
            {
                state.SkipWithError (useLibcurl ? "the libcurl side failed" : "the AsyncUrl side failed");
                curl_easy_cleanup (easy);
                return;
            }

            (useLibcurl ? libcurlMs : asyncUrlMs) = elapsed;
        }

        asyncUrlTimes.push_back (asyncUrlMs);
        libcurlTimes.push_back (libcurlMs);
        summary.ratios.push_back (asyncUrlMs / libcurlMs);
    }

    curl_easy_cleanup (easy);

    std::sort (asyncUrlTimes.begin(), asyncUrlTimes.end());
    std::sort (libcurlTimes.begin(), libcurlTimes.end());
    state.counters["asyncUrl_median_ms"] = asyncUrlTimes[asyncUrlTimes.size() / 2];
    state.counters["libcurl_median_ms"] = libcurlTimes[libcurlTimes.size() / 2];
}

void smallRequestsInTurns (benchmark::State& state)
{
    measureInTurns (state, smallSummary, smallRequestsWithAsyncUrl, smallRequestsWithLibcurl, [] { return true; });
}

void downloadInTurns (benchmark::State& state)
{
    measureInTurns (state, downloadSummary, downloadWithAsyncUrl, downloadWithLibcurl, [] {
        const auto complete = getTarget().getSize() == downloadBytes;
        getTarget().deleteFile();
        return complete;
    });
}

void printSummary (Summary& summary)
{
    if (summary.ratios.empty())
        return;

    auto& ratios = summary.ratios;
    std::sort (ratios.begin(), ratios.end());
    const auto median = ratios[ratios.size() / 2];
    std::printf ("AsyncUrl / libcurl, %s: min %.2f / median %.2f / max %.2f (n = %d), target at most %.2f: %s\n",
                 summary.what, ratios.front(), median, ratios.back(), (int) ratios.size(), summary.target,
                 median <= summary.target ? "met" : "NOT met");
}
} // namespace

BENCHMARK (smallRequestsInTurns)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (11);
BENCHMARK (downloadInTurns)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (6);

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "--store")
        return runStore();

    const juce::ScopedJuceInitialiser_GUI juce;
    curl_global_init (CURL_GLOBAL_DEFAULT);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary (smallSummary);
    printSummary (downloadSummary);
    benchmark::Shutdown();

    getTarget().getParentDirectory().deleteRecursively();
    curl_global_cleanup();
    return 0;
}
