// A row's installer download against the fixture store: the request, where the file goes, every
// failure with its one box, the freeware question, the menu's dispatch, cancelling, and a row
// deleted while one of its questions is open.

#include "library/LibraryItem.h"
#include "library/LibraryItemActionRules.h"
#include "library/LibraryItemStatus.h"
#include "library/LibraryPage.h"
#include "library/MenuState.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "support/InstallerFixtures.h"
#include "support/LibraryRowFixture.h"
#include "support/MessageQueue.h"

#include <gtest/gtest.h>

namespace
{
// The fixture store's route for the row's installer download; each test sets the reply served
// there before it makes a row.
const char* const downloadPath = "/api/download.php";

// A text that is not a JSON object fails the current test without stopping it, and the text is
// printed; whatever was parsed is still returned.
juce::var parse (const juce::String& json)
{
    auto record = juce::JSON::parse (json);
    EXPECT_TRUE (record.isObject()) << json;
    return record;
}

/** A product the user owns, not installed, with two versions. */
juce::String ownedProduct (const juce::String& title = "Tidewell", const juce::String& history = R"(["2.1.0","2.0.0"])")
{
    // Title and history are pasted into the JSON unescaped, so a title such as
    // "../../../../tmp/evil" reaches the record unchanged; history must be JSON array text, and
    // "[]" leaves the product with no version.
    return R"({"title":")" + title + R"(","productCode":"BMTDW","productId":"12","hasLicense":true,
               "isFreeware":false,"versionHistory":)"
        + history + R"(,"hasAnyInstallation":false})";
}

juce::File cacheFile (const juce::String& relativePath)
{
    return juce::File (getInstallerCacheFolder()).getChildFile (relativePath);
}

/** Every file below the installer cache (none when it does not exist). */
juce::StringArray filesInCache()
{
    juce::StringArray names;
    const juce::File cache (getInstallerCacheFolder());

    // Searches recursively and reports paths relative to the cache, such as
    // "Tidewell/2.1.0/Tidewell.zip"; a missing cache yields an empty array.
    for (auto& file : cache.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (file.getRelativePathFrom (cache));

    return names;
}

// Each test works on one row at a time, owned by the fixture and replaced by every call to
// makeRow.
class LibraryItemActions : public qvxtest::LibraryRowFixture
{
protected:
    void TearDown() override
    {
        // Stalled replies are released before the row is destroyed, so a transfer the store is
        // holding back can go on while the row is torn down; the base fixture's teardown comes
        // last.
        store.releaseStalls();
        row = nullptr;
        LibraryRowFixture::TearDown();
    }

    LibraryItem& makeRow (const juce::String& json)
    {
        // Assigning here destroys any previous row first; product must be set before updateContent
        // so the controls reflect the new record.
        row = std::make_unique<LibraryItem>();
        row->setSize (640, row->itemHeight);
        row->product = parse (json);
        row->updateContent();
        return *row;
    }

    // Waits on the current row, so makeRow must have been called first.
    bool waitUntilIdle() const { return LibraryRowFixture::waitUntilIdle (*row); }

    /** The version the row's transfer asked for, "" when it asked for nothing. */
    juce::String requestedVersion() const
    {
        // indexOf gives -1 when the URL has no "version" parameter, which yields the empty string.
        const auto url = row->getInstallerDownload().getUrl();
        const auto index = url.getParameterNames().indexOf ("version");
        return index >= 0 ? url.getParameterValues()[index] : juce::String();
    }

    /** The boxes shown so far, as "title: text". */
    juce::StringArray boxes() const
    {
        juce::StringArray lines;

        for (auto& box : dialogs.asked)
            lines.add (box.title + ": " + box.message);

        return lines;
    }

    static qvxfixture::Reply stalledDownload()
    {
        // 200000 bytes are generated but only 100000 are sent before the reply stalls, so the
        // transfer stays in progress with a known length until releaseStalls is called.
        auto reply = qvxfixture::Reply::bytes ({});
        reply.generatedBytes = 200000;
        reply.stallAfterBytes = 100000;
        return reply;
    }

    std::unique_ptr<LibraryItem> row;
};
} // namespace

