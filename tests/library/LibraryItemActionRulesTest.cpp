/*
 * Checks the rules behind a library row's actions: where a cached installer and a plugin config
 * file go for names supplied by the store, and which form fields a download request carries. It
 * also checks which installed bundles an uninstall takes and how an installation stamps its
 * version onto the record. Expected paths are built from the installer cache folder and the maker
 * folder.
 */
#include "library/LibraryItemActionRules.h"
#include "settings/DataFolders.h"
#include "store/AccountRecord.h"

#include <gtest/gtest.h>

using namespace LibraryItemActionRules;

namespace
{
// When the JSON is not an object, this fails the current test without stopping it and still
// returns whatever was parsed.
juce::var parse (const char* json)
{
    auto record = juce::JSON::parse (juce::String::fromUTF8 (json));
    EXPECT_TRUE (record.isObject()) << json;
    return record;
}
} // namespace

TEST (LibraryItemActionRules, StoreNamesBecomeFoldersOnlyWhenEachIsOneSafeComponent)
{
    const juce::File cache (getInstallerCacheFolder());
    const juce::File maker (getMakerFolder());

    // The layout is title/version/title.zip under the cache folder. Spaces, brackets and dots
    // inside a component are kept as they are.
    EXPECT_EQ (getCachedInstallerFile ("Tidewell", "2.1.0"), cache.getChildFile ("Tidewell/2.1.0/Tidewell.zip"));
    EXPECT_EQ (getCachedInstallerFile ("Foo Bar (x64)", "1.0 beta"),
               cache.getChildFile ("Foo Bar (x64)/1.0 beta/Foo Bar (x64).zip"));
    EXPECT_EQ (getPluginConfigFile ("Foo Bar"), maker.getChildFile ("Foo Bar.conf"));

    // A title that starts with "~" is a name like any other, not the home folder.
    EXPECT_EQ (getCachedInstallerFile ("~Tilde Verb", "1.0").getFullPathName(),
               cache.getFullPathName() + "/~Tilde Verb/1.0/~Tilde Verb.zip");
    EXPECT_EQ (getPluginConfigFile ("~Tilde Verb").getFullPathName(), maker.getFullPathName() + "/~Tilde Verb.conf");

    struct Case
    {
        const char* title;
        const char* version;
    };

    // Each would put the file elsewhere, or make a name a command would read as an option.
    for (const auto& c : { Case { "", "1.0" }, Case { "Tidewell", "" }, Case { "..", "1.0" }, Case { ".", "1.0" },
                           Case { "Tidewell", ".." }, Case { "../../../../etc", "1.0" }, Case { "a/b", "1.0" },
                           Case { "Tidewell", "1.0/../../x" }, Case { "-rf", "1.0" }, Case { "Tide\nwell", "1.0" },
                           Case { "Tidewell", "1\\0" } })
    {
        // Every refused pair yields an empty File rather than a path. Refused pairs include empty
        // parts, . or .., separators of either kind, a leading dash and control characters.
        EXPECT_EQ (getCachedInstallerFile (c.title, c.version), juce::File())
            << "[" << c.title << "] [" << c.version << "]";
    }

    // The config file name applies the same checks to the title, down to a tab inside it.
    for (auto* title : { "", "..", "../Brinmoor Labs", "a/b", "-x", "x\ty" })
        EXPECT_EQ (getPluginConfigFile (title), juce::File()) << "[" << title << "]";
}

TEST (LibraryItemActionRules, DownloadFieldsCarryTheSessionOnlyWhenSignedIn)
{
    // Signed out, only productCode, version and os are sent, with os as mac; the machine string is
    // left out.
    const auto out = makeDownloadFields (nullptr, "machine", "BMTDW", "2.1.0");
    EXPECT_EQ (out.getAllKeys(), juce::StringArray ({ "productCode", "version", "os" }));
    EXPECT_EQ (out.getAllValues(), juce::StringArray ({ "BMTDW", "2.1.0", "mac" }));

    AccountRecord account;
    account.token = "tok";
    // Signed in, t and s lead with the token and the machine. An empty code and an empty version
    // are still sent as empty fields rather than dropped.
    const auto in = makeDownloadFields (&account, "machine", "", "");
    EXPECT_EQ (in.getAllKeys(), juce::StringArray ({ "t", "s", "productCode", "version", "os" }));
    EXPECT_EQ (in.getAllValues(), juce::StringArray ({ "tok", "machine", "", "", "mac" }));
}

TEST (LibraryItemActionRules, UninstallTakesTheInstalledBundlesInFormatOrder)
{
    // The order comes from the format list, not from the record, so vst3 precedes au even though
    // au is written first.
    EXPECT_EQ (collectInstalledBundles (parse (R"({"installed_au":"/p/X.component","installed_vst3":"/p/X.vst3"})")),
               juce::Array<juce::File> ({ juce::File ("/p/X.vst3"), juce::File ("/p/X.component") }));

    // Only vst, vst3, aax and au are taken, in that order; the keys ending in _32 are not.
    EXPECT_EQ (collectInstalledBundles (parse (
                   R"({"installed_au":"/a","installed_aax":"/b","installed_vst3":"/c","installed_vst":"/d",
                       "installed_vst_32":"/e","installed_vst3_32":"/f"})")),
               juce::Array<juce::File> (
                   { juce::File ("/d"), juce::File ("/c"), juce::File ("/b"), juce::File ("/a") }));

    // An empty path counts as not installed, and keys without the installed_ prefix are ignored.
    EXPECT_TRUE (collectInstalledBundles (parse (R"({"installed_vst":"","title":"X"})")).isEmpty());

    // A path that is no absolute path is passed on as no path at all, which the uninstaller refuses.
    EXPECT_EQ (collectInstalledBundles (parse (R"({"installed_vst":"X.vst"})")),
               juce::Array<juce::File> ({ juce::File() }));
}

TEST (LibraryItemActionRules, AnInstallationStampsTheRequestedVersionOnTheFormatsPresent)
{
    auto record = parse (R"({"installed_vst3":"/p/X.vst3","installed_vst3_version":"2.1.0",
                             "installed_au":"/p/X.component","installed_au_version":"",
                             "installed_vst_32_version":"1.0","installed_aax":"/p/X.aaxplugin",
                             "highestBinaryVersion":"2.1.0"})");
    // Only version keys already present are overwritten, even an empty one or one whose bundle key
    // is absent, as with vst_32. The aax entry has a bundle but no version key, so it gets none.
    stampInstalledVersion (record, "2.0.0");

    EXPECT_EQ (record["installed_vst3_version"].toString(), "2.0.0");
    EXPECT_EQ (record["installed_au_version"].toString(), "2.0.0");
    EXPECT_EQ (record["installed_vst_32_version"].toString(), "2.0.0");
    EXPECT_FALSE (record.getDynamicObject()->hasProperty ("installed_aax_version")) << "absent keys stay absent";
    EXPECT_FALSE (record.getDynamicObject()->hasProperty ("installed_vst_version"));
    EXPECT_EQ (record["highestBinaryVersion"].toString(), "2.1.0") << "the summary is not this function's";
}
