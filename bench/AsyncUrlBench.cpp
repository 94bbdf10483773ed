// Downloads the same 256 MB answer of the fixture store with AsyncUrl and with the curl command
// line, in one run, and prints how long AsyncUrl takes compared with curl (target: at most 1.3
// times as long).

#include "app/AsyncUrl.h"

#include "FixtureStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <map>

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
    juce::File folder = (juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm")
                                                                : juce::File::getSpecialLocation (juce::File::tempDirectory))
                            .getNonexistentChildFile ("qvx-async-url-bench", "", false);
};

/** Checks a finished download and removes it, outside the timed part. */
void checkAndRemove (benchmark::State& state, const juce::File& file, bool reportedSuccess)
{
    state.PauseTiming();

    if (! reportedSuccess || file.getSize() != downloadBytes)
        state.SkipWithError ("the download failed");

    file.deleteFile();
    state.ResumeTiming();
}

void asyncUrlDownload (benchmark::State& state)
{
    auto& setup = Setup::get();

    struct Waiter final : public AsyncUrl::Listener
    {
        void downloadFinished (AsyncUrl*) override { done = succeeded = true; }
        void requestFailed (AsyncUrl*, const juce::String&) override { done = true; }

        bool done = false, succeeded = false;
    } waiter;

    AsyncUrl transfer;
    transfer.addListener (&waiter);

    for (auto _ : state)
    {
        waiter.done = waiter.succeeded = false;
        transfer.download (juce::URL (setup.address()), setup.target());

        while (! waiter.done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        checkAndRemove (state, setup.target(), waiter.succeeded);
    }

    state.SetBytesProcessed (state.iterations() * downloadBytes);
}

void curlDownload (benchmark::State& state)
{
    auto& setup = Setup::get();

    for (auto _ : state)
    {
        juce::ChildProcess curl;
        const auto started = curl.start (juce::StringArray (juce::String ("curl"), juce::String ("--silent"),
                                                            juce::String ("--fail"), juce::String ("--output"),
                                                            setup.target().getFullPathName(), setup.address()),
                                         0);

        const auto succeeded = started && curl.waitForProcessToFinish (-1) && curl.getExitCode() == 0;
        checkAndRemove (state, setup.target(), succeeded);
    }

    state.SetBytesProcessed (state.iterations() * downloadBytes);
}

/** The console report, plus the ratio of the two downloads at the end. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (auto& run : runs)
            if (! run.error_occurred)
                realTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void printRatio() const
    {
        const auto asyncUrl = realTimes.find ("asyncUrlDownload");
        const auto curl = realTimes.find ("curlDownload");

        if (asyncUrl == realTimes.end() || curl == realTimes.end() || curl->second <= 0.0)
            return;

        const auto ratio = asyncUrl->second / curl->second;
        std::printf ("AsyncUrl / curl download time: %.2f (target at most 1.30): %s\n", ratio,
                     ratio <= 1.3 ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> realTimes;
};
} // namespace

BENCHMARK (curlDownload)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (asyncUrlDownload)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
