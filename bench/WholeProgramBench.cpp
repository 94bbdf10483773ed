// The whole program at the size real customers have, against a bare JUCE window of the same build.
//
// Each run starts, in turns (the order alternates), the bare window (bench/programs/BareWindow.cpp)
// and the program against the demo store serving a generated catalog, on a private Xvfb with a
// private HOME whose catalog and image caches a first, unmeasured run filled. From outside it
// measures:
//
//   start      time from the start to the first paint (both) and to the first painted library
//              (the program; the "libraryPainted" mark), and the CPU time spent until then
//   idle       CPU of the idle program (all threads, /proc/<pid>/task/*/schedstat) over a few
//              seconds once the library has been shown and the images have settled, and after
//              the login hint (shown 3 s after the library, for 5 s, with timers of its own) has
//              gone: QVX_BENCH_SETTLE_MS=3000 measures while the hint shows
//   memory     resident memory (VmRSS) at the same moment; the budget is twice the bare window's
//              plus the decoded size of the catalog's images
//   rescan     a rescan asked for with SIGUSR1 while a window probe (WindowProbe.h) asks the window
//              to draw again and again: how long each answer took, from the request until the
//              rebuilt library was painted
//
// With QVX_BENCH_OFFLINE set, the measured starts are in offline mode: the library comes from the
// cached catalog without the store's answer. QVX_BENCH_COMPARE=<program> starts another build of the
// program (one from before a change) in the same turns; its figures carry the suffix "_other".
//
// Counters are medians over the runs; the P3 ratios are taken pair by pair (each start of the
// program against the bare window's start next to it) and given as min / median / max. Environment:
// QVX_BENCH_PRODUCTS (the catalog sizes, "50,500,5000"), QVX_BENCH_RUNS (5), QVX_BENCH_SETTLE_MS
// (9000), QVX_BENCH_IDLE_MS (5000). Every run's values go to standard error, with each of the
// program's marks (app/BenchMarks.h) in milliseconds from its start.

#include "BenchProcesses.h"
#include "CatalogGenerator.h"
#include "DemoStore.h"
#include "WindowProbe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace benchprocess;

namespace
{
int getSetting (const char* name, int fallback)
{
    const auto* value = std::getenv (name);
    return value != nullptr && std::atoi (value) > 0 ? std::atoi (value) : fallback;
}

void sleepMs (double milliseconds)
{
    std::this_thread::sleep_for (std::chrono::microseconds ((long long) (milliseconds * 1000.0)));
}

/** What one start of a program gave. */
struct Sample
{
    double firstPaintMs = -1, shownMs = -1, startCpuMs = -1, idleCpuPercent = -1, residentMb = -1;
    double idleFrameMs = -1, rescanMs = -1;
    std::vector<double> rescanFrames;
    std::string rows, error;
};

class WholeProgramRig
{
public:
    explicit WholeProgramRig (int numProducts)
        : products (numProducts)
    {
        if (! display.isRunning())
        {
            error = "Xvfb did not start";
            return;
        }

        probe = std::make_unique<WindowProbe> (display.getName().c_str());
        home = makeTemporaryFolder ("qvx-bench-home");

        const auto catalogFolder =
            qvxfixture::CatalogGenerator::getFolderFor (qvxfixture::CatalogGenerator::getDefaultCacheFolder(),
                                                        products);
        const auto made =
            qvxfixture::CatalogGenerator::makeFolder (catalogFolder, qvxfixture::DemoStore::getDefaultFolder(),
                                                      products);

        if (made.isNotEmpty() || ! probe->isConnected() || home.empty())
        {
            error = made.isNotEmpty() ? made.toStdString() : "no window probe or no home folder";
            return;
        }

        imageBytes = (double) qvxfixture::CatalogGenerator::getDecodedImageBytes (catalogFolder);

        const auto portFile = home + "/store.port";
        store = Process ({ QVX_DEMO_STORE_BINARY, "--products", std::to_string (products), "--port-file", portFile },
                         {}, home + "/store.log");

        for (int i = 0; i < 600 && ! std::filesystem::exists (portFile); ++i)
            sleepMs (50);

        std::ifstream port (portFile);
        int number = 0;

        if (! (port >> number))
        {
            error = "the demo store did not start (see " + home + "/store.log)";
            return;
        }

        storeOrigin = "http://127.0.0.1:" + std::to_string (number);
        makeProfile();
    }

    ~WholeProgramRig()
    {
        store.stop();
        removeFolder (home);
    }

    std::string error;
    double imageBytes = 0;
    int products;

