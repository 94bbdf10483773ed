// Every scan rebuilds the library's rows. A row that is downloading, installing or uninstalling
// when that happens keeps working: the rebuild neither cuts its work off nor waits for it, and its
// result refreshes the row that shows the product afterwards.

#include "library/LibraryContent.h"
#include "library/LibraryPage.h"
#include "platform/InstallerPlatform.h"
#include "settings/PreferenceStore.h"
#include "support/LibraryRowFixture.h"
#include "support/MessageQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
            row->buttonClicked (row->installButton.get());
        }

        // The row has reached its stage.
        const auto reached = [&] {
            // The package is smaller than one read, so no byte counts before the stall ends.
            if (downloading)
                return store.getNumRequests() > 0 && row->getInstallerDownload().isThreadRunning();

            return stage.startsWith ("installing") ? row->getInstaller().isThreadRunning()
                                                   : row->getUninstaller().isThreadRunning();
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
            EXPECT_TRUE (qvxtest::isMadeAndVisible (row->statusLabel)) << stage;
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
            EXPECT_EQ (qvxtest::isMadeAndVisible (row->installButton), c.installedBefore) << stage;
        }

        // The next rebuild lets go of a row whose work has ended.
        page.showCatalog (makeCatalog (true, false));
        EXPECT_EQ (page.content.getNumChildComponents(), page.content.items.size() + 1) << stage;

        for (auto& format : PluginFormatTable::scanOrder)
            bundleOf (format).deleteRecursively();
    }
}

namespace
{
/** What a row shows, widget by widget: enough to tell a row refreshed from a new record from one
    built for it. */
juce::String describeRow (const LibraryItem& row)
{
    juce::String text;
    text << row.product["title"].toString() << (row.isVisible() ? "" : " hidden") << " " << row.getBounds().toString()
         << (row.shopMode ? " shop" : "")
         << (row.productImage.hasImage() ? " image " + row.productImage.imageName : juce::String()) << "\n";

    for (auto* child : row.getChildren())
    {
        if (! child->isVisible())
            continue;

        text << "  " << child->getBounds().toString() << (child->isEnabled() ? "" : " disabled");

        if (auto* label = dynamic_cast<juce::Label*> (child))
            text << " label \"" << label->getText() << "\" " << label->findColour (juce::Label::textColourId).toString()
                 << " tip \"" << label->getTooltip() << "\"";

        if (auto* button = dynamic_cast<juce::Button*> (child))
            text << " button \"" << button->getButtonText() << "\" "
                 << button->findColour (juce::TextButton::buttonColourId).toString() << " "
                 << button->findColour (juce::TextButton::textColourOffId).toString() << " tip \""
                 << button->getTooltip() << "\"";

        text << "\n";
    }

    return text;
}

/** What the rows show once drawn (each row decodes its image when it is first drawn). */
juce::String describeRows (LibraryContent& content)
{
    content.createComponentSnapshot (content.getLocalBounds());
    juce::String text;

    for (auto* row : content.items)
        text << describeRow (*row);

    return text;
}

/** A product record; "installed" gives it the summary keys of an installation of version 1.0. */
juce::var record (const char* name, const juce::var& price, const char* image, bool installed, bool owned = true)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("title", name);
    object->setProperty ("productId", name);
    object->setProperty ("price", price);
    object->setProperty ("productImage", juce::String ("https://www.brinmoor.example/images/products/") + image);
    object->setProperty ("miniDesc", juce::String ("About ") + name);
    object->setProperty ("hasLicense", owned);
    object->setProperty ("isFreeware", false);
    object->setProperty ("versionHistory", juce::Array<juce::var> { "1.1", "1.0" });
    object->setProperty ("hasAnyInstallation", installed);
    object->setProperty ("hasAllInstallations", installed);
    object->setProperty ("hasConsistentBinaryVersions", true);
    object->setProperty ("highestBinaryVersion", installed ? "1.0" : "0.0.0");
    return juce::var (object);
}

