// The plug-in scan on a generated machine: N products with a bundle in each of the four plug-in
// folders (an Info.plist each), one in ten also in the user's own folders, ten catalog versions
// each of which three are cached, and K unrelated bundles in every plug-in folder.
//
// AnalyzerScan times startAnalysis until the completion is delivered on the message thread, and
// right after each scan its baseline: a plain one-thread loop over the same paths (stat for each
// place the scan looks; open, fstat and read for each information file, whose type and size the
// scan must know before it reads a file a bundle's maker put there), without parsing, preferences,
// messages or copies. Each round does it twice, with the process free on every core and with it
// held to one core, so the two see the same load. PreferenceRead times one getPreference, and
// StatusCheck the two file-system calls every read makes to see whether the file changed. The
// summary at the end sets the medians side by side.
//
// Targets: the scan within 1.3x of its baseline at N = 2000, on one core and on all; never slower on
// all cores than on one; no more than 1.2x slower at K = 5000 than at K = 0 (the scan never lists a
// folder); the time per product flat in N.

#include "installations/InstallationAnalyzer.h"
#include "records/PluginFormatTable.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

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

                makeBundle (juce::File (folders[f]), title, format, versionOf (p % numVersions));

                if (hasHomeTwin (p))
                    makeBundle (juce::File (homeFolders[f]), title, format, versionOf (0));
            }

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

    /** The places a scan looks at, in its order: what it tests with a stat, and the information
        files it reads. Gathered once, with the answers the machine gives. */
    std::vector<std::string> statPaths, readPaths;

    void listPaths()
    {
        const auto cacheFolder = getInstallerCacheFolder();
        const auto makerFolder = getMakerFolder();
        const auto* software = catalog["software"].getArray();
        const auto stat = [this] (const juce::String& path) {
            statPaths.push_back (path.toStdString());
            return juce::File (path);
        };

        stat (makerFolder + "global.conf");

        for (auto& record : *software)
        {
            const auto title = record["title"].toString();

            if (stat (cacheFolder + title).exists())
                for (auto& version : *record["versionHistory"].getArray())
                    if (stat (cacheFolder + title + "/" + version.toString()).isDirectory())
                        stat (cacheFolder + title + "/" + version.toString() + "/" + title + ".zip");
        }

        for (auto& record : *software)
        {
            const auto title = record["title"].toString();
            stat (makerFolder + title + ".conf");

            for (int f = 0; f < folders.size(); ++f)
            {
                const auto name = "/" + title + "." + PluginFormatTable::scanOrder[(size_t) f].extension;

                for (auto* folder : { &homeFolders, &folders })
                {
                    if (stat ((*folder)[f] + name).exists())
                    {
                        readPaths.push_back (((*folder)[f] + name + "/Contents/Info.plist").toStdString());
                        break;
                    }
                }
            }
        }
    }

    /** The baseline: the same stats and reads in a plain loop. */
    size_t probeAll() const
    {
        size_t found = 0;
        struct stat info;

        for (auto& path : statPaths)
            found += ::stat (path.c_str(), &info) == 0 ? 1 : 0;

        char buffer[4096];

        for (auto& path : readPaths)
        {
            const auto fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

            if (fd < 0)
                continue;

            if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
            {
                const auto bytes = ::read (fd, buffer, sizeof (buffer));
                found += bytes > 0 ? (size_t) bytes : 0;
            }

            ::close (fd);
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
        machine->listPaths();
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

/** Holds this thread, and every thread it starts from now on (the analyzer's, which starts the
    helpers), to the core it runs on, or lets it run on all cores again. */
void holdToOneCore (bool one)
{
    static const auto all = [] {
        cpu_set_t set;
        ::sched_getaffinity (0, sizeof (set), &set);
        return set;
    }();

    cpu_set_t set = all;

    if (one)
    {
        CPU_ZERO (&set);
        CPU_SET (::sched_getcpu(), &set);
    }

    ::sched_setaffinity (0, sizeof (set), &set);
}

/** Scans of one machine free on all cores and held to one, each followed by its baseline under the
    same hold; all are recorded, with the ratios pair by pair. Gives the scan on all cores. */
double scanAndProbe (InstallationAnalyzer& analyzer, Completions& completions, int n, int k)
{
    auto& machine = machineFor (n, k);
    double scans[2] = {};

    for (auto one : { false, true })
    {
        holdToOneCore (one);
        const auto scan = scanOnce (analyzer, completions, machine.catalog);
        const auto base = probeOnce (machine);
        const auto cores = one ? "one" : "all";
        timings[keyOf ((std::string ("scan/") + cores).c_str(), n, k)].push_back (scan);
        timings[keyOf ((std::string ("ratio/") + cores).c_str(), n, k)].push_back (scan / base);
        scans[one ? 1 : 0] = scan;
    }

    holdToOneCore (false);
    timings[keyOf ("allVsOne", n, k)].push_back (scans[0] / scans[1]);
    return scans[0];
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

    // K = 0 and K = 5000 in turns, on all cores and on one, each scan followed by its baseline: on
    // a shared machine they all see the same load. The time reported here is the scan at K = 0 on
    // all cores; the summary has the rest.
    for (auto _ : state)
    {
        state.SetIterationTime (scanAndProbe (analyzer, completions, n, 0));
        scanAndProbe (analyzer, completions, n, 5000);
    }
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

std::string spread (const std::string& key)
{
    auto values = timings[key];

    if (values.empty())
        return "-";

    std::sort (values.begin(), values.end());
    char text[64];
    std::snprintf (text, sizeof (text), "%.2f/%.2f/%.2f", values.front(), median (values), values.back());
    return text;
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

    std::printf ("\nPreference read %.2f us, of which the status check (two stat calls) %.2f us\n\n", perRead * 1e6,
                 perCheck * 1e6);
    std::printf ("Ratios as min/median/max over the rounds; times are medians.\n");
    std::printf ("%5s %5s %3s %9s %17s %9s %17s %17s %9s\n", "N", "K", "n", "all ms", "all/baseline", "one ms",
                 "one/baseline", "all/one", "K5000/K0");

    for (auto n : { 11, 500, 2000 })
    {
        for (auto k : { 0, 5000 })
        {
            const auto scanKey = keyOf ("scan/all", n, k);

            if (timings.count (scanKey) == 0)
                continue;

            const auto scan = median (timings[scanKey]);
            const auto scanK0 = median (timings[keyOf ("scan/all", n, 0)]);

            std::printf ("%5d %5d %3d %9.2f %17s %9.2f %17s %17s %9s\n", n, k, (int) timings[scanKey].size(),
                         scan * 1e3, spread (keyOf ("ratio/all", n, k)).c_str(),
                         median (timings[keyOf ("scan/one", n, k)]) * 1e3, spread (keyOf ("ratio/one", n, k)).c_str(),
                         spread (keyOf ("allVsOne", n, k)).c_str(),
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