    /** The first start fills the catalog and image caches; nothing is measured. */
    std::string warmUp()
    {
        Sample sample;
        auto app = startProgram (QVX_APP_BINARY, "warm-up", sample);
        sample.shownMs = waitForMark (marksFile ("warm-up"), "libraryPainted", app, 300000).ms;

        if (sample.shownMs < 0)
            return "the program showed no library (see " + home + "/warm-up.log)";

        // The images are written to the cache as their rows fetch them.
        const auto images = home + "/.config/Brinmoor Labs/QVX Stackard/cache/images";
        size_t count = 0, lastCount = 0;

        for (double stableSince = monotonicMs(), start = stableSince; monotonicMs() - start < 120000;)
        {
            std::error_code ignored;
            count = 0;

            for (auto it = std::filesystem::directory_iterator (images, ignored);
                 it != std::filesystem::directory_iterator(); it.increment (ignored))
                ++count;

            if (count != lastCount)
                stableSince = monotonicMs(), lastCount = count;
            else if (count >= (size_t) products || monotonicMs() - stableSince > 5000)
                break;

            sleepMs (100);
        }

        app.stop();
        std::fprintf (stderr, "warm-up: library shown, %zu images cached\n", count);
        return std::getenv ("QVX_BENCH_OFFLINE") != nullptr ? goOffline() : std::string();
    }

    /** The measured starts then show the cached catalog without asking the store, as a start in
        offline mode does: what the program itself costs, without the store's answer. */
    std::string goOffline()
    {
        const juce::File preferences (home + "/.config/Brinmoor Labs/QVX Stackard/preferences.conf");
        auto stored = juce::JSON::parse (preferences.loadFileAsString());

        if (auto* object = stored.getDynamicObject())
        {
            object->setProperty ("onlineMode", "false");

            if (preferences.replaceWithText (juce::JSON::toString (stored)))
            {
                std::fprintf (stderr, "offline: the measured starts do not ask the store\n");
                return {};
            }
        }

        return "the preferences could not be set to offline mode";
    }

    Sample runBareWindow (int run)
    {
        Sample sample;
        auto window = startProgram (QVX_BARE_WINDOW_BINARY, "bare-" + std::to_string (run), sample);
        sample.shownMs = sample.firstPaintMs;

        if (sample.firstPaintMs < 0)
            sample.error = "the bare window did not paint";
        else
            measureIdle (window, sample);

        return sample;
    }

    Sample runProgram (int run, const char* binary = QVX_APP_BINARY, const std::string& what = "app")
    {
        Sample sample;
        const auto name = what + "-" + std::to_string (run);
        auto app = startProgram (binary, name, sample);
        const auto library = waitForMark (marksFile (name), "libraryPainted", app, 300000);

        if (library.ms < 0)
        {
            sample.error = app.isRunning() ? "no library within 300 s"
                                           : "the program ended before it showed the library (another instance?)";
            return sample;
        }

        sample.shownMs = library.ms - startedAt;
        {
            std::vector<std::pair<double, std::string>> all;
            for (auto& [markName, mark] : readMarks (marksFile (name)))
                all.emplace_back (mark.ms - startedAt, markName);
            std::sort (all.begin(), all.end());
            for (auto& [ms, markName] : all)
                std::fprintf (stderr, "   %8.1f %s\n", ms, markName.c_str());
        }
        sample.startCpuMs = cpuMs (app.getPid());
        sample.rows = library.details;

        measureIdle (app, sample);
        measureRescan (app, name, sample);
        return sample;
    }

private:
    Process startProgram (const char* binary, const std::string& name, Sample& sample)
    {
        std::filesystem::remove (marksFile (name));
        const auto root = home + "/root";

        startedAt = monotonicMs();
        Process process ({ binary },
                         { { "HOME", home },
                           { "XDG_CONFIG_HOME", "" },
                           { "QVX_STORE_URL", storeOrigin },
                           { "QVX_BENCH_MARKS", marksFile (name) },
                           { "QVX_INSTALL_ROOT", root },
                           { "QVX_VOLUMES_ROOT", home + "/Volumes" } },
                         home + "/" + name + ".log");

        const auto first = waitForMark (marksFile (name), "firstPaint", process, 60000);

        if (first.ms >= 0)
        {
            sample.firstPaintMs = first.ms - startedAt;
            sample.startCpuMs = cpuMs (process.getPid());
        }

        return process;
    }

