// Every scan rebuilds the library's rows. A row that is downloading, installing or uninstalling
// when that happens keeps working: the rebuild neither cuts its work off nor waits for it, and its
// result refreshes the row that shows the product afterwards.

#include "library/LibraryContent.h"
#include "library/LibraryPage.h"
#include "platform/InstallerPlatform.h"
#include "support/LibraryRowFixture.h"

#include <gtest/gtest.h>

namespace
{
const juce::String title ("Ferrule Compressor");

class LibraryContentTest : public qvxtest::LibraryRowFixture
{
protected:
    void SetUp() override
    {
        LibraryRowFixture::SetUp();
        page.setSize (700, 600);

        // An administrator prompt that is answered only when the test says so.
        qvxtest::writeTextFile (prompt,
                                "#!/bin/bash\nwhile [ ! -e '" + answered.getFullPathName()
                                    + "' ]; do sleep 0.02; done\nexec \"$@\"\n");
        prompt.setExecutePermission (true);
        InstallerPlatform::setElevationTool (prompt.getFullPathName());
    }

    void TearDown() override
    {
        answered.create();
        LibraryRowFixture::TearDown();
    }

    /** A catalog of a second product and Ferrule Compressor (owned), or only the other one; each
        call makes new record objects, as every scan does. */
    juce::var makeCatalog (bool withFerrule, bool installed) const
    {
        juce::String ferrule = R"({"title":"Ferrule Compressor","productCode":"FRLC","hasLicense":true,
                                   "isFreeware":false,"versionHistory":["2.1.0"],"hasAnyInstallation":)";
        ferrule << (installed ? "true" : "false");

        if (installed)
            for (auto& format : PluginFormatTable::scanOrder)
                ferrule << ",\"" << format.getInstalledKey() << "\":\"" << bundleOf (format).getFullPathName() << "\"";

        const juce::String other (R"({"title":"Lumen Tuner","hasLicense":false,"isFreeware":true,
                                      "versionHistory":["2.2.0"]})");
        const auto catalog = juce::JSON::parse ("{\"bundles\":[],\"software\":[" + other
                                                + (withFerrule ? "," + ferrule + "}" : "") + "]}");
        EXPECT_TRUE (catalog.isObject());
        return catalog;
    }

    /** The store sends the demo store's package; when stalled, its second half waits until the
        test lets it go. */
    void serveInstaller (bool stalled)
    {
        const auto package = demoInstaller ("FRLC/2.1.0/Ferrule Compressor.zip");
        auto reply = qvxfixture::Reply::bytes (package);

        if (stalled)
            reply.stallAfterBytes = (juce::int64) package.size() / 2;

        store.setReply ("/api/download.php", reply);
    }

    juce::File bundleOf (const PluginFormat& format) const
    {
        return machine.folderOf (format).getChildFile (title + "." + format.extension);
    }

    LibraryPage page;
    const juce::File prompt { machine.scratch / "slow-prompt" };
    const juce::File answered { machine.scratch / "answered" };
};
} // namespace

TEST_F (LibraryContentTest, ARescanDuringARowsWorkKeepsTheRowWorkingAndItsResultShows)
{
    struct Case
    {
        const char* name;
        bool installedBefore;
        bool listedAfterRescan;
    };

    // Downloading, installing and uninstalling, each with the product still in the new catalog,
    // and once with a catalog that no longer lists it.
    const Case cases[] {
        { "downloading", false, true },
        { "installing", false, true },
        { "uninstalling", true, true },
        { "installing, product gone", false, false },
    };

    for (const auto& c : cases)
    {
        const juce::String stage (c.name);
        answered.deleteFile();
        store.clearRequests();

        if (c.installedBefore)
            for (auto& format : PluginFormatTable::scanOrder)
                qvxtest::makeBundle (bundleOf (format), "2.1.0");

        const auto downloading = stage.startsWith ("downloading");
        serveInstaller (downloading);
        InstallerPlatform::setElevation (downloading ? InstallerPlatform::Elevation::allow
                                                     : InstallerPlatform::Elevation::throughTool);
        page.showCatalog (makeCatalog (true, c.installedBefore));
        auto* row = page.content.items[1];
        ASSERT_EQ (row->product["title"].toString(), title);

        if (c.installedBefore)
        {
            dialogs.answer ({ 1 });
            LibraryItem::actionMenuCallback (LibraryItem::uninstallId, row);
        }
        else
        {
            row->buttonClicked (&row->installButton);
        }

        // The row has reached its stage.
        const auto reached = [&] {
            // The package is smaller than one read, so no byte counts before the stall ends.
            if (downloading)
                return store.getNumRequests() > 0 && row->installerDownload.isThreadRunning();

            return stage.startsWith ("installing") ? row->installer.isThreadRunning()
                                                   : row->uninstaller.isThreadRunning();
        };
        ASSERT_TRUE (qvxtest::pumpUntil (reached, 30000)) << stage;

        // The scan ends and the rows are rebuilt: at once, with the working row kept.
        const auto catalog = makeCatalog (c.listedAfterRescan, c.installedBefore);
        page.showCatalog (catalog);

        EXPECT_TRUE (reached()) << stage << ": the work goes on";
        EXPECT_TRUE (row->busy) << stage;

        if (c.listedAfterRescan)
        {
            EXPECT_EQ (page.content.items.indexOf (row), 1) << stage << ": in its product's place";
            EXPECT_TRUE (row->product.getDynamicObject() == catalog["software"][1].getDynamicObject()) << stage;
            EXPECT_TRUE (row->isVisible()) << stage;
            EXPECT_TRUE (row->statusLabel.isVisible()) << stage;
        }
        else
        {
            EXPECT_EQ (page.content.items.indexOf (row), -1) << stage;
            EXPECT_FALSE (row->isVisible()) << stage;
            EXPECT_EQ (page.content.items.size(), 1) << stage;
        }

        store.releaseStalls();
        answered.create();
        ASSERT_TRUE (waitUntilIdle (*row)) << stage;

        for (auto& format : PluginFormatTable::scanOrder)
            EXPECT_EQ (bundleOf (format).isDirectory(), ! c.installedBefore) << stage << " " << format.key;

        EXPECT_TRUE (dialogs.asked.size() == (c.installedBefore ? 1u : 0u)) << stage << ": no error box";
        dialogs.asked.clear();

        if (c.listedAfterRescan)
        {
            // The result reached the record of the new catalog and the row that shows it.
            const auto record = catalog["software"][1];
            EXPECT_EQ ((bool) record["hasAnyInstallation"], ! c.installedBefore) << stage;
            EXPECT_EQ (record["installed_vst3_version"].toString(), c.installedBefore ? "" : "2.1.0") << stage;
            EXPECT_EQ (row->versionLabel.isVisible(), ! c.installedBefore) << stage;
            EXPECT_EQ (row->installButton.isVisible(), c.installedBefore) << stage;
        }

        // The next rebuild lets go of a row whose work has ended.
        page.showCatalog (makeCatalog (true, false));
        EXPECT_EQ (page.content.getNumChildComponents(), page.content.items.size() + 1) << stage;

        for (auto& format : PluginFormatTable::scanOrder)
            bundleOf (format).deleteRecursively();
    }
}