// Version index 0 picks "2.1.0" and index 1 picks "2.0.0", following the order of the history
// array.
TEST_F (LibraryItemActions, TheRequestCarriesTheSessionAndVersionAndTheFileGoesToTheVersionFolder)
{
    store.setReply (downloadPath, qvxfixture::Reply::bytes ("not an installer"));

    struct Case
    {
        bool signedIn;
        int versionIndex;
        const char* version;
    };

    for (const auto& c : { Case { false, 0, "2.1.0" }, Case { true, 0, "2.1.0" }, Case { true, 1, "2.0.0" } })
    {
        const auto name = juce::String (c.signedIn ? "signed in, " : "signed out, ") + c.version;
        // Requests and boxes are cleared per case, so the counts below belong to this case alone.
        store.clearRequests();
        dialogs.asked.clear();

        if (c.signedIn)
        {
            // A signed-in session is an account with a token; clearAccount gives the signed-out
            // case.
            currentAccount = std::make_unique<AccountRecord>();
            currentAccount->token = "token-1";
        }
        else
        {
            clearAccount();
        }

        auto& r = makeRow (ownedProduct());
        // The product is not freeware, so no question is asked and this call starts the download
        // of the chosen version at once.
        r.confirmFreewareEula (c.versionIndex);
        EXPECT_TRUE (r.busy) << name;
        EXPECT_TRUE (qvxtest::isMadeAndVisible (r.statusLabel)) << name;
        EXPECT_FALSE (qvxtest::isMadeAndVisible (r.installButton)) << name;
        // The request and the file can only be checked once the transfer and the installer's
        // attempt have ended.
        ASSERT_TRUE (waitUntilIdle()) << name;

        ASSERT_EQ (downloads().size(), 1u) << name;
        const auto request = downloads()[0];
        EXPECT_EQ (request.method, "POST");

        if (c.signedIn)
        {
            // Signed in, the session token and the machine identifier come first as "t" and "s";
            // signed out, only the three product fields are sent.
            EXPECT_EQ (request.fieldNames(), juce::StringArray ({ "t", "s", "productCode", "version", "os" })) << name;
            EXPECT_EQ (request.field ("t"), "token-1");
            EXPECT_EQ (request.field ("s"), getMachineIdentifier());
        }
        else
        {
            EXPECT_EQ (request.fieldNames(), juce::StringArray ({ "productCode", "version", "os" })) << name;
        }

        EXPECT_EQ (request.field ("productCode"), "BMTDW");
        EXPECT_EQ (request.field ("version"), c.version);
        EXPECT_EQ (request.field ("os"), "mac");

        // The file lands in the version's folder and is what the installer received; that
        // installer then refuses it, which keeps the file in the cache.
        const auto expected = cacheFile (juce::String ("Tidewell/") + c.version + "/Tidewell.zip");
        EXPECT_EQ (r.getInstaller().packageFile, expected) << name;
        EXPECT_EQ (r.getInstaller().title, "Tidewell");
        EXPECT_EQ (r.getInstaller().version, c.version);
        EXPECT_EQ (expected.loadFileAsString(), "not an installer") << name;
        // The body is not a real package, so the installer's decompression error is the one box.
        EXPECT_EQ (boxes(),
                   juce::StringArray ("Installation Error: Installer package decompression error.\n\r"
                                      "Please contact customer support."))
            << name;
    }
}

