/*
 * Tests how one plug-in format's installation is looked up for a catalog record, through
 * scanFormatInstallation, InstallationAnalyzer::analyzeFormat, reanalyzeProduct and
 * OpenFormatFolder, against a plug-in tree built fresh for each test. A record is a var that holds
 * a DynamicObject with a title and type "Plugin", and the scans write the paired installed path
 * and version keys onto it. The helpers plant stale pairs with setKeys and read a pair back as one
 * text with keysOf, so that each expectation is a single string compare. Program data is reset on
 * both sides of every test, so preferences set in one test never reach the next.
 */
#include "installations/FormatScan.h"
#include "installations/InstallationAnalyzer.h"
#include "settings/PreferenceStore.h"
#include "support/PluginTree.h"

#include <gtest/gtest.h>

using namespace PluginFormatTable;

namespace
{
class FormatScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before the tree is built, so the tree is laid out over default program data rather
        // than over what the previous test left.
        qvxtest::resetProgramData();
        treeHolder = std::make_unique<qvxtest::PluginTree>();
    }

    void TearDown() override
    {
        // The tree is released before the second reset, the reverse of the order in SetUp.
        treeHolder.reset();
        qvxtest::resetProgramData();
    }

    static juce::var record (const juce::String& title)
    {
        // The var holds a reference to this object, so copies of the returned var share it. That
        // is why helpers taking const var& can still change the record's properties.
        auto* object = new juce::DynamicObject();
        object->setProperty ("title", title);
        // Exactly "Plugin": the analyzer tests show that a lower-case "plugin" is not scanned.
        object->setProperty ("type", "Plugin");
        return juce::var (object);
    }

    static void setPreference (const juce::String& key, const juce::String& value)
    {
        PreferenceStore::getInstance()->setPreference (key, value);
    }

    /** "installed_<f>" and its version as one text: "<path>|<version>", or "-" when absent. */
    static juce::String keysOf (const juce::var& r, const PluginFormat& f)
    {
        // Requires r to hold a DynamicObject. The EXPECT checks that a path key never appears
        // without its version key, or the reverse. For example, a found bundle gives
        // "/…/Verb.vst3|1.2.0", a bundle without a version gives "/…/Verb.vst|", and no keys give
        // "-".
        auto* object = r.getDynamicObject();
        const auto hasPath = object->hasProperty (f.getInstalledKey());
        EXPECT_EQ (hasPath, object->hasProperty (f.getInstalledVersionKey()));

        return hasPath ? r[juce::Identifier (f.getInstalledKey())].toString() + "|"
                + r[juce::Identifier (f.getInstalledVersionKey())].toString()
                       : juce::String ("-");
    }

    static void setKeys (const juce::var& r, const PluginFormat& f, const juce::String& path,
                         const juce::String& version)
    {
        // Both keys are written together so the pair rule that keysOf checks holds. Tests use this
        // to plant stale values that a scan must replace or remove.
        r.getDynamicObject()->setProperty (f.getInstalledKey(), path);
        r.getDynamicObject()->setProperty (f.getInstalledVersionKey(), version);
    }

    // Held by pointer so TearDown can destroy the tree before resetting program data.
    std::unique_ptr<qvxtest::PluginTree> treeHolder;
    qvxtest::PluginTree& tree() { return *treeHolder; }
};
} // namespace