    void measureIdle (Process& process, Sample& sample)
    {
        sleepMs (getSetting ("QVX_BENCH_SETTLE_MS", 9000));

        const auto pid = process.getPid();
        const auto cpuBefore = cpuMs (pid);
        const auto before = monotonicMs();
        sleepMs (getSetting ("QVX_BENCH_IDLE_MS", 5000));
        const auto cpuAfter = cpuMs (pid);
        const auto after = monotonicMs();

        sample.idleCpuPercent = 100.0 * (cpuAfter - cpuBefore) / (after - before);
        sample.residentMb = (double) residentBytes (pid) / 1.0e6;

        std::vector<double> frames;

        for (int i = 0; i < 10; ++i)
            frames.push_back (probe->probe (probe->findWindowOf (pid), 2000));

        sample.idleFrameMs = median (frames);
    }

    void measureRescan (Process& app, const std::string& name, Sample& sample)
    {
        const auto window = probe->findWindowOf (app.getPid());
        app.signal (SIGUSR1);

        const auto start = monotonicMs();
        double doneAt = -1;

        // Probes run back to back until the rebuilt library has been painted, and a little longer.
        while (monotonicMs() - start < 300000 && app.isRunning())
        {
            const auto frame = probe->probe (window, 5000);
            sample.rescanFrames.push_back (frame < 0 ? 5000.0 : frame);

            if (doneAt < 0)
            {
                const auto marks = readMarks (marksFile (name));

                if (marks.count ("rescanPainted") != 0 && marks.count ("rescanRequested") != 0)
                {
                    sample.rescanMs = marks.at ("rescanPainted").ms - marks.at ("rescanRequested").ms;
                    doneAt = monotonicMs();
                }
            }
            else if (monotonicMs() - doneAt > 300)
            {
                break;
            }
        }

        if (sample.rescanMs < 0)
            sample.error = "the rescan did not end in a painted library";
    }

    std::string marksFile (const std::string& name) const { return home + "/" + name + ".marks"; }

    void makeProfile()
    {
        // The demo's layout: plug-in folders below a root of the profile's own, confirmed.
        const auto root = home + "/root";
        const auto plugins = root + "/Library/Audio/Plug-Ins";
        const auto aax = root + "/Library/Application Support/Avid/Audio/Plug-Ins";

        for (auto& folder : { plugins + "/Components", plugins + "/VST", plugins + "/VST3", aax, home + "/Volumes" })
            std::filesystem::create_directories (folder);

        writeFile (home + "/.config/Brinmoor Labs/QVX Stackard/preferences.conf",
                   "{\r\n  \"firstLaunchCompleted\": \"true\",\r\n  \"au_path\": \"" + plugins
                       + "/Components\",\r\n  \"vst_path\": \"" + plugins + "/VST\",\r\n  \"vst3_path\": \"" + plugins
                       + "/VST3\",\r\n  \"aax_path\": \"" + aax + "\"\r\n}");
    }