TEST_F (LibraryItemActions, TheStoreMayNameTheInstallersKind)
{
    auto reply = qvxfixture::Reply::bytes ("not a disk image");
    reply.headers.set ("Content-Disposition", "attachment; filename=\"Tidewell Installer.dmg\"");
    store.setReply (downloadPath, reply);

    auto& r = makeRow (ownedProduct());
    // The install button downloads the newest version, 2.1.0, as the expected cache path shows.
    r.buttonClicked (r.installButton.get());
    ASSERT_TRUE (waitUntilIdle());

    // Only the extension is taken from the answer.
    EXPECT_EQ (r.getInstaller().packageFile, cacheFile ("Tidewell/2.1.0/Tidewell.dmg"));
    // The cache holds only the .dmg; no .zip is written next to it.
    EXPECT_EQ (filesInCache(), juce::StringArray ("Tidewell/2.1.0/Tidewell.dmg"));
    ASSERT_EQ (dialogs.asked.size(), 1u);
    // The installer's failure for this extension differs from the decompression error the .zip
    // case gives.
    EXPECT_TRUE (dialogs.asked[0].message.startsWith ("Failed to install: ")) << dialogs.asked[0].message;
}

TEST_F (LibraryItemActions, EveryFailureEndsIdleWithExactlyOneBox)
{
    auto shortBody = qvxfixture::Reply::bytes (std::string (4000, 'x'));
    // The body is 4000 bytes but the store cuts it after 1000, so the transfer ends short of its
    // length.
    shortBody.cutAfterBytes = 1000;

    const juce::String downloadError ("Download Error: Installer download failed.");
    const juce::String unusableName =
        downloadError + "\n\nThe product's name or version from the store cannot be used as a folder name.";

    struct Case
    {
        const char* name;
        juce::String record;
        qvxfixture::Reply reply;
        juce::String box;
        int requests;
    };

    // The first four cases fail at the store after one request. The last three fail before any
    // request, with the extra folder-name sentence: a title or version with path parts, or an
    // empty history.
    const Case cases[] {
        { "not found", ownedProduct(), qvxfixture::Reply::notFound(), downloadError, 1 },
        { "forbidden", ownedProduct(), qvxfixture::Reply::text ("no licence", 403), downloadError, 1 },
        { "short body", ownedProduct(), shortBody, downloadError, 1 },
        { "empty body", ownedProduct(), qvxfixture::Reply::bytes ({}), downloadError, 1 },
        { "hostile title", ownedProduct ("../../../../tmp/evil"), qvxfixture::Reply::bytes ("x"), unusableName, 0 },
        { "hostile version", ownedProduct ("Tidewell", R"(["../../x"])"), qvxfixture::Reply::bytes ("x"), unusableName,
          0 },
        { "no version", ownedProduct ("Tidewell", "[]"), qvxfixture::Reply::bytes ("x"), unusableName, 0 },
    };

    for (const auto& c : cases)
    {
        store.setReply (downloadPath, c.reply);
        store.clearRequests();
        dialogs.asked.clear();

        auto& r = makeRow (c.record);
        r.confirmFreewareEula (0);
        ASSERT_TRUE (waitUntilIdle()) << c.name;
        // A box may be posted asynchronously; delivering earlier messages first ensures a late
        // second box would also be counted.
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

        EXPECT_EQ (boxes(), juce::StringArray (c.box)) << c.name;
        EXPECT_EQ ((int) downloads().size(), c.requests) << c.name;
        EXPECT_EQ (r.getInstaller().packageFile, juce::File()) << c.name << ": the installer never started";
        // Every failure leaves the cache empty, whether or not a partial file was written.
        EXPECT_TRUE (filesInCache().isEmpty()) << c.name << ": " << filesInCache().joinIntoString (", ");
        EXPECT_FALSE (qvxtest::isMadeAndVisible (r.statusLabel)) << c.name;
        // The install button comes back only when the row has a version; in the "no version" case
        // it stays hidden.
        EXPECT_EQ (qvxtest::isMadeAndVisible (r.installButton), r.getVersion (0).isNotEmpty()) << c.name;
    }

    // The title's path parts never created anything outside the cache.
    EXPECT_FALSE (juce::File ("/tmp/evil").exists());
}

