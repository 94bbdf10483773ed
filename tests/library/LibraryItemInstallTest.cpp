// A row on the library page installs, updates, reinstalls an older version of and uninstalls its
// product on a scratch machine, with the stand-in installers of the demo store; uninstalling and
// the settings clean-up refuse what is not theirs to delete.

#include "core/SafePaths.h"
#include "library/LibraryItem.h"
#include "library/LibraryPage.h"
#include "platform/InstallerPlatform.h"
#include "settings/DataFolders.h"
#include "support/InstallerFixtures.h"
#include "support/LibraryRowFixture.h"
#include "support/MessageQueue.h"
#include "support/PluginTree.h"

#include <gtest/gtest.h>

namespace
{
// Product title of the records in the first two tests; bundleOf names bundles after it by default,
// and the uninstaller's title is compared with it.
const juce::String title ("Ferrule Compressor");

// Format order used by installedVersions and by every loop over bundles; the uninstall expects
// filesToRemove in this same order, vst first and au last.
const PluginFormat uninstallOrder[] { PluginFormatTable::vst, PluginFormatTable::vst3, PluginFormatTable::aax,
                                      PluginFormatTable::au };

// Keeps the parsed catalog as a member so tests can read back the very record object that the
// first row updates.
class LibraryItemInstall : public qvxtest::LibraryRowFixture
{
protected:
    /** The page shows a catalog of the given product records; answers the first row. */
    LibraryItem& showProducts (const juce::String& softwareJson)
    {
        // Wraps the given software array into a catalog object with an empty bundles list; input
        // that does not parse to an object fails the test and shows the JSON.
        catalog = juce::JSON::parse (R"({"bundles":[],"software":)" + softwareJson + "}");
        EXPECT_TRUE (catalog.isObject()) << softwareJson;
        page.setSize (700, 600);
        page.showCatalog (catalog);
        return *page.content.items.getFirst();
    }

    /** The record of the first product as the catalog holds it. */
    juce::var catalogRecord() const { return catalog["software"][0]; }

    // Path of the product's bundle for a format in the scratch machine's plug-in folder: the name,
    // a dot and the format's extension, e.g. "Ferrule Compressor.vst3" for an extension of vst3.
    juce::File bundleOf (const PluginFormat& format, const juce::String& name = title) const
    {
        return machine.folderOf (format).getChildFile (name + "." + format.extension);
    }

    /** The installed version of every format, "-" where the record has none, in uninstall order. */
    static juce::String installedVersions (const juce::var& record)
    {
        juce::StringArray versions;

        for (auto& format : uninstallOrder)
        {
            auto* object = record.getDynamicObject();
            const juce::Identifier key (format.getInstalledVersionKey());
            // hasProperty tells an absent key from one holding an empty string, so only a missing
            // key gives "-"; four keys at 2.1.0 give "2.1.0 2.1.0 2.1.0 2.1.0", none give "- - -
            // -".
            versions.add (object->hasProperty (key) ? record[key].toString() : "-");
        }

        return versions.joinIntoString (" ");
    }

    // A juce::var copy of an object shares its DynamicObject, so catalogRecord sees what the row
    // writes into its product.
    juce::var catalog;
    LibraryPage page;
};

} // namespace