juce::var catalogOf (juce::Array<juce::var> bundles, juce::Array<juce::var> software)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("bundles", bundles);
    object->setProperty ("software", software);
    return juce::var (object);
}

class LibraryRebuildGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        PreferenceStore::getInstance()->setPreference ("onlineMode", "true");
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    static std::unique_ptr<LibraryPage> makePage()
    {
        auto page = std::make_unique<LibraryPage>();
        page->setSize (700, 400);
        return page;
    }
};
} // namespace

TEST_F (LibraryRebuildGui, ARebuildRefreshesTheRowsOfListedProductsAndEndsAsANewBuildWould)
{
    // Before: a bundle and six products. After: the order changed, Emberverb was installed
    // meanwhile, Gauge is gone, Slatewave is new, Cinder EQ became free, Flint's price became a
    // boolean (no price, though its text is "1" as before) and Quarry Comp has a new image: those
    // three show what a row keeps from its first record, so they are built anew. Every image is a
    // thumbnail built into the program: nothing is fetched.
    const auto before = [] {
        return catalogOf ({ record ("Mix", "119", "lumen-chorus.png", false) },
                          { record ("Tidewell", "49", "tidewell.png", false, false),
                            record ("Emberverb", "79", "emberverb.png", false),
                            record ("Gauge", "0", "gauge.png", true),
                            record ("Cinder EQ", "39", "cinder-eq.png", false, false),
                            record ("Flint", "1", "gauge.png", false, false),
                            record ("Quarry Comp", "59", "quarry-comp.png", true) });
    };
    const auto after = [] {
        return catalogOf ({ record ("Mix", "119", "lumen-chorus.png", false) },
                          { record ("Emberverb", "79", "emberverb.png", true),
                            record ("Tidewell", "49", "tidewell.png", false, false),
                            record ("Slatewave", "99", "slatewave.png", false),
                            record ("Cinder EQ", "0", "cinder-eq.png", false, false),
                            record ("Flint", true, "gauge.png", false, false),
                            record ("Quarry Comp", "59", "stillpoint.png", true) });
    };

    for (const auto filter : { LibraryFilter::allPlugins, LibraryFilter::shop, LibraryFilter::myPluginsInstalled })
    {
        SCOPED_TRACE (filter);
        auto rebuilt = makePage();
        rebuilt->content.applyFilter (filter);
        rebuilt->showCatalog (before());
        describeRows (rebuilt->content);

        std::map<juce::String, LibraryItem*> rowsBefore;
        for (auto* row : rebuilt->content.items)
            rowsBefore[row->product["title"].toString()] = row;

        const auto catalog = after();
        rebuilt->showCatalog (catalog);

        auto fresh = makePage();
        fresh->content.applyFilter (filter);
        fresh->showCatalog (after());

        EXPECT_EQ (describeRows (rebuilt->content), describeRows (fresh->content));
        EXPECT_EQ (rebuilt->content.getListHeight(), fresh->content.getListHeight());
        EXPECT_EQ (rebuilt->content.getNumChildComponents(), rebuilt->content.items.size() + 1)
            << "the rows of products no longer listed are gone";

        // The rows share the new catalog's records, in its order; the rows of products listed
        // again with what they show unchanged are the same rows.
        ASSERT_EQ (rebuilt->content.items.size(), 7);

        for (int i = 0; i < 7; ++i)
        {
            const auto* row = rebuilt->content.items[i];
            const auto record = i == 0 ? catalog["bundles"][0] : catalog["software"][i - 1];
            EXPECT_EQ (row->product.getDynamicObject(), record.getDynamicObject()) << i;

            const auto title = record["title"].toString();
            const auto kept = title == "Mix" || title == "Emberverb" || title == "Tidewell";
            EXPECT_EQ (rowsBefore[title] == row, kept) << title;
        }
    }
}