TEST_F (FormatScanTest, OneAttemptAtOnePlace)
{
    // Three shapes of hit: a bundle with a version, a bundle without one, and a plain file instead
    // of a bundle.
    const auto withVersion = qvxtest::PluginTree::makeBundle (tree().folder (vst3), "Verb", vst3, "1.2.0");
    const auto withoutVersion = qvxtest::PluginTree::makeBundle (tree().folder (vst), "Verb", vst);
    const auto plainFile = qvxtest::PluginTree::makePlainFile (tree().folder (aax), "Verb", aax);

    const auto r = record ("Verb");
    // Stale AU keys with no AU bundle on disk: the AU scan must remove them, not keep them.
    setKeys (r, au, "/stale/Verb.component", "0.9");

    // The arguments are the format key, the file extension and a root put before the configured
    // folder; {} means no root.
    EXPECT_TRUE (scanFormatInstallation (r, "vst3", "vst3", {}));
    EXPECT_TRUE (scanFormatInstallation (r, "vst", "vst", {}));
    EXPECT_TRUE (scanFormatInstallation (r, "aax", "aaxplugin", {}));
    // The AU scan finds nothing, so it returns false, and keysOf below shows that the stale pair
    // is gone.
    EXPECT_FALSE (scanFormatInstallation (r, "au", "component", {}));

    EXPECT_EQ (keysOf (r, vst3), withVersion.getFullPathName() + "|1.2.0");
    // A bundle without a version still records its path, with an empty version text.
    EXPECT_EQ (keysOf (r, vst), withoutVersion.getFullPathName() + "|");
    EXPECT_EQ (keysOf (r, aax), plainFile.getFullPathName() + "|");
    EXPECT_EQ (keysOf (r, au), "-");

    // The root goes straight before the configured folder: "" is the folder itself.
    EXPECT_FALSE (scanFormatInstallation (r, "vst3", "vst3", tree().getRoot().getFullPathName()));
    // A failed scan also clears keys that an earlier successful scan of the same format had
    // written.
    EXPECT_EQ (keysOf (r, vst3), "-");
}

// Only the exact preference text "true" switches a format on. With the switch off, the scan
// reports nothing and leaves keys written earlier as they are.
TEST_F (FormatScanTest, SwitchesCountOnlyWhenExactlyTrue)
{
    qvxtest::PluginTree::makeBundle (tree().folder (au), "Verb", au, "2.0.0");

    // Each of these is read as off, including "TRUE", "1" and "true" followed by a space.
    for (auto* value : { "false", "TRUE", "True", "", "1", "true " })
    {
        SCOPED_TRACE (value);
        setPreference ("au_active", value);

        const auto absent = record ("Verb");
        const auto present = record ("Verb");
        setKeys (present, au, "/old/Verb.component", "1.0.0");

        EXPECT_FALSE (scanFormatInstallation (absent, "au", "component", {}));
        // With AU off, neither call clears or rewrites the planted pair: it still reads
        // "/old/Verb.component|1.0.0".
        InstallationAnalyzer::analyzeFormat (present, "au", "component");
        reanalyzeProduct (present);

        EXPECT_EQ (keysOf (absent, au), "-");
        EXPECT_EQ (keysOf (present, au), "/old/Verb.component|1.0.0");
    }
}

TEST_F (FormatScanTest, TheUsersOwnFolderComesFirst)
{
    // Verb: in both places; Comp: configured folder only; Solo: user's folder only.
    const auto homeVerb = qvxtest::PluginTree::makeBundle (tree().homeFolder (vst3), "Verb", vst3, "1.1.0");
    qvxtest::PluginTree::makeBundle (tree().folder (vst3), "Verb", vst3, "1.0.0");
    const auto comp = qvxtest::PluginTree::makeBundle (tree().folder (vst3), "Comp", vst3, "3.0");
    const auto homeSolo = qvxtest::PluginTree::makeBundle (tree().homeFolder (vst3), "Solo", vst3, "0.5");

    const auto verb = record ("Verb");
    const auto compRecord = record ("Comp");
    const auto solo = record ("Solo");

    for (auto& r : { verb, compRecord, solo })
        InstallationAnalyzer::analyzeFormat (r, "vst3", "vst3");

    // Verb exists in both places, and the copy in the user's folder (1.1.0) wins over the
    // configured one (1.0.0).
    EXPECT_EQ (keysOf (verb, vst3), homeVerb.getFullPathName() + "|1.1.0");
    EXPECT_EQ (keysOf (compRecord, vst3), comp.getFullPathName() + "|3.0");
    EXPECT_EQ (keysOf (solo, vst3), homeSolo.getFullPathName() + "|0.5");

    // The re-scan after an installation looks in the configured folders only.
    reanalyzeProduct (solo);
    // Solo exists only in the user's folder, so after the re-scan it has no VST3 pair. Verb falls
    // back to the configured copy at 1.0.0.
    reanalyzeProduct (verb);
    EXPECT_EQ (keysOf (solo, vst3), "-");
    EXPECT_EQ (keysOf (verb, vst3), tree().folder (vst3).getChildFile ("Verb.vst3").getFullPathName() + "|1.0.0");
}