TEST_F (LibraryItemInstall, InstallsUpdatesReinstallsAnOlderVersionAndUninstallsFromTheRow)
{
    // The store sends its 2.1.0 build whatever is asked, so the versions the row shows afterwards
    // are the ones it asked for, not the bundles' own.
    auto reply = qvxfixture::Reply::bytes (demoInstaller ("FRLC/2.1.0/Ferrule Compressor.zip"));
    reply.headers.set ("Content-Disposition", "attachment; filename=\"Ferrule Compressor.zip\"");
    store.setReply ("/api/download.php", reply);

    auto& row = showProducts (R"([{"title":"Ferrule Compressor","productCode":"FRLC","productId":"101",
                                   "hasLicense":true,"isFreeware":false,"price":49,
                                   "versionHistory":["2.1.0","2.0.0","1.4.2"]}])");
    ASSERT_TRUE (qvxtest::isMadeAndVisible (row.installButton));

    // "My Plugins - Not installed" is chosen but not applied yet (the page's own first notice has
    // been delivered): each result applies the box's choice.
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    // Changed without notification, the box shows 4 while the page still filters by 1, as the next
    // check shows, until an install result applies the box's value.
    page.filterComboBox.setSelectedId (4, juce::dontSendNotification);
    ASSERT_EQ (page.content.filterId, 1);
    ASSERT_TRUE (row.isVisible());

    // The install button: the latest version.
    row.installButton->triggerClick();
    // The click starts work that runs later, so messages are pumped until the row reports busy
    // before the hidden install button is checked.
    ASSERT_TRUE (qvxtest::pumpUntil ([&row] { return row.busy; }));
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row.installButton));
    ASSERT_TRUE (waitUntilIdle (row));

    for (auto& format : uninstallOrder)
        EXPECT_TRUE (bundleOf (format).isDirectory()) << format.key;

    auto record = catalogRecord();
    // Identity, not equality: the row's product is the catalog's own record object, so the scan
    // results below are read from the catalog.
    EXPECT_TRUE (record.getDynamicObject() == row.product.getDynamicObject()) << "the catalog sees the scan";
    EXPECT_EQ (installedVersions (record), "2.1.0 2.1.0 2.1.0 2.1.0");
    EXPECT_EQ (record["installed_vst3"].toString(), bundleOf (PluginFormatTable::vst3).getFullPathName());
    EXPECT_TRUE ((bool) record["hasAnyInstallation"]);
    EXPECT_TRUE ((bool) record["hasAllInstallations"]);
    EXPECT_EQ (record["highestBinaryVersion"].toString(), "2.1.0");
    EXPECT_EQ (row.versionLabel.getText(), "2.1.0");
    EXPECT_TRUE (row.versionLabel.isVisible());
    EXPECT_TRUE (qvxtest::isMadeAndVisible (row.menuButton));
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row.installButton));
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row.updateButton));
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row.statusLabel));
    // The cached installer key carries the version with dots as underscores, 2.1.0 giving
    // cachedInstaller_2_1_0.
    EXPECT_TRUE (record.getDynamicObject()->hasProperty ("cachedInstaller_2_1_0"));
    EXPECT_EQ (page.content.filterId, 4);
    EXPECT_FALSE (row.isVisible()) << "no longer a product that is not installed";

    // A previous version from the action menu: its version is what the row shows, and the update
    // button offers the latest again.
    LibraryItem::actionMenuCallback (LibraryItem::previousVersionBaseId + 1, &row);
    ASSERT_TRUE (waitUntilIdle (row));
    EXPECT_EQ (installedVersions (record), "2.0.0 2.0.0 2.0.0 2.0.0");
    EXPECT_EQ (record["highestBinaryVersion"].toString(), "2.0.0");
    EXPECT_TRUE ((bool) record["hasConsistentBinaryVersions"]);
    EXPECT_EQ (row.versionLabel.getText(), "2.0.0");
    EXPECT_TRUE (qvxtest::isMadeAndVisible (row.updateButton));

    // Box set to 3 without notification; the update's result applies it, so the installed row
    // stays visible.
    page.filterComboBox.setSelectedId (3, juce::dontSendNotification);
    row.updateButton->triggerClick();
    ASSERT_TRUE (qvxtest::pumpUntil ([&row] { return row.busy; }));
    ASSERT_TRUE (waitUntilIdle (row));
    EXPECT_EQ (installedVersions (record), "2.1.0 2.1.0 2.1.0 2.1.0");
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row.updateButton));
    EXPECT_TRUE (row.isVisible()) << "an installed product under \"My Plugins - Installed\"";

    juce::StringArray asked;

    for (auto& request : store.getRequests())
        asked.add (request.field ("version"));

    // Each download request carries the version asked: the install, the previous version and the
    // update, in that order, although the reply is always the 2.1.0 archive.
    EXPECT_EQ (asked, juce::StringArray ({ "2.1.0", "2.0.0", "2.1.0" }));

    // Uninstall from the action menu, after the confirmation: every installed bundle, in format
    // order.
    dialogs.answer ({ 1 });
    LibraryItem::actionMenuCallback (LibraryItem::uninstallId, &row);
    // The confirmation and the uninstaller's set-up happen within the callback itself, so they are
    // checked before waiting for the row to become idle.
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].kind, "okCancel");
    EXPECT_EQ (dialogs.asked[0].title, "Uninstall Confirmation");
    EXPECT_EQ (dialogs.asked[0].message, "This will Uninstall Ferrule Compressor, do you really want to proceed?");
    EXPECT_EQ (row.getUninstaller().title, title);
    EXPECT_EQ (row.getUninstaller().filesToRemove,
               juce::Array<juce::File> ({ bundleOf (PluginFormatTable::vst), bundleOf (PluginFormatTable::vst3),
                                          bundleOf (PluginFormatTable::aax), bundleOf (PluginFormatTable::au) }));
    ASSERT_TRUE (waitUntilIdle (row));

    for (auto& format : uninstallOrder)
        EXPECT_FALSE (bundleOf (format).exists()) << format.key;

    // Uninstalling removes the installed-version keys from the record rather than blanking them,
    // so every format reads "-".
    EXPECT_EQ (installedVersions (record), "- - - -");
    EXPECT_FALSE ((bool) record["hasAnyInstallation"]);
    // Filter 3, applied when the uninstall finished, now hides the row, and the install button is
    // offered again.
    EXPECT_FALSE (row.isVisible()) << "no longer an installed product";
    EXPECT_TRUE (qvxtest::isMadeAndVisible (row.installButton));
    EXPECT_FALSE (row.versionLabel.isVisible());

    // Delivering every message already posted lets any late result or error box appear before the
    // count is checked.
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (dialogs.asked.size(), 1u) << "no box but the confirmation";
}

