/*
 * Tests InstallationAnalyzer's background scan of a whole catalog: the order of listener events,
 * what each software record gains, the ownership flags on the library, and behaviour when a scan
 * is stopped, restarted or destroyed mid-way. Recorder is registered as listener, logs each
 * callback as text and keeps a copy of the library when completion arrives. The scan helper starts
 * an analysis and pumps the message loop until the completion count rises, so results are checked
 * only after delivery. onStatus lets a test act from inside a status callback, for example to
 * stop, restart or change a preference while the worker is still running.
 */
#include "installations/InstallationAnalyzer.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "support/MessageQueue.h"
#include "support/PluginTree.h"
#include "support/ScanFixtures.h"

#include <gtest/gtest.h>

using namespace PluginFormatTable;
using Tree = qvxtest::PluginTree;

namespace
{
/** Records what the analyzer tells, and takes the result as the program does at completion. */
struct Recorder : public InstallationAnalyzer::Listener
{
    // Each callback adds one text to events, so a whole run can be checked as one comma-joined
    // string.
    void analysisStarted (InstallationAnalyzer*) override { events.add ("started"); }

    void analysisStatusChanged (InstallationAnalyzer* analyzer, juce::String text) override
    {
        events.add ("status:" + text);

        // The hook runs after the event is logged, so a stop or restart made from inside it
        // follows this status in the log.
        if (onStatus)
            onStatus (*analyzer, text);
    }

    void installationAnalysisCompleted (InstallationAnalyzer* analyzer) override
    {
        events.add ("completed");
        ++completions;
        // Stays true only if every completion arrived after the worker thread had stopped; one
        // early completion makes it false for good.
        threadHadEnded = threadHadEnded && ! analyzer->isThreadRunning();
        // Keeps a deep copy, so later changes to the analyzer's library do not change what the
        // test checks.
        result = analyzer->getLibrary().clone();
    }

    juce::StringArray events;
    int completions = 0;
    bool threadHadEnded = true;
    juce::var result;
    // Set by a test to act while a scan is in progress; left empty, it does nothing.
    std::function<void (InstallationAnalyzer&, const juce::String&)> onStatus;
};

class InstallationAnalyzerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        tree = std::make_unique<Tree>();
        analyzer = std::make_unique<InstallationAnalyzer>();
        analyzer->addListener (&recorder);
        // The event strings checked later hold one "started" per scan, which would fail if the
        // second registration were also called.
        analyzer->addListener (&recorder); // once only
    }

    void TearDown() override
    {
        // The analyzer is destroyed first, which waits for its thread, before the tree it scans is
        // removed.
        analyzer.reset();
        tree.reset();
        qvxtest::resetProgramData();
    }

    /** Scans catalog and waits for its completion. */
    void scan (const juce::var& catalog)
    {
        // Counting from the current value lets scan be called several times in one test.
        const auto before = recorder.completions;
        analyzer->startAnalysis (catalog);
        // The ASSERT only ends this helper, not the calling test. The later checks then fail on
        // the unchanged result.
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return recorder.completions > before; }, 20000));
    }

    // Property names in the order they were added, so tests can check both which keys a scan adds
    // and their order. A non-object gives an empty array.
    static juce::StringArray keysOf (const juce::var& record)
    {
        juce::StringArray keys;

        if (auto* object = record.getDynamicObject())
            for (auto& property : object->getProperties())
                keys.add (property.name.toString());

        return keys;
    }

    Recorder recorder;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<InstallationAnalyzer> analyzer;
};
} // namespace