TEST_F (FormatScanTest, ReanalyzeFindsCachedInstallersAndEveryFormat)
{
    // Only the 1.2.0 installer is created, although versionHistory also lists 1.1.0.
    const auto installer = qvxtest::PluginTree::makeCachedInstaller ("Verb", "1.2.0");

    // One Verb bundle at version 1.2.0 for each format in scanOrder, so every format's pair is
    // expected.
    for (auto& format : scanOrder)
        qvxtest::PluginTree::makeBundle (tree().folder (format), "Verb", format, "1.2.0");

    const auto r = record ("Verb");
    r.getDynamicObject()->setProperty ("versionHistory", juce::Array<juce::var> { "1.2.0", "1.1.0" });
    r.getDynamicObject()->setProperty ("pluginConfigurationFile", "/kept.conf");

    reanalyzeProduct (r);

    for (auto& format : scanOrder)
        EXPECT_EQ (keysOf (r, format),
                   tree().folder (format).getChildFile (juce::String ("Verb.") + format.extension).getFullPathName()
                       + "|1.2.0");

    EXPECT_EQ (r["cachedInstaller_1_2_0"].toString(), installer.getFullPathName());
    // No installer exists for 1.1.0, so no key is added for it.
    EXPECT_FALSE (r.getDynamicObject()->hasProperty ("cachedInstaller_1_1_0"));
    // The re-scan leaves an existing configuration-file entry unchanged.
    EXPECT_EQ (r["pluginConfigurationFile"].toString(), "/kept.conf");
    // The summary flags that a full analysis adds are not written by reanalyzeProduct.
    EXPECT_FALSE (r.getDynamicObject()->hasProperty ("hasAnyInstallation"));
}

TEST_F (FormatScanTest, EmptyAndRelativeFolderPreferences)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Made directly in the real home folder, not inside the test tree.
    const auto inHome = qvxtest::PluginTree::makeBundle (home, "Verb", vst, "4.0");

    // An empty folder: the title plus extension straight in the home folder, then at the root.
    setPreference ("vst_path", "");
    const auto r = record ("Verb");
    // With vst_path empty, the lookup is home folder + "Verb.vst", which finds the bundle made
    // above.
    InstallationAnalyzer::analyzeFormat (r, "vst", "vst");
    EXPECT_EQ (keysOf (r, vst), inHome.getFullPathName() + "|4.0");

    // A relative folder names no place of its own (it would depend on the working folder).
    const auto relative = juce::File::getCurrentWorkingDirectory().getNonexistentChildFile ("qvx-relative", "");
    qvxtest::PluginTree::makeBundle (relative, "Verb", vst3, "1");
    // Only the bare folder name is stored, which makes the preference a relative path.
    setPreference ("vst3_path", relative.getFileName());
    EXPECT_FALSE (scanFormatInstallation (r, "vst3", "vst3", {}));
    EXPECT_EQ (keysOf (r, vst3), "-");

    // Both places lie outside the tree built in SetUp, so the test deletes them itself.
    relative.deleteRecursively();
    inHome.deleteRecursively();
}