    PrivateDisplay display;
    std::unique_ptr<WindowProbe> probe;
    Process store;
    std::string home, storeOrigin;
    double startedAt = 0;
};

void report (const char* what, int run, const Sample& sample)
{
    std::fprintf (stderr,
                  "%-5s run %d: first paint %7.1f ms, shown %7.1f ms, start CPU %7.1f ms, idle CPU %5.2f %%, RSS %6.1f "
                  "MB, idle frame %5.1f ms",
                  what, run, sample.firstPaintMs, sample.shownMs, sample.startCpuMs, sample.idleCpuPercent,
                  sample.residentMb, sample.idleFrameMs);

    if (! sample.rescanFrames.empty())
        std::fprintf (stderr, ", %s, rescan %7.1f ms, frames %zu, longest %6.1f ms", sample.rows.c_str(),
                      sample.rescanMs, sample.rescanFrames.size(), percentile (sample.rescanFrames, 1.0));

    std::fprintf (stderr, "%s%s\n", sample.error.empty() ? "" : "  ERROR: ", sample.error.c_str());
}

void WholeProgram (benchmark::State& state)
{
    WholeProgramRig rig ((int) state.range (0));

    if (rig.error.empty())
        rig.error = rig.warmUp();

    if (! rig.error.empty())
    {
        state.SkipWithError (rig.error.c_str());
        return;
    }

    std::vector<Sample> bare, app, other;
    const auto* otherBinary = std::getenv ("QVX_BENCH_COMPARE");
    int run = 0;

    for (auto _ : state)
    {
        // In turns, the order rotating, so that a slow moment of the machine hits each alike.
        std::vector<std::function<void()>> starts {
            [&] { bare.push_back (rig.runBareWindow (run)); },
            [&] { app.push_back (rig.runProgram (run)); },
        };

        if (otherBinary != nullptr)
            starts.push_back ([&] { other.push_back (rig.runProgram (run, otherBinary, "other")); });

        std::rotate (starts.begin(), starts.begin() + run % (int) starts.size(), starts.end());

        for (auto& start : starts)
            start();

        report ("bare", run, bare.back());
        report ("app", run, app.back());

        if (! other.empty())
            report ("other", run, other.back());

        state.SetIterationTime (std::max (0.0, app.back().shownMs) / 1000.0);

        for (auto* samples : { &bare, &app, &other })
        {
            if (! samples->empty() && ! samples->back().error.empty())
            {
                state.SkipWithError (samples->back().error.c_str());
                return;
            }
        }

        ++run;
    }

    // Pair by pair: a slow moment of the machine slows both starts of a pair alike.
    const auto ratios = [&] (const std::string& name, const std::vector<Sample>& samples, double Sample::*value) {
        std::vector<double> values;

        for (size_t i = 0; i < samples.size() && i < bare.size(); ++i)
            values.push_back (samples[i].*value / bare[i].firstPaintMs);

        state.counters[name + "_min"] = percentile (values, 0.0);
        state.counters[name + "_median"] = median (values);
        state.counters[name + "_max"] = percentile (values, 1.0);
    };

    ratios ("P3_paint_ratio", app, &Sample::firstPaintMs);
    ratios ("P3_library_ratio", app, &Sample::shownMs);

    if (! other.empty())
    {
        ratios ("P3_paint_ratio_other", other, &Sample::firstPaintMs);
        ratios ("P3_library_ratio_other", other, &Sample::shownMs);
    }

    const auto medianOf = [] (const std::vector<Sample>& samples, double Sample::*value) {
        std::vector<double> values;

        for (auto& sample : samples)
            values.push_back (sample.*value);

        return median (values);
    };

    std::vector<double> frames, longest, slow;

    for (auto& sample : app)
    {
        frames.insert (frames.end(), sample.rescanFrames.begin(), sample.rescanFrames.end());
        longest.push_back (percentile (sample.rescanFrames, 1.0));
        slow.push_back ((double) std::count_if (sample.rescanFrames.begin(), sample.rescanFrames.end(),
                                                [] (double frame) { return frame > 100.0; }));
    }

    const auto bareFirst = medianOf (bare, &Sample::firstPaintMs);
    const auto bareCpu = medianOf (bare, &Sample::startCpuMs);
    const auto bareIdle = medianOf (bare, &Sample::idleCpuPercent);
    const auto bareRss = medianOf (bare, &Sample::residentMb);
    const auto appRss = medianOf (app, &Sample::residentMb);

    state.counters["bare_paint_ms"] = bareFirst;
    state.counters["app_paint_ms"] = medianOf (app, &Sample::firstPaintMs);
    state.counters["app_library_ms"] = medianOf (app, &Sample::shownMs);
    state.counters["start_cpu_ratio"] = medianOf (app, &Sample::startCpuMs) / bareCpu;
    state.counters["bare_idle_cpu_pct"] = bareIdle;
    state.counters["P4_idle_cpu_pct"] = medianOf (app, &Sample::idleCpuPercent);
    state.counters["bare_rss_MB"] = bareRss;
    state.counters["app_rss_MB"] = appRss;
    state.counters["images_MB"] = rig.imageBytes / 1.0e6;
    state.counters["P5_rss_ratio"] = appRss / bareRss;
    state.counters["P5_budget_use"] = appRss / (2.0 * bareRss + rig.imageBytes / 1.0e6);
    state.counters["rescan_ms"] = medianOf (app, &Sample::rescanMs);
    state.counters["rescan_frame_p95_ms"] = percentile (frames, 0.95);
    state.counters["rescan_frame_max_ms"] = median (longest);
    state.counters["rescan_frames_over_100ms"] = median (slow);
    state.counters["idle_frame_ms"] = medianOf (app, &Sample::idleFrameMs);

    if (! other.empty())
    {
        state.counters["P4_idle_cpu_pct_other"] = medianOf (other, &Sample::idleCpuPercent);
        state.counters["app_rss_MB_other"] = medianOf (other, &Sample::residentMb);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto* sizes = std::getenv ("QVX_BENCH_PRODUCTS");
    std::istringstream list (sizes != nullptr && *sizes != 0 ? sizes : "50,500,5000");

    for (std::string size; std::getline (list, size, ',');)
        if (std::atoi (size.c_str()) > 0)
            benchmark::RegisterBenchmark ("WholeProgram", WholeProgram)
                ->Arg (std::atoi (size.c_str()))
                ->Iterations (getSetting ("QVX_BENCH_RUNS", 5))
                ->UseManualTime()
                ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
