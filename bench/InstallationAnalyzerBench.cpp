// The plug-in scan on a generated machine: N products in four formats, half of them installed per
// format, one in ten also in the user's own folders, ten catalog versions each of which three are
// cached, and K unrelated bundles in every plug-in folder.
//
// AnalyzerScan times startAnalysis until the completion is delivered on the message thread (median
// of 5 warm runs), and right after each scan a baseline that probes the same paths and parses the
// same information files in a plain loop, without preferences, messages or copies. PreferenceRead times one
// getPreference, and StatusCheck the two file-system calls every read makes to see whether the file changed (after
// finding the file, which costs another lookup). The summary at the end sets the medians side by side, with the reads
// one scan makes and what they cost.
//
// Targets: the analyzer within 2x of the baseline at N = 2000; no more than 1.2x slower at K = 5000
// than at K = 0 (the scan never lists a folder); the time per product flat in N.

#include "installations/InstallationAnalyzer.h"
#include "platform/BundleInfo.h"
#include "records/PluginFormatTable.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int numVersions = 10;

juce::String titleOf (int product)
{
    return "Product " + juce::String (product);
}

juce::String versionOf (int index)
{
    return "1." + juce::String (numVersions - 1 - index) + ".0";
}

bool isInstalled (int product, int formatIndex)
{
    return (product + formatIndex) % 2 == 0;
}

bool hasHomeTwin (int product)
{
    return product % 10 == 0;
}

bool isCached (int versionIndex)
{
    return versionIndex % 10 < 3;
}

juce::String infoPlist (const juce::String& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleDevelopmentRegion</key>\n\t<string>English</string>\n"
           "\t<key>CFBundleExecutable</key>\n\t<string>Product</string>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>com.brinmoor.product</string>\n"
           "\t<key>CFBundleName</key>\n\t<string>Product</string>\n"
           "\t<key>CFBundlePackageType</key>\n\t<string>BNDL</string>\n"
           "\t<key>CFBundleShortVersionString</key>\n\t<string>"
        + version
        + "</string>\n"
          "\t<key>CFBundleVersion</key>\n\t<string>"
        + version + "</string>\n</dict>\n</plist>\n";
}

void makeBundle (const juce::File& folder, const juce::String& title, const PluginFormat& format,
                 const juce::String& version)
{
    const auto contents = folder.getChildFile (title + "." + format.extension).getChildFile ("Contents");
    contents.createDirectory();
    contents.getChildFile ("Info.plist").replaceWithText (infoPlist (version));
}

/** One generated machine: its plug-in folders, installer cache and catalog. */
struct Machine
{
    int n = 0, k = 0;
    juce::File root;
    juce::var catalog;
    juce::StringArray folders, homeFolders; // in scan order
    int preferenceReadsPerScan = 0;

    void build()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        root = home.getChildFile ("machine-" + juce::String (n) + "-" + juce::String (k));

        for (auto& format : PluginFormatTable::scanOrder)
        {
            const auto folder = root.getChildFile (format.key);
            folder.createDirectory();
            folders.add (folder.getFullPathName());
            homeFolders.add (home.getFullPathName() + folder.getFullPathName());

            for (int i = 0; i < k; ++i)
                folder.getChildFile ("Unrelated " + juce::String (i) + "." + format.extension).createDirectory();
        }

        juce::Array<juce::var> software;

        for (int p = 0; p < n; ++p)
        {
            const auto title = titleOf (p);
            juce::Array<juce::var> history;

            for (int v = 0; v < numVersions; ++v)
            {
                history.add (versionOf (v));

                if (isCached (v))
                {
                    const auto installer =
                        juce::File (getInstallerCacheFolder() + title + "/" + versionOf (v) + "/" + title + ".zip");
                    installer.getParentDirectory().createDirectory();
                    installer.replaceWithText ("PK");
                }
            }

            for (int f = 0; f < (int) PluginFormatTable::scanOrder.size(); ++f)
            {
                const auto& format = PluginFormatTable::scanOrder[(size_t) f];

                if (isInstalled (p, f))
                    makeBundle (juce::File (folders[f]), title, format, versionOf (p % numVersions));

                if (isInstalled (p, f) && hasHomeTwin (p))
                    makeBundle (juce::File (homeFolders[f]), title, format, versionOf (0));

                // Every format is switched on: its switch and folder are read once for both attempts.
                preferenceReadsPerScan += 2;
            }

            preferenceReadsPerScan += (int) PluginFormatTable::summaryOrder.size();

            if (p % 10 == 5)
                juce::File (getMakerFolder() + title + ".conf").replaceWithText ("{}");

            auto* record = new juce::DynamicObject();
            record->setProperty ("title", title);
            record->setProperty ("type", "Plugin");
            record->setProperty ("hasLicense", p % 3 == 0);
            record->setProperty ("versionHistory", history);
            software.add (juce::var (record));
        }