TEST_F (LibraryItemActions, CancelDuringAStalledDownloadEndsItAndLeavesNothing)
{
    store.setReply (downloadPath, stalledDownload());

    auto& r = makeRow (ownedProduct());
    r.buttonClicked (r.installButton.get());
    // Waiting for bytes ensures the cancel below hits a transfer that is really running, not one
    // still starting.
    ASSERT_TRUE (qvxtest::pumpUntil ([&r] { return r.getInstallerDownload().getBytesDownloaded() > 0; }));
    ASSERT_TRUE (qvxtest::pumpUntil ([&r] { return qvxtest::isMadeAndVisible (r.cancelButton); }));

    r.buttonClicked (r.cancelButton.get());

    // The transfer's thread has ended by the time the click returns; the row is idle at once.
    EXPECT_FALSE (r.getInstallerDownload().isThreadRunning());
    EXPECT_FALSE (r.busy);
    EXPECT_TRUE (qvxtest::isMadeAndVisible (r.installButton));
    EXPECT_TRUE (filesInCache().isEmpty()) << filesInCache().joinIntoString (", ");

    // Nothing the transfer may have posted arrives, and the row can start again: the next answer
    // is a failure, whose box is the only one.
    store.releaseStalls();
    store.setReply (downloadPath, qvxfixture::Reply::notFound());
    r.buttonClicked (r.installButton.get());
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (boxes(), juce::StringArray ("Download Error: Installer download failed."));
    // Two requests: the cancelled transfer and the failing retry.
    EXPECT_EQ (downloads().size(), 2u);
    EXPECT_EQ (r.getInstaller().packageFile, juce::File());
}

TEST_F (LibraryItemActions, TheStatusFollowsTheDownloadAndTheRowRestsOnceItEnds)
{
    // Part of the announced length arrives, then the store holds the rest back.
    store.setReply (downloadPath, stalledDownload());

    auto& r = makeRow (ownedProduct());
    // Before any download, the row's own timer does not run.
    EXPECT_FALSE (r.isTimerRunning());
    r.buttonClicked (r.installButton.get());

    // The status line catches up with what has arrived, whatever that is when the transfer stops.
    const auto received = [&r] {
        return "Downloading: "
            + juce::String (100.0 * (double) r.getInstallerDownload().getBytesDownloaded()
                                / (double) r.getInstallerDownload().getContentLength(),
                            1)
            + " %";
    };
    // The label is updated on the row's timer, so it may lag the byte count; the loop pumps until
    // the two agree.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] {
        return r.getInstallerDownload().getBytesDownloaded() > 0 && qvxtest::textOf (r.statusLabel) == received();
    })) << qvxtest::textOf (r.statusLabel);
    EXPECT_TRUE (qvxtest::isMadeAndVisible (r.statusLabel));
    EXPECT_TRUE (qvxtest::isMadeAndVisible (r.cancelButton));
    EXPECT_EQ (r.background.targetColour, LibraryItemStatus::getBackgroundColour (LibraryItemStatus::downloading));

    // Cancelled: the status empties, the colour fades back, and then nothing of the row ticks.
    r.buttonClicked (r.cancelButton.get());
    // Both the row's timer and the background's fade timer must stop before the idle state is
    // checked.
    ASSERT_TRUE (qvxtest::pumpUntil ([&r] { return ! r.isTimerRunning() && ! r.background.isTimerRunning(); }));
    EXPECT_EQ (qvxtest::textOf (r.statusLabel), "");
    EXPECT_FALSE (qvxtest::isMadeAndVisible (r.cancelButton));
    EXPECT_EQ (r.background.state, LibraryItemStatus::idle);
    EXPECT_EQ (r.background.currentColour, LibraryItemStatus::getBackgroundColour (LibraryItemStatus::idle));
}