TEST_F (InstallationAnalyzerTest, ScansEveryPluginOnItsOwnCopy)
{
    // Verb: AU configured, VST in the user's folder and the configured one, VST3 without a version,
    // AAX as a plain file, its configuration file and one cached installer.
    const auto au = Tree::makeBundle (tree->folder (PluginFormatTable::au), "Verb", PluginFormatTable::au, "1.2.0");
    const auto homeVst = Tree::makeBundle (tree->homeFolder (vst), "Verb", vst, "1.2.0");
    Tree::makeBundle (tree->folder (vst), "Verb", vst, "1.0.0");
    const auto vst3Bundle = Tree::makeBundle (tree->folder (vst3), "Verb", vst3);
    const auto aaxFile = Tree::makePlainFile (tree->folder (aax), "Verb", aax);
    const auto verbConfig = Tree::makeConfigFile ("Verb");
    const auto verbInstaller = Tree::makeCachedInstaller ("Verb", "1.2.0");

    // Comp is no "Plugin" (case matters): its bundles are not looked at, its installers are.
    Tree::makeBundle (tree->folder (vst3), "Comp", vst3, "2.0");
    Tree::makeConfigFile ("Comp");
    const auto compInstaller = Tree::makeCachedInstaller ("Comp", "2.0");

    // Solo: nothing installed, stale keys from an earlier scan, a configuration "file" that is a folder.
    juce::File (getMakerFolder() + "Solo.conf").createDirectory();
    const auto global = Tree::makeConfigFile ("global");

    // The bundles array carries its own installed_vst key and is expected back unchanged in the
    // library.
    const auto catalog = juce::JSON::parse (R"({
        "apiStatus": "active",
        "software": [
            { "title": "Verb", "type": "Plugin", "hasLicense": true, "versionHistory": [ "1.2.0", "1.1.0" ] },
            { "title": "Comp", "type": "plugin", "hasLicense": true, "versionHistory": [ "2.0" ] },
            { "title": "Manual", "type": "Extra", "hasLicense": false },
            { "title": "Solo", "type": "Plugin", "hasLicense": false,
              "installed_au": "/gone/Solo.component", "installed_au_version": "0.1" }
        ],
        "bundles": [ { "title": "All", "installed_vst": "/kept", "type": "Plugin" } ]
    })");
    const auto catalogText = juce::JSON::toString (catalog);

    scan (catalog);

    EXPECT_EQ (analyzer->getThreadName(), "QVX Library Installation Analyzer");
    // The order is started, one status for the installer cache, one status per software entry in
    // catalog order (non-plug-ins included), then completed.
    EXPECT_EQ (recorder.events.joinIntoString (","),
               "started,status:Installer Cache,status:Verb,status:Comp,status:Manual,status:Solo,completed");
    EXPECT_TRUE (recorder.threadHadEnded);
    EXPECT_EQ (juce::JSON::toString (catalog), catalogText); // the caller's catalog is not touched

    const auto& library = recorder.result;
    const auto verb = library["software"][0];
    const auto comp = library["software"][1];
    const auto manual = library["software"][2];
    const auto solo = library["software"][3];

    EXPECT_EQ (library["globalPluginConfigurationFile"].toString(), global.getFullPathName());
    // Comp's lower-case type, Manual and the unlicensed Solo leave more than one product unowned,
    // so both ownership flags are false.
    EXPECT_EQ (library["ownsAllProducts"], juce::var (false));
    EXPECT_EQ (library["ownsAllProductsExceptOne"], juce::var (false));
    EXPECT_EQ (juce::JSON::toString (library["bundles"]), juce::JSON::toString (catalog["bundles"]));

    // Existing keys come first, then the installer and configuration entries, the four installed
    // pairs in scan order, and the summary flags last.
    EXPECT_EQ (keysOf (verb).joinIntoString (","),
               "title,type,hasLicense,versionHistory,cachedInstaller_1_2_0,pluginConfigurationFile,"
               "installed_au,installed_au_version,installed_vst,installed_vst_version,installed_vst3,"
               "installed_vst3_version,installed_aax,installed_aax_version,hasAnyInstallation,hasAllInstallations,"
               "hasConsistentBinaryVersions,highestBinaryVersion");
    EXPECT_EQ (verb["cachedInstaller_1_2_0"].toString(), verbInstaller.getFullPathName());
    EXPECT_EQ (verb["pluginConfigurationFile"].toString(), verbConfig.getFullPathName());
    EXPECT_EQ (verb["installed_au"].toString(), au.getFullPathName());
    EXPECT_EQ (verb["installed_au_version"].toString(), "1.2.0");
    // The user's folder copy wins over the configured 1.0.0 one.
    EXPECT_EQ (verb["installed_vst"].toString(), homeVst.getFullPathName());
    EXPECT_EQ (verb["installed_vst3"].toString(), vst3Bundle.getFullPathName());
    EXPECT_EQ (verb["installed_vst3_version"].toString(), "");
    EXPECT_EQ (verb["installed_aax"].toString(), aaxFile.getFullPathName());
    EXPECT_EQ (verb["hasAnyInstallation"], juce::var (true));
    EXPECT_EQ (verb["hasAllInstallations"], juce::var (true));
    // The versions found are 1.2.0, 1.2.0, empty and empty, so they disagree, and the highest is
    // 1.2.0.
    EXPECT_EQ (verb["hasConsistentBinaryVersions"], juce::var (false));
    EXPECT_EQ (verb["highestBinaryVersion"].toString(), "1.2.0");

    // The lower-case type gets no installed keys and no summary flags, yet its cached installer is
    // still found.
    EXPECT_EQ (keysOf (comp).joinIntoString (","), "title,type,hasLicense,versionHistory,cachedInstaller_2_0");
    EXPECT_EQ (comp["cachedInstaller_2_0"].toString(), compInstaller.getFullPathName());
    EXPECT_EQ (keysOf (manual).joinIntoString (","), "title,type,hasLicense");
    // Solo's stale AU pair is removed and the summary flags are added, even though nothing was
    // found.
    EXPECT_EQ (keysOf (solo).joinIntoString (","),
               "title,type,hasLicense,hasAnyInstallation,hasAllInstallations,hasConsistentBinaryVersions,"
               "highestBinaryVersion");

    // The result is a copy: the next scan starts from what the caller hands in, not from it.
    verb.getDynamicObject()->setProperty ("title", "Changed");
    // Changing the delivered copy leaves the analyzer's own library unchanged.
    EXPECT_EQ (analyzer->getLibrary()["software"][0]["title"].toString(), "Verb");
}