        auto* object = new juce::DynamicObject();
        object->setProperty ("apiStatus", "active");
        object->setProperty ("software", software);
        catalog = juce::var (object);
    }

    /** The same probes and parses as a scan, in a plain loop. */
    int probeAll() const
    {
        int found = 0;
        const auto cacheFolder = getInstallerCacheFolder();
        const auto makerFolder = getMakerFolder();
        const auto* software = catalog["software"].getArray();

        found += juce::File (makerFolder + "global.conf").existsAsFile() ? 1 : 0;

        for (auto& record : *software)
        {
            const auto title = record["title"].toString();
            const juce::File productFolder (cacheFolder + title);

            if (productFolder.exists())
            {
                for (auto& version : *record["versionHistory"].getArray())
                {
                    const juce::File versionFolder (productFolder.getFullPathName() + "/" + version.toString());

                    if (versionFolder.isDirectory())
                        found +=
                            juce::File (versionFolder.getFullPathName() + "/" + title + ".zip").existsAsFile() ? 1 : 0;
                }
            }
        }

        for (auto& record : *software)
        {
            const auto title = record["title"].toString();
            found += juce::File (makerFolder + title + ".conf").existsAsFile() ? 1 : 0;

            for (int f = 0; f < folders.size(); ++f)
            {
                const auto name = "/" + title + "." + PluginFormatTable::scanOrder[(size_t) f].extension;

                for (auto* folder : { &homeFolders, &folders })
                {
                    const juce::File bundle ((*folder)[f] + name);

                    if (bundle.exists())
                    {
                        found += getBundleShortVersionString (bundle).length();
                        break;
                    }
                }
            }
        }

        return found;
    }
};

/** Counts completions; the scan itself is what is measured. */
struct Completions : public InstallationAnalyzer::Listener
{
    void analysisStarted (InstallationAnalyzer*) override {}
    void analysisStatusChanged (InstallationAnalyzer*, juce::String) override {}
    void installationAnalysisCompleted (InstallationAnalyzer*) override { ++count; }

    int count = 0;
};

Machine& machineFor (int n, int k)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Machine>> machines;
    auto& machine = machines[{ n, k }];

    if (machine == nullptr)
    {
        machine = std::make_unique<Machine>();
        machine->n = n;
        machine->k = k;
        machine->build();
    }

    // Every machine has its own folders: the preferences point at this one's.
    auto* store = PreferenceStore::getInstance();

    for (int f = 0; f < machine->folders.size(); ++f)
    {
        const auto& format = PluginFormatTable::scanOrder[(size_t) f];

        if (store->getPreference (format.getPathPreference()) != machine->folders[f])
            store->setPreference (format.getPathPreference(), machine->folders[f]);
    }

    return *machine;
}

std::map<std::string, std::vector<double>> timings; // seconds, per benchmark name and arguments