// Across these cases, the question is skipped when the product is installed, the preference is
// set, or "isFreeware" is false; a missing key, 1, or a text value all lead to the question.
TEST_F (LibraryItemActions, TheFreewareQuestionComesOnlyBeforeAFirstInstallationOfAFreeProduct)
{
    store.setReply (downloadPath, stalledDownload());

    struct Case
    {
        const char* name;
        const char* installed;
        const char* freeware; // the record's "isFreeware", as JSON ("" for none)
        bool hidden;
        // The scripted box's result: 1 is the first button, 2 the second, 0 Cancel, and
        // Dialogs::dismissed a box closed without a choice.
        int answer;
        bool asked, downloads, hideAfter;
    };

    const Case cases[] {
        { "installed free product", "true", "true", false, 0, false, true, false },
        { "question turned off", "false", "true", true, 0, false, true, true },
        { "paid product", "false", "false", false, 0, false, true, false },
        { "free, I agree", "false", "true", false, 1, true, true, false },
        { "free, don't show again", "false", "1", false, 2, true, true, true },
        { "free, cancelled", "false", "true", false, 0, true, false, false },
        { "free, closed without an answer", "false", "true", false, Dialogs::dismissed, true, false, false },
        { "no freeware key, cancelled", "false", "", false, 0, true, false, false },
        { "freeware as text, agreed", "false", "\"no\"", false, 1, true, true, false },
    };

    for (const auto& c : cases)
    {
        dialogs.asked.clear();

        // An answer is scripted only when a box is expected.
        if (c.asked)
            dialogs.answer ({ c.answer });

        // Setting the empty string leaves the question turned on.
        PreferenceStore::getInstance()->setPreference ("hideFreewareEula", c.hidden ? "true" : "");

        juce::String json = R"({"title":"Lumen","productCode":"BMLUM","hasLicense":false,"versionHistory":["1.1.0"],
                                "hasAnyInstallation":)";
        // When freeware is "", the "isFreeware" key is left out of the record entirely.
        json << c.installed
             << (juce::String (c.freeware).isEmpty() ? "" : ",\"isFreeware\":" + juce::String (c.freeware)) << "}";

        auto& r = makeRow (json);
        // Index 0 is the single version, "1.1.0", which is what a download must request.
        r.confirmFreewareEula (0);

        ASSERT_EQ (dialogs.asked.size(), c.asked ? 1u : 0u) << c.name;

        if (c.asked)
        {
            const auto& box = dialogs.asked[0];
            EXPECT_EQ (box.kind, "yesNoCancel");
            EXPECT_EQ (box.icon, Dialogs::Icon::info);
            EXPECT_EQ (box.title, "Please confirm the freeware End User License Agreement (EULA)");
            EXPECT_EQ (box.buttons, juce::StringArray ({ "I agree", "Agreed, but don't show this again", "Cancel" }));
            EXPECT_EQ (box.message, LibraryItemActionRules::getFreewareLicenceNotice());
            EXPECT_EQ (box.associated, static_cast<juce::Component*> (&r)) << "the question belongs to its row";
        }

        EXPECT_EQ (r.busy, c.downloads) << c.name;
        EXPECT_EQ (requestedVersion(), c.downloads ? "1.1.0" : "") << c.name;
        // Answer 2 turns the question off; an already set preference stays set.
        EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("hideFreewareEula") == "true", c.hideAfter) << c.name;

        // Each case's transfer, stalled by the store, is cancelled so the next row starts from
        // rest.
        r.cancelDownload();
        EXPECT_FALSE (r.busy);
    }
}