TEST_F (InstallationAnalyzerTest, Ownership)
{
    // The global configuration is a folder, and the expectation below shows that no
    // globalPluginConfigurationFile key is added.
    juce::File (getMakerFolder() + "global.conf").createDirectory(); // a folder records nothing

    struct Row
    {
        const char* name;
        const char* software;
        bool all, allButOne;
    };

    // Each row gives the catalog and the expected ownsAllProducts and ownsAllProductsExceptOne. In
    // these rows an entry counts as owned only with type exactly "Plugin" and hasLicense true, 1
    // or "1". The text "true", a missing or false licence, another type or a bare number counts as
    // unowned. An empty list counts as owning all.
    const Row rows[] = {
        { "no products", "[]", true, false },
        { "two owned plug-ins and another type",
          R"([{ "title": "A", "type": "Bundle", "hasLicense": true }, { "title": "B", "type": "Plugin", "hasLicense": true },
              { "title": "C", "type": "Plugin", "hasLicense": true }])",
          false, true },
        { "every plug-in owned", R"([{ "title": "A", "type": "Plugin", "hasLicense": true },
                                     { "title": "B", "type": "Plugin", "hasLicense": 1 },
                                     { "title": "C", "type": "Plugin", "hasLicense": "1" }])",
          true, false },
        { "owned only as the text true", R"([{ "title": "A", "type": "Plugin", "hasLicense": true },
                                             { "title": "B", "type": "Plugin", "hasLicense": "true" }])",
          false, true },
        { "a lower-case plugin is none", R"([{ "title": "A", "type": "plugin", "hasLicense": true },
                                             { "title": "B", "type": "Plugin", "hasLicense": true }])",
          false, true },
        { "nothing owned of two",
          R"([{ "title": "A", "type": "Plugin" }, { "title": "B", "type": "Plugin", "hasLicense": false }])", false,
          false },
        { "an entry that is no record", R"([ 7, { "title": "B", "type": "Plugin", "hasLicense": true }])", false,
          true },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        recorder.events.clear();

        scan (juce::JSON::parse ("{ \"software\": " + juce::String (row.software) + " }"));

        EXPECT_EQ (recorder.result["ownsAllProducts"], juce::var (row.all));
        EXPECT_EQ (recorder.result["ownsAllProductsExceptOne"], juce::var (row.allButOne));
        EXPECT_FALSE (recorder.result.getDynamicObject()->hasProperty ("globalPluginConfigurationFile"));
        EXPECT_EQ (recorder.events[1], "status:Installer Cache");
        // Started, the cache status and completed, plus one status for each software entry. For
        // example, three entries give six events.
        EXPECT_EQ (recorder.events.size(), recorder.result["software"].size() + 3);
    }
}