// The installer leaves a home-folder copy of the vst3 bundle that cannot be removed; the install
// still counts, and one warning names that copy.
TEST_F (LibraryItemInstall, AnInstallationThatLeavesHomeFolderCopiesShowsTheProductInstalledAndSaysWhatStayed)
{
    store.setReply ("/api/download.php",
                    qvxfixture::Reply::bytes (demoInstaller ("FRLC/2.1.0/Ferrule Compressor.zip")));
    const auto homeCopy = getLiteralChildFile (machine.homeTwinOf (PluginFormatTable::vst3),
                                               title + "." + PluginFormatTable::vst3.extension);
    // An older 1.0.0 bundle of this product stands in the home-folder twin of the vst3 folder.
    qvxtest::makeBundle (homeCopy, "1.0.0");

    // An rm that removes nothing, as on a home folder that cannot be written.
    const qvxtest::FailingRemoveOnPath failingRemove (machine.scratch / "failing tools");

    auto& row = showProducts (R"([{"title":"Ferrule Compressor","productCode":"FRLC","productId":"101",
                                   "hasLicense":true,"isFreeware":false,"price":49,"versionHistory":["2.1.0"]}])");
    row.installButton->triggerClick();
    ASSERT_TRUE (qvxtest::pumpUntil ([&row] { return row.busy; }));
    ASSERT_TRUE (waitUntilIdle (row));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

    // The home copy's 1.0.0 does not show in the record: every format reports the 2.1.0 just
    // installed.
    EXPECT_EQ (installedVersions (catalogRecord()), "2.1.0 2.1.0 2.1.0 2.1.0");
    EXPECT_EQ (row.versionLabel.getText(), "2.1.0");
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].title, "Installation Warning");
    EXPECT_TRUE (dialogs.asked[0].message.contains (homeCopy.getFullPathName())) << dialogs.asked[0].message;
}

// Three ways an uninstall ends without removing anything; in each the au bundle and the forged
// bundle stay, and the record keeps the au path.
TEST_F (LibraryItemInstall, AnUninstallationThatIsDeclinedRefusedOrForgedRemovesNothingAndSaysSo)
{
    const auto au = bundleOf (PluginFormatTable::au);
    qvxtest::makeBundle (au, "2.1.0");

    // A path in the record that is no bundle of this product in a plug-in folder.
    const auto forged = machine.scratch / ("elsewhere/" + title + ".vst");
    qvxtest::makeBundle (forged, "2.1.0");

    // vst is the path put in the record as installed_vst, or a default File for none; answer is
    // the scripted reply to the confirmation; box is the expected second dialog as "title:
    // message", empty for none.
    struct Case
    {
        const char* name;
        juce::File vst;
        InstallerPlatform::Elevation elevation;
        int answer;
        juce::String box;
    };

    const Case cases[] {
        { "declined", {}, InstallerPlatform::Elevation::allow, 0, {} },
        { "password refused",
          {},
          InstallerPlatform::Elevation::deny,
          1,
          "Uninstallation Error: Failed to deinstall: User canceled." },
        { "forged path", forged, InstallerPlatform::Elevation::allow, 1,
          "Uninstallation Error: Failed to deinstall: " + forged.getFullPathName()
              + " is not a plug-in of this product in a plug-in folder; nothing was removed." },
    };

    for (const auto& c : cases)
    {
        dialogs.asked.clear();
        dialogs.answer ({ c.answer });
        // Elevation deny stands for a refused password prompt, which the expected box reports as
        // "User canceled.".
        InstallerPlatform::setElevation (c.elevation);

        juce::String json = R"([{"title":"Ferrule Compressor","hasLicense":true,"isFreeware":false,
                                 "versionHistory":["2.1.0"],"installed_au":")"
            + au.getFullPathName() + "\"";

        // Only the forged case adds an installed_vst key; comparing with a default juce::File
        // tells the other cases apart.
        if (c.vst != juce::File())
            json << R"(,"installed_vst":")" << c.vst.getFullPathName() << "\"";

        auto& row = showProducts (json + "}]");
        LibraryItem::actionMenuCallback (LibraryItem::uninstallId, &row);
        ASSERT_TRUE (waitUntilIdle (row)) << c.name;
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

        juce::StringArray boxes;

        for (auto& box : dialogs.asked)
            boxes.add (box.title + ": " + box.message);

        EXPECT_EQ (boxes[0],
                   "Uninstall Confirmation: This will Uninstall Ferrule Compressor, do you really want to "
                   "proceed?")
            << c.name;
        // A juce::StringArray returns an empty string for an index past its end, so the declined
        // case, with one box, matches its empty expected box here.
        EXPECT_EQ (boxes[1], c.box) << c.name;
        EXPECT_EQ (boxes.size(), c.box.isEmpty() ? 1 : 2) << c.name;
        EXPECT_TRUE (au.isDirectory()) << c.name;
        EXPECT_TRUE (forged.isDirectory()) << c.name;
        EXPECT_EQ (catalogRecord()["installed_au"].toString(), au.getFullPathName()) << c.name;
        EXPECT_FALSE (qvxtest::isMadeAndVisible (row.statusLabel)) << c.name;
        // Only the declined case leaves the uninstaller without files; when refused or forged,
        // files were chosen but none removed.
        EXPECT_EQ (row.getUninstaller().filesToRemove.isEmpty(), c.answer == 0) << c.name;
    }
}