TEST_F (LibraryRebuildGui, PreparedRowsStayOutOfTheListUntilARebuildTakesThemAndEndAsANewBuildWould)
{
    const auto cached = [] {
        return catalogOf ({ record ("Mix", "119", "lumen-chorus.png", false) },
                          { record ("Tidewell", "49", "tidewell.png", false, false),
                            record ("Gauge", "0", "gauge.png", false) });
    };
    const auto scanned = [] {
        return catalogOf ({ record ("Mix", "119", "lumen-chorus.png", false) },
                          { record ("Tidewell", "49", "tidewell.png", true, false),
                            record ("Slatewave", "99", "slatewave.png", false) });
    };

    auto page = makePage();
    auto& content = page->content;
    content.prepareRows (cached());
    EXPECT_TRUE (content.isPreparingRows());
    EXPECT_TRUE (content.getPreparedRows().isEmpty()) << "built on later turns of the message loop";
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! content.isPreparingRows(); }));

    ASSERT_EQ (content.getPreparedRows().size(), 3);
    EXPECT_TRUE (content.items.isEmpty());
    EXPECT_EQ (content.getNumChildComponents(), 1) << "only the empty list's message";
    const auto* mix = content.getPreparedRows()[0];
    const auto* tidewell = content.getPreparedRows()[1];
    EXPECT_TRUE (mix->isBundle);
    EXPECT_EQ (tidewell->titleLabel.getText(), "Tidewell");

    const auto catalog = scanned();
    page->showCatalog (catalog);
    auto fresh = makePage();
    fresh->showCatalog (scanned());

    EXPECT_EQ (describeRows (content), describeRows (fresh->content));
    EXPECT_TRUE (content.getPreparedRows().isEmpty());
    ASSERT_EQ (content.items.size(), 3);
    EXPECT_EQ (content.items[0], mix);
    EXPECT_EQ (content.items[1], tidewell);
    EXPECT_EQ (content.items[1]->product.getDynamicObject(), catalog["software"][0].getDynamicObject());
    EXPECT_EQ (content.getNumChildComponents(), 4) << "Gauge's prepared row is gone";

    // A rebuild before the preparation is through ends it: nothing more is built aside.
    content.prepareRows (cached());
    page->showCatalog (scanned());
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_FALSE (content.isPreparingRows());
    EXPECT_TRUE (content.getPreparedRows().isEmpty());
    EXPECT_EQ (describeRows (content), describeRows (fresh->content));
}

TEST_F (LibraryRebuildGui, ATitleListedManyTimesEndsAsANewBuildWould)
{
    // A store may list one title again and again, with prices that differ.
    const auto catalog = [] (int count, int step) {
        juce::Array<juce::var> software;

        for (int i = 0; i < count; ++i)
            software.add (record ("Twin", i % step == 0 ? "49" : "59", "tidewell.png", i % 2 == 0));

        return catalogOf ({}, software);
    };

    auto rebuilt = makePage();
    rebuilt->showCatalog (catalog (40, 3));
    describeRows (rebuilt->content);
    rebuilt->showCatalog (catalog (50, 4));

    auto fresh = makePage();
    fresh->showCatalog (catalog (50, 4));

    EXPECT_EQ (describeRows (rebuilt->content), describeRows (fresh->content));
    EXPECT_EQ (rebuilt->content.getNumChildComponents(), 51);
}