TEST_F (InstallationAnalyzerTest, CatalogsWithoutProductsCompleteAtOnce)
{
    Tree::makeConfigFile ("global");

    // No software array, a software value that is not an array, and a top-level array: each
    // completes with no status events.
    for (auto* text : { R"({ "apiStatus": "maintenance" })", R"({ "software": "none" })", "[1, 2]" })
    {
        SCOPED_TRACE (text);
        recorder.events.clear();
        const auto catalog = juce::JSON::parse (text);

        scan (catalog);

        EXPECT_EQ (recorder.events.joinIntoString (","), "started,completed");
        // The library comes back exactly as given, with no ownership or summary keys added.
        EXPECT_EQ (juce::JSON::toString (recorder.result), juce::JSON::toString (catalog));
    }
}

TEST_F (InstallationAnalyzerTest, ALongCatalogSharedWithHelperThreadsEndsAsAScanOfEveryProduct)
{
    // Every 7th product has a VST3 bundle, every 11th an AU one; every product but P5 is owned.
    const auto n = 3 * InstallationAnalyzer::minProductsForHelpers;
    auto catalog = qvxtest::makePluginCatalog ("P", n);

    for (int i = 0; i < n; ++i)
    {
        const auto title = "P" + juce::String (i);
        // Only P5 is unowned, so ownsAllProductsExceptOne is expected true.
        catalog["software"][i].getDynamicObject()->setProperty ("hasLicense", i != 5);

        // For example, P0 gets both formats, P7 a VST3 bundle at "1.7", P11 an AU bundle at "2.0",
        // and P77 both.
        if (i % 7 == 0)
            Tree::makeBundle (tree->folder (vst3), title, vst3, "1." + juce::String (i));

        if (i % 11 == 0)
            Tree::makeBundle (tree->folder (PluginFormatTable::au), title, PluginFormatTable::au, "2.0");
    }

    scan (catalog);
    // Pumping further lets a second, unwanted completion arrive before completions is checked.
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

    EXPECT_EQ (recorder.completions, 1);
    const auto& library = recorder.result;
    ASSERT_EQ (library["software"].size(), n);

    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE (i);
        const auto record = library["software"][i];
        // For example, record 14 expects "1.14" and record 15 an empty version.
        EXPECT_EQ (record["installed_vst3_version"].toString(), i % 7 == 0 ? "1." + juce::String (i) : juce::String());
        EXPECT_EQ (record["installed_au_version"].toString(), i % 11 == 0 ? juce::String ("2.0") : juce::String());
        EXPECT_EQ (record["hasAnyInstallation"], juce::var (i % 7 == 0 || i % 11 == 0));
    }

    EXPECT_EQ (library["ownsAllProducts"], juce::var (false));
    EXPECT_EQ (library["ownsAllProductsExceptOne"], juce::var (true));

    // The titles told come in order, the first product's first and the last product's last.
    ASSERT_GE (recorder.events.size(), 5);
    // Index 2 because events 0 and 1 are started and the installer-cache status.
    EXPECT_EQ (recorder.events[2], "status:P0");
    EXPECT_EQ (recorder.events[recorder.events.size() - 2], "status:P" + juce::String (n - 1));
    EXPECT_EQ (recorder.events[recorder.events.size() - 1], "completed");

    // Numbers must rise strictly from one status to the next. Titles may be missing, but none may
    // repeat or come out of order.
    for (int i = 3; i < recorder.events.size() - 2; ++i)
        EXPECT_LT (recorder.events[i - 1].fromFirstOccurrenceOf ("P", false, false).getIntValue(),
                   recorder.events[i].fromFirstOccurrenceOf ("P", false, false).getIntValue())
            << recorder.events[i];
}

TEST_F (InstallationAnalyzerTest, StopDuringAScanDeliversNothingMore)
{
    recorder.onStatus = [] (InstallationAnalyzer& a, const juce::String& text) {
        if (text == "P0")
        {
            // Stopping from inside the callback: when stopAnalysis returns, the worker thread must
            // already have ended.
            a.stopAnalysis();
            EXPECT_FALSE (a.isThreadRunning());
        }
    };

    // 20000 products keep the scan running long after P0 is reported.
    analyzer->startAnalysis (qvxtest::makePluginCatalog ("P", 20000));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return recorder.events.contains ("status:P0"); }));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

    // Nothing after P0 is delivered, not even completion.
    EXPECT_EQ (recorder.events.joinIntoString (","), "started,status:Installer Cache,status:P0");
    EXPECT_EQ (recorder.completions, 0);

    // The scan ended between products, long before the last one.
    const auto partial = analyzer->getLibrary();
    // The last product never got its summary flags, and the library has no ownership flags.
    EXPECT_FALSE (partial["software"][19999].getDynamicObject()->hasProperty ("hasAnyInstallation"));
    EXPECT_FALSE (partial.getDynamicObject()->hasProperty ("ownsAllProducts"));
}