TEST_F (LibraryItemActions, EveryActionMenuResultReachesItsAction)
{
    store.setReply (downloadPath, stalledDownload());

    juce::StringArray versions;

    // Builds 1000 versions, newest first, from "1.999" down to "1.0".
    for (int i = 1000; --i >= 0;)
        versions.add ("\"1." + juce::String (i) + "\"");

    // Counts changelog requests from the page; the other callbacks are ignored.
    struct Probe : LibraryPage::Listener
    {
        void rescanRequested() override {}
        void showProductEula (const juce::String&) override {}
        void showProductChangelog (const juce::var&) override { ++changelogs; }
        int changelogs = 0;
    };

    Probe probe;
    LibraryPage page;
    page.addListener (&probe);

    // The cart entry (3) is the library page's toggle, tested with the page.
    const std::pair<int, const char*> cases[] {
        { 0, "" },
        { 2, "download 1.999" },
        { 4, "changelog" },
        { 5, "download 1.998" },
        { 6, "download 1.997" },
        { 999, "download 1.4" },
        { 1000, "ask Uninstall Confirmation" },
        { 1001, "" },
        { 1002, "ask Plugin Preferences Cleanup Confirmation" },
        { 10000, "" },
        { 123456, "" },
    };

    for (auto& [result, expected] : cases)
    {
        dialogs.asked.clear();
        probe.changelogs = 0;

        auto& r =
            makeRow (R"({"title":"Tidewell","productCode":"BMTDW","productId":"12","hasLicense":true,"isFreeware":false,
                               "hasAnyInstallation":true,"versionHistory":[)"
                     + versions.joinIntoString (",") + "]}");
        // Without a page, the changelog result would have no listener to reach.
        r.page = &page;

        // The flag is set beforehand to show that the callback clears it for every result,
        // including those that do nothing.
        popupMenuOpen = true;
        LibraryItem::actionMenuCallback (result, &r);
        EXPECT_FALSE (popupMenuOpen) << result;

        juce::StringArray effects;

        // A busy row means a download began; the version it requested names which one.
        if (r.busy)
            effects.add ("download " + requestedVersion());

        if (probe.changelogs == 1)
            effects.add ("changelog");

        for (auto& box : dialogs.asked)
            effects.add ("ask " + box.title);

        EXPECT_EQ (effects.joinIntoString (", "), expected) << result;
        // Stops the stalled transfer before the next row replaces this one.
        r.cancelDownload();
    }
}

TEST_F (LibraryItemActions, ARowDeletedWhileItsQuestionIsOpenIsNotTouchedAfterwards)
{
    store.setReply (downloadPath, stalledDownload());

    // A bundle to uninstall and a settings file to delete, both of which must stay.
    const auto bundle = machine.folderOf (PluginFormatTable::vst3).getChildFile ("Lumen.vst3");
    // A bundle and a settings file that uninstalling and cleaning up would remove, so any action
    // run after the row is gone would show.
    qvxtest::makeBundle (bundle, "1.0.0");
    const auto settings = juce::File (getMakerFolder()).getChildFile ("Lumen.conf");
    qvxtest::writeTextFile (settings, "{}");

    // Both files are linked into the record; being freeware with no installation, the row asks the
    // freeware question on confirmFreewareEula.
    const juce::String record =
        R"({"title":"Lumen","productCode":"BMLUM","hasLicense":false,"isFreeware":true,"versionHistory":["1.1.0"],
            "hasAnyInstallation":false,"installed_vst3":")"
        + bundle.getFullPathName() + R"(","pluginConfigurationFile":")" + settings.getFullPathName() + "\"}";

    struct Case
    {
        const char* name;
        std::function<void (LibraryItem&)> act;
        int answer;
    };

    const Case cases[] {
        { "freeware, agreed", [] (LibraryItem& r) { r.confirmFreewareEula (0); }, 1 },
        { "freeware, don't show again", [] (LibraryItem& r) { r.confirmFreewareEula (0); }, 2 },
        { "uninstall", [] (LibraryItem& r) { LibraryItem::actionMenuCallback (LibraryItem::uninstallId, &r); }, 1 },
        { "clean-up", [] (LibraryItem& r) { LibraryItem::actionMenuCallback (LibraryItem::cleanupId, &r); }, 1 },
    };

    for (const auto& c : cases)
    {
        dialogs.asked.clear();
        dialogs.answer ({ c.answer });
        // Destroys the row while its box is being asked, before the scripted answer is acted on.
        dialogs.onAsk = [this] (const qvxtest::ScriptedDialogs::Asked&) { row = nullptr; };

        c.act (makeRow (record));

        EXPECT_TRUE (row == nullptr) << c.name;
        EXPECT_EQ (dialogs.asked.size(), 1u) << c.name;
        // Nothing the answer would have done happened: the question stays on, and both files
        // remain.
        EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("hideFreewareEula"), "") << c.name;
        EXPECT_TRUE (bundle.isDirectory()) << c.name;
        EXPECT_TRUE (settings.existsAsFile()) << c.name;
    }

    dialogs.onAsk = nullptr;
    // Messages posted before the deletion are delivered, and still no download was requested.
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (downloads().empty());
}