TEST_F (LibraryRebuildGui, RowsBelowTheViewAreBuiltAfterTheRowsInViewAndEndAsABuildAtOnceWould)
{
    // Thirty products, every third one installed; the page shows about four rows.
    const auto catalog = [] (int count, const char* price) {
        juce::Array<juce::var> software;
        const char* images[] = { "tidewell.png", "emberverb.png", "gauge.png", "slatewave.png" };

        for (int i = 0; i < count; ++i)
            software.add (record (("Product " + juce::String (i)).toRawUTF8(), price, images[i % 4], i % 3 == 0));

        return catalogOf ({ record ("Mix", "119", "lumen-chorus.png", false) }, software);
    };
    const auto builtAtOnce = [] (int filter, const juce::var& shown) {
        auto page = makePage();
        page->content.applyFilter (filter);
        page->showCatalog (shown);
        return page;
    };
    const auto rowsBottom = [] (LibraryContent& content) { return content.items.getLast()->getBottom(); };
    const auto numVisibleRows = [] (LibraryContent& content) {
        return (int) std::count_if (content.items.begin(), content.items.end(),
                                    [] (auto* row) { return row->isVisible(); });
    };

    auto page = makePage();
    auto& content = page->content;
    auto& viewport = page->viewport;
    content.setBuildsRowsBelowViewLater (true);
    page->showCatalog (catalog (30, "49"));

    // Only the rows down to the bottom of the view are built; the list is as long as all of them.
    const auto viewHeight = viewport.getMaximumVisibleHeight();
    ASSERT_GT (viewHeight, 0);
    EXPECT_TRUE (content.hasRowsToBuild());
    EXPECT_EQ (numVisibleRows (content), (viewHeight - 1 + LibraryItem::rowHeight - 1) / LibraryItem::rowHeight);
    EXPECT_GE (rowsBottom (content), viewHeight);
    EXPECT_EQ (content.getListHeight(),
               builtAtOnce (LibraryFilter::allPlugins, catalog (30, "49"))->content.getListHeight());
    EXPECT_EQ (content.getRecords().size(), 31);
    EXPECT_FALSE (content.emptyLabel.isVisible());

    // A scroll builds the rows it reaches at once.
    viewport.setViewPosition (0, 10 * LibraryItem::rowHeight);
    EXPECT_GE (rowsBottom (content), viewport.getViewPositionY() + viewHeight);
    EXPECT_TRUE (content.hasRowsToBuild());

    // The rest follow on later turns of the message loop (this list is never drawn on screen).
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! content.hasRowsToBuild(); }));
    EXPECT_EQ (describeRows (content),
               describeRows (builtAtOnce (LibraryFilter::allPlugins, catalog (30, "49"))->content));

    // A rebuild while rows wait (here: refreshed ones whose price changed, and new ones) ends as a
    // build at once; nothing of the waiting rows is left behind.
    viewport.setViewPosition (0, 0);
    page->showCatalog (catalog (30, "59"));
    ASSERT_TRUE (content.hasRowsToBuild());
    page->showCatalog (catalog (40, "49"));
    ASSERT_TRUE (content.hasRowsToBuild());
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! content.hasRowsToBuild(); }));
    EXPECT_EQ (describeRows (content),
               describeRows (builtAtOnce (LibraryFilter::allPlugins, catalog (40, "49"))->content));
    EXPECT_EQ (content.getNumChildComponents(), 42) << "41 rows and the empty list's message";

    // A filter judges every row: the waiting ones are built first. (Rows the filter hides keep
    // where they were last laid out, which differs for rows never shown; only the listed ones
    // are compared.)
    const auto describeListedRows = [] (LibraryContent& list) {
        list.createComponentSnapshot (list.getLocalBounds());
        juce::String text;

        for (auto* row : list.items)
            if (row->isVisible())
                text << describeRow (*row);

        return text;
    };

    page->showCatalog (catalog (30, "39"));
    ASSERT_TRUE (content.hasRowsToBuild());
    content.applyFilter (LibraryFilter::myPluginsInstalled);
    page->resized();
    EXPECT_FALSE (content.hasRowsToBuild());
    EXPECT_EQ (content.items.size(), 31);
    EXPECT_EQ (describeListedRows (content),
               describeListedRows (builtAtOnce (LibraryFilter::myPluginsInstalled, catalog (30, "39"))->content));
}