TEST_F (InstallationAnalyzerTest, RestartDuringAScanCompletesOnceForTheLastCatalog)
{
    auto last = qvxtest::makePluginCatalog ("B", 2);
    // A marker that shows which catalog the delivered result came from.
    last.getDynamicObject()->setProperty ("catalog", "last");

    // From inside a callback, while the first scan runs.
    recorder.onStatus = [&] (InstallationAnalyzer& a, const juce::String& text) {
        if (text == "A0")
            a.startAnalysis (last);
    };

    scan (qvxtest::makePluginCatalog ("A", 20000));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

    EXPECT_EQ (recorder.completions, 1);
    // The single completion carries the second catalog, with no trace of the first.
    EXPECT_EQ (recorder.result["catalog"].toString(), "last");
    EXPECT_EQ (recorder.result["ownsAllProductsExceptOne"], juce::var (false));
    EXPECT_EQ (recorder.events.joinIntoString (","),
               "started,status:Installer Cache,status:A0,"
               "started,status:Installer Cache,status:B0,status:B1,completed");

    // Back to back from the message thread: what the first had posted is dropped.
    recorder.onStatus = nullptr;
    recorder.events.clear();
    // Started from the message thread and replaced at once by scan: nothing the first scan posted
    // is delivered.
    analyzer->startAnalysis (qvxtest::makePluginCatalog ("A", 20000));
    scan (last);
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

    // Two completions in total: the one from the first part of the test and this one.
    EXPECT_EQ (recorder.completions, 2);
    EXPECT_EQ (recorder.events.joinIntoString (","), "started,status:Installer Cache,status:B0,status:B1,completed");
}

TEST_F (InstallationAnalyzerTest, EveryRecordOfAScanSeesThePreferencesAsTheScanBegan)
{
    const auto first = Tree::makeBundle (tree->folder (vst), "P0", vst, "1.0");
    const auto last = Tree::makeBundle (tree->folder (vst), "P19999", vst, "1.0");

    // The switch goes off while the scan is at its first product: the records after it must not
    // disagree with the ones before.
    recorder.onStatus = [] (InstallationAnalyzer&, const juce::String& text) {
        if (text == "P0")
            PreferenceStore::getInstance()->setPreference ("vst_active", "false");
    };

    scan (qvxtest::makePluginCatalog ("P", 20000));

    // The first and the last product both report their VST bundle, so no record saw the switch
    // turn off.
    for (auto [index, bundle] : { std::pair { 0, first }, std::pair { 19999, last } })
    {
        SCOPED_TRACE (index);
        const auto record = recorder.result["software"][index];
        EXPECT_EQ (record["installed_vst"].toString(), bundle.getFullPathName());
        EXPECT_EQ (record["hasAnyInstallation"], juce::var (true));
        EXPECT_EQ (record["highestBinaryVersion"].toString(), "1.0");
    }

    // The change did happen; only the running scan ignored it.
    EXPECT_FALSE (isPreferenceOn ("vst_active"));
}

TEST_F (InstallationAnalyzerTest, AStoppedOrDestroyedAnalyzerDeliversNothing)
{
    const auto catalog = qvxtest::makePluginCatalog ("P", 3);

    // Finished but not yet delivered: a stop drops it.
    analyzer->startAnalysis (catalog);
    // A timeout of -1 waits until the thread has finished, so its completion is queued but not yet
    // delivered.
    analyzer->waitForThreadToExit (-1);
    // Stopping after the thread has ended still drops the completion that has not been delivered.
    analyzer->stopAnalysis();
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (recorder.events.isEmpty());

    // The same, with the analyzer gone.
    analyzer->startAnalysis (catalog);
    analyzer->waitForThreadToExit (-1);
    // Destroying the analyzer also drops what it had posted.
    analyzer.reset();
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (recorder.events.isEmpty());

    // Destroyed while scanning: the destructor waits for the thread.
    analyzer = std::make_unique<InstallationAnalyzer>();
    analyzer->addListener (&recorder);
    analyzer->startAnalysis (qvxtest::makePluginCatalog ("P", 20000));
    // The destructor waits for the scanning thread, and no callback reaches the recorder
    // afterwards.
    analyzer.reset();
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (recorder.events.isEmpty());
}