std::string keyOf (const char* name, int n, int k)
{
    return std::string (name) + "/" + std::to_string (n) + "/" + std::to_string (k);
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0;

    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

double scanOnce (InstallationAnalyzer& analyzer, Completions& completions, const juce::var& catalog)
{
    const auto before = completions.count;
    const auto start = std::chrono::steady_clock::now();

    analyzer.startAnalysis (catalog);

    while (completions.count == before)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

double probeOnce (const Machine& machine)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize (machine.probeAll());
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** A scan of one machine and its baseline right after it; both are recorded. */
double scanAndProbe (InstallationAnalyzer& analyzer, Completions& completions, int n, int k)
{
    auto& machine = machineFor (n, k);
    const auto scan = scanOnce (analyzer, completions, machine.catalog);
    timings[keyOf ("scan", n, k)].push_back (scan);
    timings[keyOf ("baseline", n, k)].push_back (probeOnce (machine));
    return scan;
}

void AnalyzerScan (benchmark::State& state)
{
    const auto n = (int) state.range (0);

    Completions completions;
    InstallationAnalyzer analyzer;
    analyzer.addListener (&completions);

    // The first use builds a machine; one untimed round warms the caches.
    static std::set<int> warmed;

    if (warmed.insert (n).second)
    {
        for (auto k : { 0, 5000 })
        {
            scanOnce (analyzer, completions, machineFor (n, k).catalog);
            probeOnce (machineFor (n, k));
        }
    }

    // K = 0 and K = 5000 in turns, each scan followed by its baseline: on a shared machine all four
    // then see the same load. The time reported here is the scan at K = 0; the summary has the rest.
    for (auto _ : state)
    {
        state.SetIterationTime (scanAndProbe (analyzer, completions, n, 0));
        scanAndProbe (analyzer, completions, n, 5000);
    }

    state.counters["prefReads"] = machineFor (n, 0).preferenceReadsPerScan;
}

void PreferenceRead (benchmark::State& state)
{
    auto* store = PreferenceStore::getInstance();

    for (auto _ : state)
        benchmark::DoNotOptimize (store->getPreference ("vst3_active"));
}

void StatusCheck (benchmark::State& state)
{
    // What every read does before it answers: is the file there, and has it changed?
    const auto file = PreferenceStore::getPreferencesFile();

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (file.existsAsFile());
        benchmark::DoNotOptimize (file.getLastModificationTime());
    }
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark ("AnalyzerScan", AnalyzerScan)
        ->Arg (11)
        ->Arg (500)
        ->Arg (2000)
        ->ArgName ("N")
        ->UseManualTime()
        ->Iterations (1)
        ->Repetitions (5)
        ->ReportAggregatesOnly (true)
        ->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("PreferenceRead", PreferenceRead)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("StatusCheck", StatusCheck)->Unit (benchmark::kMicrosecond);
}

/** Seconds per call of f, over count calls. */
template <typename Function>
double secondsPerCall (Function&& f, int count)
{
    const auto start = std::chrono::steady_clock::now();

    for (int i = 0; i < count; ++i)
        f();

    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / count;
}

void printSummary()
{
    auto* store = PreferenceStore::getInstance();
    const auto file = PreferenceStore::getPreferencesFile();
    const auto perRead =
        secondsPerCall ([&] { benchmark::DoNotOptimize (store->getPreference ("vst3_active")); }, 20000);
    const auto perCheck = secondsPerCall (
        [&] {
            benchmark::DoNotOptimize (file.existsAsFile());
            benchmark::DoNotOptimize (file.getLastModificationTime());
        },
        20000);

    const auto perPath =
        secondsPerCall ([&] { benchmark::DoNotOptimize (PreferenceStore::getPreferencesFile()); }, 20000);

    std::printf (
        "\nPreference read %.2f us: the status check (two stat calls) %.2f us, finding the file (JUCE looks for "
        "~/.config/user-dirs.dirs each time) %.2f us\n\n",
        perRead * 1e6, perCheck * 1e6, perPath * 1e6);
    std::printf ("%6s %6s %10s %12s %7s %11s %10s %12s %13s %9s\n", "N", "K", "scan ms", "baseline ms", "ratio",
                 "us/product", "prefReads", "reads ms", "checks ms", "K5000/K0");

    for (auto n : { 11, 500, 2000 })
    {
        for (auto k : { 0, 5000 })
        {
            const auto scanKey = keyOf ("scan", n, k);

            if (timings.count (scanKey) == 0)
                continue;

            const auto scan = median (timings[scanKey]);
            const auto base = median (timings[keyOf ("baseline", n, k)]);
            const auto scanK0 = median (timings[keyOf ("scan", n, 0)]);
            const auto reads = machineFor (n, k).preferenceReadsPerScan;

            std::printf ("%6d %6d %10.2f %12.2f %7.2f %11.1f %10d %12.2f %13.2f %9s\n", n, k, scan * 1e3, base * 1e3,
                         base > 0 ? scan / base : 0.0, scan * 1e6 / n, reads, reads * perRead * 1e3,
                         reads * perCheck * 1e3,
                         k == 0 || scanK0 <= 0 ? "" : juce::String (scan / scanK0, 2).toRawUTF8());
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    // A home of its own: the preferences, the caches and the generated plug-in folders go there,
    // never into the user's.
    std::string home = "/tmp/qvx-bench-home-XXXXXX";

    if (::mkdtemp (home.data()) == nullptr)
        return 1;

    ::setenv ("HOME", home.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        PreferenceStore::getInstance()->reloadPreferences();

        for (auto& format : PluginFormatTable::scanOrder)
            PreferenceStore::getInstance()->setPreference (format.getActivePreference(), "true");

        registerBenchmarks();
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
        printSummary();
        PreferenceStore::deleteInstance();
    }

    juce::File (home).deleteRecursively();
    return result;
}
