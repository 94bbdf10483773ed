// Downloads the same 256 MB answer of the fixture store with AsyncUrl and with the curl command
// line, in turns in one run, and prints how long AsyncUrl takes compared with curl (target: at most
// 1.3 times as long); then times small store requests one after another.

#include "net/AsyncUrl.h"

#include "FixtureStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
constexpr juce::int64 downloadBytes = (juce::int64) 256 << 20;

struct Setup
{
    Setup()
    {
        qvxfixture::Reply reply;
        reply.generatedBytes = downloadBytes;
        reply.headers.set ("Content-Type", "application/octet-stream");
        store.setReply ("/big.zip", reply);
        folder.createDirectory();
    }

    ~Setup() { folder.deleteRecursively(); }

    static Setup& get()
    {
        static Setup setup;
        return setup;
    }

    juce::String address() const { return store.getAddress ("/big.zip"); }
    juce::File target() const { return folder.getChildFile ("big.zip"); }

    qvxfixture::FixtureStore store;

    // Both downloads are written to memory (tmpfs) when the machine has it, so that what is
    // compared is the transfer and not the disk's mood at the moment.
    juce::File folder =
        (juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm")
                                               : juce::File::getSpecialLocation (juce::File::tempDirectory))
            .getNonexistentChildFile ("qvx-async-url-bench", "", false);
};

/** One download with AsyncUrl, driven by the message loop as in the program; milliseconds, or -1
    when it failed. */
double downloadWithAsyncUrl (AsyncUrl& transfer, const Setup& setup)
{
    struct Waiter final : public AsyncUrl::Listener
    {
        void downloadFinished (AsyncUrl*) override { done = succeeded = true; }
        void requestFailed (AsyncUrl*, const juce::String&) override { done = true; }

        bool done = false, succeeded = false;
    } waiter;

    transfer.addListener (&waiter);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    transfer.download (juce::URL (setup.address()), setup.target());

    while (! waiter.done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    transfer.removeListener (&waiter);
    return waiter.succeeded ? elapsed : -1.0;
}

/** One download with the curl program; milliseconds, or -1 when it failed. */
double downloadWithCurl (const Setup& setup)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    juce::ChildProcess curl;
    const auto succeeded =
        curl.start (juce::StringArray (juce::String ("curl"), juce::String ("--silent"), juce::String ("--fail"),
                                       juce::String ("--output"), setup.target().getFullPathName(), setup.address()),
                    0)
        && curl.waitForProcessToFinish (-1) && curl.getExitCode() == 0;

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    return succeeded ? elapsed : -1.0;
}

/** Both downloads in turns (the one that goes first alternates), so that both meet the same load
    of the machine; reports the mean time of each and the median of the per-turn ratios. */
void downloadInTurns (benchmark::State& state)
{
    auto& setup = Setup::get();
    AsyncUrl transfer;
    std::vector<double> asyncUrlTimes, curlTimes, ratios;

    for (auto _ : state)
    {
        double asyncUrlMs = 0, curlMs = 0;

        for (int side = 0; side < 2; ++side)
        {
            const auto useCurl = (side == 0) == (state.iterations() % 2 == 0);
            const auto elapsed = useCurl ? downloadWithCurl (setup) : downloadWithAsyncUrl (transfer, setup);

            state.PauseTiming();
            const auto complete = elapsed >= 0 && setup.target().getSize() == downloadBytes;
            setup.target().deleteFile();
            state.ResumeTiming();

            if (! complete)
            {
                state.SkipWithError (useCurl ? "the curl download failed" : "the AsyncUrl download failed");
                return;
            }

            (useCurl ? curlMs : asyncUrlMs) = elapsed;
        }

        asyncUrlTimes.push_back (asyncUrlMs);
        curlTimes.push_back (curlMs);
        ratios.push_back (asyncUrlMs / curlMs);
    }

    const auto mean = [] (const std::vector<double>& values) {
        return std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
    };

    std::sort (ratios.begin(), ratios.end());
    state.counters["asyncUrl_ms"] = mean (asyncUrlTimes);
    state.counters["curl_ms"] = mean (curlTimes);
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.SetBytesProcessed (state.iterations() * 2 * downloadBytes);
}

/** Small store requests one after another (a login form and a short answer), each started from
    the message loop as the program does: how long one takes (JUCE's own curl stream waited 100 ms
    before every request). */
void smallRequests (benchmark::State& state)
{
    auto& setup = Setup::get();
    setup.store.setReply ("/api/login.php", qvxfixture::Reply::text (R"({"token": "t"})", 200, "application/json"));
    const auto address = juce::URL (setup.store.getAddress ("/api/login.php"))
                             .withParameter ("username", "ann")
                             .withParameter ("s", "1");

    struct Waiter final : public AsyncUrl::Listener
    {
        void requestFinished (AsyncUrl*, const juce::String&) override { done = succeeded = true; }
        void requestFailed (AsyncUrl*, const juce::String&) override { done = true; }

        bool done = false, succeeded = false;
    } waiter;

    AsyncUrl transfer;
    transfer.addListener (&waiter);

    for (auto _ : state)
    {
        waiter.done = waiter.succeeded = false;
        transfer.start (address);

        while (! waiter.done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (! waiter.succeeded)
        {
            state.SkipWithError ("the request failed");
            break;
        }
    }

    transfer.removeListener (&waiter);
}

/** The console report, plus the verdict on the ratio at the end. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (auto& run : runs)
            if (! run.error_occurred && run.counters.count ("ratio") > 0)
                ratio = run.counters.at ("ratio");
    }

    void printVerdict() const
    {
        if (ratio > 0.0)
            std::printf ("AsyncUrl / curl download time (median of the turns): %.2f (target at most 1.30): %s\n", ratio,
                         ratio <= 1.3 ? "met" : "NOT met");
    }

private:
    double ratio = 0.0;
};
} // namespace

BENCHMARK (downloadInTurns)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (8);
BENCHMARK (smallRequests)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (50);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printVerdict();
    benchmark::Shutdown();
    return 0;
}