TEST_F (InstallationAnalyzerTest, HostileTitlesAndVersionsTouchNothing)
{
    // What a naive join of each title would find, in every plug-in folder, the maker folder and the
    // installer cache.
    const auto cache = juce::File (getInstallerCacheFolder());

    for (auto& format : scanOrder)
    {
        const auto ext = juce::String (".") + format.extension;
        // Beside each format folder: where folder + "../x" + extension would land.
        tree->folder (format).getSiblingFile ("x" + ext).createDirectory();
        Tree::makeBundle (tree->folder (format).getChildFile ("a"), "b", format, "6.6.6");
        Tree::makeBundle (tree->folder (format), "-rf", format, "6.6.6");
        tree->folder (format).getChildFile (ext).createDirectory();
    }

    for (auto* name : { "-rf", "", "../x", "a/b" })
        Tree::makeConfigFile (name);

    // cache/../x/1.0 and x.zip are the targets of joins using the title "../x" with the version
    // "1.0".
    cache.getSiblingFile ("x").getChildFile ("1.0").createDirectory();
    cache.getSiblingFile ("x").getChildFile ("x.zip").replaceWithText ("PK");
    cache.getChildFile ("1.0").createDirectory();
    cache.getChildFile ("1.0/Good.zip").replaceWithText ("PK");
    // The one real installer: only Good's plain "1.0" version should find it.
    const auto good = Tree::makeCachedInstaller ("Good", "1.0");

    // Maker folder, installer cache and the tree are snapshotted together, to show that the scan
    // changed no file.
    const auto dataRoot = juce::File (getMakerFolder()).getParentDirectory();
    const auto before = qvxtest::describeTree (tree->getRoot()) + qvxtest::describeTree (dataRoot);

    scan (juce::JSON::parse (R"({ "software": [
        { "title": "../x", "type": "Plugin", "hasLicense": true, "versionHistory": [ "1.0" ] },
        { "title": "a/b", "type": "Plugin", "hasLicense": true, "versionHistory": [ "1.0" ] },
        { "title": "-rf", "type": "Plugin", "hasLicense": true, "versionHistory": [ "1.0" ] },
        { "title": "", "type": "Plugin", "hasLicense": true, "versionHistory": [ "1.0" ] },
        { "type": "Plugin", "hasLicense": true },
        { "title": "Good", "type": "Plugin", "hasLicense": true, "versionHistory": [ "../1.0", "..", "-1", "", "1.0" ] }
    ] })"));

    const auto& software = recorder.result["software"];

    // The first five products (hostile titles, plus one without a title) must gain no installed,
    // installer or configuration keys.
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (software[i]["title"].toString());
        for (auto& key : keysOf (software[i]))
            EXPECT_FALSE (key.startsWith ("installed_") || key.startsWith ("cachedInstaller_")
                          || key == "pluginConfigurationFile")
                << key;

        EXPECT_EQ (software[i]["hasAnyInstallation"], juce::var (false));
    }

    EXPECT_EQ (software[5]["cachedInstaller_1_0"].toString(), good.getFullPathName());
    // After versionHistory, Good gains only the "1.0" installer and the summary flags. Its hostile
    // versions add nothing.
    EXPECT_EQ (keysOf (software[5]).joinIntoString (",").fromFirstOccurrenceOf ("versionHistory,", false, false),
               "cachedInstaller_1_0,hasAnyInstallation,hasAllInstallations,hasConsistentBinaryVersions,"
               "highestBinaryVersion");
    // All six are type "Plugin" with hasLicense true, so every product counts as owned.
    EXPECT_EQ (recorder.result["ownsAllProducts"], juce::var (true));
    EXPECT_EQ (qvxtest::describeTree (tree->getRoot()) + qvxtest::describeTree (dataRoot), before);
}