// The settings clean-up removes the title's own config file, leaves the one the record names,
// rescans the product, and refuses a title that leads out of the maker folder.
TEST_F (LibraryItemInstall, TheSettingsCleanUpDeletesOnlyTheTitlesOwnFile)
{
    const juce::File maker (getMakerFolder());
    const auto own = qvxtest::PluginTree::makeConfigFile ("Foo Bar");
    // A different file in the maker folder, which the record names as its configuration file.
    const auto named = maker.getChildFile ("Other.conf");
    qvxtest::writeTextFile (named, "{}");

    // Installed, but the record does not know yet: the clean-up scans the product again.
    qvxtest::makeBundle (bundleOf (PluginFormatTable::vst3, "Foo Bar"), "1.0.0");

    auto& row = showProducts (R"([{"title":"Foo Bar","hasLicense":true,"isFreeware":false,"versionHistory":["1.0.0"],
                                   "pluginConfigurationFile":")"
                              + named.getFullPathName() + "\"}]");

    // Cancelled: nothing happens.
    dialogs.answer ({ 0 });
    LibraryItem::actionMenuCallback (LibraryItem::cleanupId, &row);
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].title, "Plugin Preferences Cleanup Confirmation");
    EXPECT_EQ (dialogs.asked[0].message,
               "This will reset Foo Bar's related presets, keys, quillets and preferences. "
               "Do you really want to proceed?");
    EXPECT_TRUE (own.existsAsFile());
    EXPECT_TRUE (catalogRecord().getDynamicObject()->hasProperty ("pluginConfigurationFile"));

    // Confirmed: the title's own file goes, never the one the record names.
    dialogs.answer ({ 1 });
    // The clean-up runs within the callback: the files and the record are checked without waiting.
    LibraryItem::actionMenuCallback (LibraryItem::cleanupId, &row);
    EXPECT_FALSE (own.exists());
    EXPECT_TRUE (named.existsAsFile());
    EXPECT_FALSE (catalogRecord().getDynamicObject()->hasProperty ("pluginConfigurationFile"));
    // The rescan found the vst3 bundle made above, so the record now carries its version 1.0.0.
    EXPECT_EQ (catalogRecord()["installed_vst3_version"].toString(), "1.0.0");
    EXPECT_TRUE ((bool) catalogRecord()["hasAnyInstallation"]);
    EXPECT_TRUE (row.versionLabel.isVisible()) << "the row shows the new scan";

    // A title that would name a file elsewhere deletes nothing and asks nothing.
    const auto outside = maker.getParentDirectory().getChildFile ("Foo Bar.conf");
    qvxtest::writeTextFile (outside, "{}");
    // A listing of the whole parent folder, compared afterwards to show nothing in it changed.
    const auto before = qvxtest::describeTree (maker.getParentDirectory());
    dialogs.asked.clear();

    auto& hostile = showProducts (R"([{"title":"../Foo Bar","hasLicense":true,"pluginConfigurationFile":")"
                                  + outside.getFullPathName() + "\"}]");
    LibraryItem::actionMenuCallback (LibraryItem::cleanupId, &hostile);

    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].kind, "message");
    EXPECT_EQ (dialogs.asked[0].title, "Plugin Preferences Cleanup Error");
    EXPECT_EQ (qvxtest::describeTree (maker.getParentDirectory()), before);
    EXPECT_TRUE (catalogRecord().getDynamicObject()->hasProperty ("pluginConfigurationFile"));
}