TEST_F (FormatScanTest, TitlesThatAreNoSafeNameAreNeverLookedFor)
{
    // What a naive join would find for each hostile title.
    const auto outside = tree().getRoot().getChildFile ("x.vst");
    outside.createDirectory();
    tree().folder (vst).getChildFile ("a").createDirectory();
    qvxtest::PluginTree::makeBundle (tree().folder (vst).getChildFile ("a"), "b", vst, "6.6.6");
    qvxtest::PluginTree::makeBundle (tree().folder (vst), "-rf", vst, "6.6.6");
    for (auto* name : { ".vst", "..vst", "...vst" })
        tree().folder (vst).getChildFile (name).createDirectory();

    // A snapshot of the whole tree, compared at the end to show that no title changed any file.
    const auto before = qvxtest::describeTree (tree().getRoot());

    for (auto* title : { "../x", "a/b", "-rf", "", ".", "..", "tab\tname" })
    {
        SCOPED_TRACE (title);
        const auto r = record (title);
        // A stale "/etc" pair is planted before each call, so the expectations prove it is cleared
        // rather than merely not set.
        setKeys (r, vst, "/etc", "1.0");

        InstallationAnalyzer::analyzeFormat (r, "vst", "vst");
        EXPECT_EQ (keysOf (r, vst), "-");

        setKeys (r, vst, "/etc", "1.0");
        reanalyzeProduct (r);
        EXPECT_EQ (keysOf (r, vst), "-");

        // No installed_ key of any format may remain on the record.
        for (auto& property : r.getDynamicObject()->getProperties())
            EXPECT_FALSE (property.name.toString().startsWith ("installed_")) << property.name.toString();
    }

    EXPECT_EQ (qvxtest::describeTree (tree().getRoot()), before);
}

TEST_F (FormatScanTest, AFolderOpenedForTheScanAnswersAsTheWholePathDoes)
{
    const auto folder = tree().folder (vst3);
    qvxtest::PluginTree::makeBundle (folder, "Bundle", vst3, "1.0.0");
    qvxtest::PluginTree::makePlainFile (folder, "Plain", vst3);
    // Linked.vst3 is a link to the real bundle. Dangling.vst3 is a link to Gone.vst3, which does
    // not exist.
    ASSERT_TRUE (folder.getChildFile ("Bundle.vst3").createSymbolicLink (folder.getChildFile ("Linked.vst3"), false));
    ASSERT_TRUE (folder.getChildFile ("Gone.vst3").createSymbolicLink (folder.getChildFile ("Dangling.vst3"), false));

    // Read once and passed to both lookups, so the two differ only in whether the open folder is
    // used.
    const auto preferences = FormatPreferences::read ("vst3");
    const OpenFormatFolder opened ({}, preferences);
    // contains answers -1 when the folder did not open, as the checks below show. Any value from 0
    // up means the folder is open.
    ASSERT_GE (opened.contains ("Bundle.vst3"), 0) << "the folder should open";

    // Each title looked for through the open folder and by its whole path: the same answer and keys.
    const struct
    {
        const char* title;
        bool found;
    } cases[] = { { "Bundle", true },  { "Plain", true },   { "Linked", true }, { "Dangling", false },
                  { "bundle", false }, { "Absent", false }, { "Gone", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto throughFolder = record (c.title), byPath = record (c.title);
        // The same scan with and without the open folder must agree on the result and on the keys
        // written.
        EXPECT_EQ (scanFormatInstallation (throughFolder, "vst3", "vst3", {}, preferences, &opened), c.found);
        EXPECT_EQ (scanFormatInstallation (byPath, "vst3", "vst3", {}, preferences), c.found);
        EXPECT_EQ (keysOf (throughFolder, vst3), keysOf (byPath, vst3));
    }

    // Folders that do not open give no answer, and the look goes by the whole path.
    FormatPreferences missing { true, folder.getChildFile ("Missing").getFullPathName() };
    FormatPreferences relative { true, "relative/VST3" };
    FormatPreferences switchedOff { false, folder.getFullPathName() };

    for (const auto* unopened : { &missing, &relative, &switchedOff })
        EXPECT_EQ (OpenFormatFolder ({}, *unopened).contains ("Bundle.vst3"), -1);

    // Nor does the home attempt's folder when the home folder holds no such folder.
    EXPECT_EQ (OpenFormatFolder (tree().getRoot().getFullPathName(), preferences).contains ("Bundle.vst3"), -1);
}
