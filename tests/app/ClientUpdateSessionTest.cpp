#include "DemoStore.h"
#include "HostileContent.h"
#include "HostileZips.h"
#include "platform/InstallerPlatform.h"
#include "platform/SystemInfo.h"
#include "settings/DataFolders.h"
#include "store/AccountRecord.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"
#include "store/StoredLogin.h"
#include "support/StoreSessionFixture.h"
#include "support/UnusualFiles.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
using qvxfixture::Reply;

class ClientUpdateSessionGui : public qvxtest::StoreSessionFixture
{
};
} // namespace

//==============================================================================
TEST_F (ClientUpdateSessionGui, UpdateDownloadsIntoItsVersionFolderAndIsOfferedWhenComplete)
{
    // A package of some 300 kB that stops half-way until released.
    const auto bytes = updatePackageBytes ("1.0.4", 300000);
    const auto size = (juce::int64) bytes.size();
    auto package = Reply::bytes (bytes);
    package.stallAfterBytes = size / 2;
    store.setReply ("/files/update.zip", package);
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));

    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (m.clientUpdateAvailable);
    EXPECT_TRUE (m.aboutPage.updateAvailable);

    // While it downloads the version button shows how far it is.
    const auto progress = [&m, size] {
        return SessionRules::makeVersionButtonText (true, m.clientUpdateTransfer.getBytesDownloaded(), size);
    };
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.clientUpdateTransfer.getBytesDownloaded() > 0; }));
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return m.versionButton.getButtonText() == progress(); }))
        << m.versionButton.getButtonText();
    EXPECT_TRUE (m.versionButton.getButtonText().matchesWildcard ("Downloading QVX Stackard update: *.? %", false))
        << m.versionButton.getButtonText();
    const auto target = updateFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");
    EXPECT_FALSE (target.exists());

    // A catalog answer meanwhile offers nothing (only a part is there) and starts no second download.
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u);

    store.releaseStalls();
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    EXPECT_EQ (target.getSize(), size);
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.versionButton.getButtonText() == "Version 1.0.3"; }));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! m.clientUpdateCheck.isChecking (target); }));
    EXPECT_TRUE (target.existsAsFile()) << "read through and found whole";

    // The next answer offers it; "No" is the last word for this run.
    dialogs.answer ({ 2 });
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 3));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_EQ (dialogs.asked.size(), 1u);
    expectQuestion (
        dialogs.asked[0], "yesNoCancel", Dialogs::Icon::warning, "QVX Stackard update",
        "QVX Stackard version 1.0.4 is ready for installation. Do you want to run the installer (recommended)?",
        juce::StringArray ("Yes", "No", "Don't show this again"));
    EXPECT_TRUE (m.updateOfferAnswered);

    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 4));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u);
    EXPECT_EQ (quits, 0);
}

TEST_F (ClientUpdateSessionGui, AnUpdateDownloadThatFailsSaysSoOnceAndIsNotFetchedAgainInTheRun)
{
    // A package of some 60 kB, under a floor of 1000 bytes a second for a second: one that stalls
    // half-way, one that drips a byte every half second after its first kilobyte, one cut short,
    // and none at all.
    const auto bytes = updatePackageBytes ("1.0.4", 60000);
    const auto half = (juce::int64) bytes.size() / 2;
    auto stalls = Reply::bytes (bytes);
    stalls.stallAfterBytes = half;
    auto drips = Reply::bytes (bytes);
    drips.dripAfterBytes = 1024;
    drips.dripIntervalMs = 500;
    auto cut = Reply::bytes (bytes);
    cut.cutAfterBytes = half;

    const struct
    {
        const char* what;
        Reply reply;
    } cases[] = { { "stalls", stalls }, { "drips", drips }, { "cut short", cut }, { "404", Reply::notFound() } };

    const auto versionFolder = updateFolder().getChildFile ("1.0.4");
    const auto startWithQuickFloor = [this] {
        auto& m = start();
        AsyncUrl::Limits quick;
        quick.floorBytesPerSecond = 1000;
        quick.floorSeconds = 1;
        m.clientUpdateTransfer.setLimits (quick);
        return &m;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.setReply ("/api/library.php", Reply::json (catalog()));
        store.setReply ("/files/update.zip", c.reply);
        store.clearRequests();
        dialogs.asked.clear();
        auto& m = *startWithQuickFloor();
        ASSERT_TRUE (waitForIdle (m));

        store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
        m.refreshLibrary();
        ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! dialogs.asked.empty(); }, 20000));
        ASSERT_EQ (dialogs.asked.size(), 1u);
        expectQuestion (dialogs.asked[0], "message", Dialogs::Icon::warning, "QVX Stackard update",
                        "The download of QVX Stackard version 1.0.4 failed: Network Error, failed to download "
                        "file.\n\nIt is tried again the next time QVX Stackard starts.",
                        juce::StringArray (""));

        EXPECT_TRUE (versionFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
        EXPECT_TRUE (qvxtest::pumpUntil ([&m] { return m.versionButton.getButtonText() == "Version 1.0.3"; }))
            << m.versionButton.getButtonText();
        store.releaseStalls();

        // Later answers fetch nothing more and say nothing more in this run.
        for (size_t answer = 3; answer <= 4; ++answer)
        {
            m.refreshLibrary();
            ASSERT_TRUE (waitForRequests ("/api/library.php", answer));
            ASSERT_TRUE (waitForIdle (m));
            ASSERT_TRUE (waitForTimerTick (m));
            EXPECT_FALSE (m.clientUpdateTransfer.isThreadRunning());
        }

        EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u);
        EXPECT_EQ (dialogs.asked.size(), 1u);
        main = nullptr;
    }

    // A newer version is tried afresh, and its failure is not told again in the same run.
    auto& m = *startWithQuickFloor();
    store.clearRequests();
    dialogs.asked.clear();
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! dialogs.asked.empty(); }, 20000));

    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.5")));
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 2));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    ASSERT_TRUE (waitForTimerTick (m)); // the failure has been delivered
    EXPECT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (quits, 0);
}

TEST_F (ClientUpdateSessionGui, AFailedDownloadIsToldToNoOneWhoMutedUpdatesButAlwaysWhenTheUserAskedForIt)
{
    store.setReply ("/files/update.zip", Reply::notFound());
    preferences().setPreference ("muteClientUpdateNotifications", "true");
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));

    // In the background: fetched once, told to nobody.
    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_TRUE (dialogs.asked.empty());

    // Required: each OK fetches it, and each failure answers that OK, muted or not.
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.4", "1.0.4")));

    for (size_t attempt = 2; attempt <= 3; ++attempt)
    {
        SCOPED_TRACE (attempt);
        dialogs.asked.clear();
        dialogs.answer ({ 1 });
        m.refreshLibrary();
        ASSERT_TRUE (waitForRequests ("/files/update.zip", attempt));
        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return dialogs.asked.size() == 2; }));
        EXPECT_EQ (dialogs.asked[0].title, "API minimum version error");
        expectQuestion (dialogs.asked[1], "message", Dialogs::Icon::warning, "QVX Stackard update",
                        "The download of QVX Stackard version 1.0.4 failed: Network Error, failed to download "
                        "file.\n\nIt can be started again the next time the catalog is fetched.",
                        juce::StringArray (""));
    }

    EXPECT_EQ (quits, 0);
}

TEST_F (ClientUpdateSessionGui, ADownloadThatIsNoPackageIsDiscardedAndNeverOffered)
{
    const auto bytes = updatePackageBytes ("1.0.4");

    // Complete as far as the transfer knows: every announced byte arrived.
    auto empty = Reply::bytes ({});
    auto cutToItsLength = Reply::bytes (bytes);
    cutToItsLength.declaredLength = (juce::int64) bytes.size() / 2;

    // The hostile store's: 4 KB of the package inverted, its sizes right (the check after the
    // download tells); the directory at offset 0 with filler after the entries (a megabyte here
    // for the store's gigabyte).
    qvxfixture::LoggedRequest request;
    request.path = qvxfixture::HostileStore::clientUpdatePath;
    std::atomic<int> numZipInstallers { 0 };
    auto damaged = Reply::notFound(), spread = Reply::notFound();
    qvxfixture::HostileStore::alterForDamagedZips (request, damaged, numZipInstallers);
    qvxfixture::HostileStore::alterForZipDirectory (request, spread);
    spread.gapBytes = 1 << 20;

    const struct
    {
        const char* what;
        Reply reply;
    } cases[] = { { "Content-Length 0", empty },
                  { "cut to its Content-Length", cutToItsLength },
                  { "damaged bytes", damaged },
                  { "its directory at offset 0", spread } };

    const auto target = updateFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.clearRequests();
        store.setReply ("/files/update.zip", c.reply);

        auto& m = start();
        ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
        ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
        ASSERT_TRUE (waitForTimerTick (m)); // the download's result has been delivered
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! m.clientUpdateCheck.isChecking (target); }));
        EXPECT_FALSE (target.getParentDirectory().exists());

        // The next answer offers nothing, and does not fetch the same version again in this run.
        m.refreshLibrary();
        ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
        ASSERT_TRUE (waitForIdle (m));
        ASSERT_TRUE (waitForTimerTick (m));
        EXPECT_TRUE (dialogs.asked.empty());
        EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u);
        main = nullptr;
    }

    // A broken package that an earlier version kept is not offered either, and goes.
    store.clearRequests();
    store.setReply ("/files/update.zip", Reply::notFound());
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (target.replaceWithData (bytes.data(), bytes.size() / 2));

    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_FALSE (target.exists());

    // Nothing was offered; the download that the store then refuses is told, as any failed one.
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    ASSERT_TRUE (waitForTimerTick (m));
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].kind, "message");
    EXPECT_TRUE (dialogs.asked[0].message.startsWith ("The download of QVX Stackard version 1.0.4 failed"));
}

namespace
{
/** Answers JUCE's real alert boxes as a user does, the modal one first, from inside their modal
    loops: a box whose title and message (its accessible description) hold a key of the script gets
    a click on that button. Meanwhile it notes which boxes show together, each time that changes. */
class AlertBoxUser : private juce::Timer
{
public:
    explicit AlertBoxUser (std::map<juce::String, juce::String> buttonForText)
        : script (std::move (buttonForText))
    {
        startTimer (10);
    }

    /** The descriptions of the boxes that showed at once, for each change. */
    std::vector<juce::StringArray> shown;

private:
    void timerCallback() override
    {
        juce::StringArray showing;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
                box != nullptr && box->isShowing())
                showing.add (box->getDescription());

        if (shown.empty() || shown.back() != showing)
            shown.push_back (showing);

        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (box == nullptr || box == answered)
            return;

        answered = box;

        for (auto& [part, text] : script)
            if (box->getDescription().contains (part))
                for (auto* child : box->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child);
                        button != nullptr && button->getButtonText() == text)
                    {
                        button->triggerClick();
                        return;
                    }

        // A box the script does not know is closed, so the test goes on (and fails).
        box->exitModalState (0);
    }

    std::map<juce::String, juce::String> script;
    juce::Component::SafePointer<juce::AlertWindow> answered;
};

/** bytes with the start of the package's compressed data zeroed (it follows the 46-byte local
    header of the archive's only entry): the zip's directory stays whole, the package unreadable. */
std::string damagePackage (std::string bytes)
{
    std::fill (bytes.begin() + 46, bytes.begin() + 100, '\0');
    return bytes;
}
} // namespace

TEST_F (ClientUpdateSessionGui, ADiscardedVersionIsNotFetchedAgainInTheRunButANewOneIs)
{
    // The store serves another program's package under the update's name.
    const auto content = machine.scratch.getFolder().getChildFile ("other program");
    const auto payload = machine.scratch.getFolder().getChildFile ("other payload");
    qvxtest::writeTextFile (payload.getChildFile ("Payload/opt/Other Program/version.txt"), "2.0");
    qvxtest::writeZip (content.getChildFile ("Other Program.pkg"), payload);
    const auto otherPackage = machine.scratch.getFolder().getChildFile ("other.zip");
    qvxtest::writeZip (otherPackage, content);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (otherPackage.loadFileAsData (bytes));
    store.setReply ("/files/update.zip",
                    Reply::bytes (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize())));
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));

    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (updateFolder().getChildFile ("1.0.4").exists()) << "discarded";

    // Later answers naming the same version fetch nothing more in this run.
    for (int answer = 2; answer <= 3; ++answer)
    {
        m.refreshLibrary();
        ASSERT_TRUE (waitForRequests ("/api/library.php", (size_t) answer));
        ASSERT_TRUE (waitForIdle (m));
        ASSERT_TRUE (waitForTimerTick (m));
        EXPECT_FALSE (m.clientUpdateTransfer.isThreadRunning());
        EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u);
    }

    EXPECT_TRUE (dialogs.asked.empty());

    // A new version is tried afresh.
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.5")));
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 2));
}

TEST_F (ClientUpdateSessionGui, TheUpdateFetchedIsTheOneTheAnswerWithoutProductsNames)
{
    // The catalog in hand names an older client and another address; an answer that only tells the
    // store's state keeps that catalog, and its update is fetched from its own keys.
    const auto stateOnly = [this] (const juce::String& minVersion) {
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("apiStatus", "active");
        answer->setProperty ("apiVersion", "2.3.0");
        answer->setProperty ("minClientVersion", minVersion);
        answer->setProperty ("latestClientVersion", "1.1.0");
        answer->setProperty ("clientDownload", store.getAddress ("/files/update.zip"));
        return juce::var (answer);
    };

    const struct
    {
        const char* what;
        const char* minVersion;
    } cases[] = { { "in the background", "1.0.0" }, { "after OK on the required update's question", "1.1.0" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.clearRequests();
        dialogs.asked.clear();
        store.setReply ("/files/old.zip", Reply::bytes (updatePackageBytes ("1.0.3")));
        store.setReply ("/files/update.zip", Reply::bytes (updatePackageBytes ("1.1.0")));
        store.setReply ("/api/library.php",
                        Reply::json (activeCatalog ("1.0.0", "1.0.3", store.getAddress ("/files/old.zip"))));

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        dialogs.answer ({ 1 });
        store.setReply ("/api/library.php", Reply::json (stateOnly (c.minVersion)));
        m.refreshLibrary();
        ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
        ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
        ASSERT_TRUE (waitForIdle (m));
        EXPECT_EQ (dialogs.asked.size(), juce::String (c.minVersion) == "1.1.0" ? 1u : 0u);
        EXPECT_TRUE (updateFolder().getChildFile ("1.1.0/QVX Stackard Mac.zip").existsAsFile());
        EXPECT_TRUE (requestsTo ("/files/old.zip").empty());
        EXPECT_FALSE (updateFolder().getChildFile ("1.0.3").exists());
        EXPECT_EQ (m.libraryData["latestClientVersion"].toString(), "1.0.3") << "the catalog in hand stays";

        main = nullptr;
        updateFolder().deleteRecursively();
        preferences().setPreference ("onlineMode", "true");
    }
}

TEST_F (ClientUpdateSessionGui, AnUpdateThatClaimsMoreThanAnUpdateMayHoldIsDiscardedAtOnceAndNeverUnpacked)
{
    store.setReply ("/files/update.zip", Reply::bytes (qvxfixture::HostileStore::getUpdateBomb()));
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
    const auto target = updateFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");

    // Its zip's directory tells: nothing is read through, nothing is offered.
    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (target.getParentDirectory().exists());
    EXPECT_FALSE (m.clientUpdateCheck.isChecking (target));

    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u) << "not fetched again in this run";
}

TEST_F (ClientUpdateSessionGui, ADownloadIsReadThroughOnceOnAThreadAndAStartReadsOnlyTheZipsDirectory)
{
    const auto bytes = updatePackageBytes ("1.0.4");
    store.setReply ("/files/update.zip", Reply::bytes (bytes));
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
    const auto target = updateFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");

    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (
        qvxtest::pumpUntil ([&] { return target.existsAsFile() && ! m.clientUpdateCheck.isChecking (target); }));

    // A finished download whose package's bytes are damaged: the window does not wait for the read.
    // The package stays, unoffered, until the check's verdict, then goes (and is not fetched again
    // here).
    store.setReply ("/files/update.zip", Reply::notFound());
    ASSERT_TRUE (target.replaceWithData (damagePackage (bytes).data(), bytes.size()));
    m.downloadFinished (&m.clientUpdateTransfer);
    EXPECT_TRUE (m.clientUpdateCheck.isChecking (target));
    EXPECT_TRUE (target.existsAsFile());

    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (dialogs.asked.empty());
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! m.clientUpdateCheck.isChecking (target); }));
    EXPECT_FALSE (target.exists());
    main = nullptr;

    // A start does not read a cached package through: the same damage behind a whole directory is
    // offered (and its installation would report it).
    store.clearRequests();
    store.setReply ("/files/update.zip", Reply::notFound());
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (target.replaceWithData (damagePackage (bytes).data(), bytes.size()));
    dialogs.answer ({ 2 });

    auto& restarted = start();
    ASSERT_TRUE (waitForIdle (restarted));
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].kind, "yesNoCancel");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_FALSE (restarted.clientUpdateCheck.isChecking (target));
}

TEST_F (ClientUpdateSessionGui, AnswersToTheOfferOfACachedUpdate)
{
    struct Case
    {
        const char* what;
        bool installable;
        int answer;
        int quits;
        bool installed, muted, answered;
    };

    // A box that closed without a button (the window was closed under it) is no answer.
    const Case cases[] = {
        { "Yes", true, 1, 1, true, false, false },
        { "Yes, but the installation fails", false, 1, 0, false, false, true },
        { "No", true, 2, 0, false, false, true },
        { "Don't show this again", true, 0, 0, false, true, true },
        { "closed without an answer", true, Dialogs::dismissed, 0, false, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.clearRequests();
        quits = 0;
        dialogs.asked.clear();
        installedVersionFile().deleteFile();
        preferences().setPreference ("muteClientUpdateNotifications", "");
        cacheUpdate ("1.0.4", c.installable);
        store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
        dialogs.answer ({ c.answer });

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        ASSERT_GE (dialogs.asked.size(), 1u);
        EXPECT_EQ (dialogs.asked[0].kind, "yesNoCancel");
        EXPECT_EQ (quits, c.quits);
        EXPECT_EQ (installedVersionFile().existsAsFile(), c.installed);
        EXPECT_EQ (preferences().getPreference ("muteClientUpdateNotifications"), c.muted ? "true" : "");
        EXPECT_EQ (m.updateOfferAnswered, c.answered);
        EXPECT_TRUE (requestsTo ("/files/update.zip").empty()) << "a cached package is not fetched again";

        if (c.quits == 0)
        {
            // No second offer in this run once answered; asked again when not.
            const auto asked = dialogs.asked.size();
            m.refreshLibrary();
            ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
            ASSERT_TRUE (waitForIdle (m));
            EXPECT_EQ (dialogs.asked.size(), asked + (c.answered ? 0 : 1));
        }

        main = nullptr;
        updateFolder().deleteRecursively();
    }

    // Muted, an optional update is not offered in a later run either.
    preferences().setPreference ("muteClientUpdateNotifications", "true");
    cacheUpdate ("1.0.4");
    dialogs.asked.clear();
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (dialogs.asked.empty());
}

TEST_F (ClientUpdateSessionGui, TheWindowsThreadNeverUnpacksTheUpdateOnlyRunsItsInstaller)
{
    // A package of 8 MB (random bytes in its payload): whatever thread takes it out of the archive
    // reads it all. The window's thread reads the zip's directory, and waits for the installer.
    const auto archive = cacheUpdate ("1.0.4", true, 8 << 20);
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
    dialogs.answer ({ 1 });
    const auto readBefore = qvxtest::bytesReadByThisThread();

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (installedVersionFile().existsAsFile());
    EXPECT_LT (qvxtest::bytesReadByThisThread() - readBefore, archive.getSize() / 4);
}

TEST_F (ClientUpdateSessionGui, RequiredUpdateInTheCacheEndsTheRunWhateverTheAnswer)
{
    for (auto ok : { true, false })
    {
        SCOPED_TRACE (ok ? "Ok" : "Cancel and quit application");
        quits = 0;
        dialogs.asked.clear();
        installedVersionFile().deleteFile();
        cacheUpdate ("1.1.0");
        preferences().setPreference ("muteClientUpdateNotifications", "true"); // does not silence a required one
        store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.1.0", "1.1.0")));
        dialogs.answer ({ ok ? 1 : 0 });

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        ASSERT_EQ (dialogs.asked.size(), 1u);
        expectQuestion (
            dialogs.asked[0], "okCancel", Dialogs::Icon::warning, "QVX Stackard update",
            "This version of QVX Stackard is no more compatible. Press 'Ok' to install the latest version 1.1.0",
            juce::StringArray ("Ok", "Cancel and quit application"));
        EXPECT_EQ (quits, 1);
        EXPECT_EQ (installedVersionFile().existsAsFile(), ok);
        EXPECT_TRUE (cacheFile().existsAsFile()) << "the answer is still cached before the program ends";
        main = nullptr;
    }
}

TEST_F (ClientUpdateSessionGui, RequiredUpdateInTheCacheThatFailsToInstallIsDiscardedAndNotInsistedOnAgain)
{
    // The password prompt is refused: the installer's message, then the cached package goes and
    // the update counts as not cached (download it again, or work offline).
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);

    for (auto downloadAgain : { true, false })
    {
        SCOPED_TRACE (downloadAgain ? "download again" : "offline");
        quits = 0;
        dialogs.asked.clear();
        store.clearRequests();
        // The store's package differs from the cached one by its filler, so the fresh download shows.
        const auto fresh = updatePackageBytes ("1.1.0", 7);
        const auto archive = cacheUpdate ("1.1.0");
        store.setReply ("/files/update.zip", Reply::bytes (fresh));
        store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.1.0", "1.1.0")));
        dialogs.answer ({ 1, downloadAgain ? 1 : 0 });

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        ASSERT_EQ (dialogs.asked.size(), 3u);
        EXPECT_EQ (dialogs.asked[0].title, "QVX Stackard update");
        expectQuestion (dialogs.asked[1], "message", Dialogs::Icon::warning, "QVX Stackard update",
                        "Failed to run installer: User canceled.", juce::StringArray (""));
        EXPECT_EQ (dialogs.asked[2].title, "API minimum version error");
        EXPECT_EQ (quits, 0);
        EXPECT_FALSE (installedVersionFile().exists());

        if (downloadAgain)
        {
            ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
            ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
            juce::MemoryBlock downloaded;
            archive.loadFileAsData (downloaded);
            EXPECT_EQ (downloaded, juce::MemoryBlock (fresh.data(), fresh.size())) << "the fresh download";
            EXPECT_EQ (preferences().getPreference ("onlineMode"), "true");
        }
        else
        {
            EXPECT_FALSE (archive.exists());
            EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
            EXPECT_FALSE (m.onlineModeToggle.isEnabled());
            EXPECT_TRUE (requestsTo ("/files/update.zip").empty());
        }

        main = nullptr;
        updateFolder().deleteRecursively();
        preferences().setPreference ("onlineMode", "true");
    }
}

TEST_F (ClientUpdateSessionGui, AFailedRequiredInstallationShowsItsFailureThenTheQuestionEachAlone)
{
    // The real boxes: the installation fails (the password prompt is refused), its warning shows,
    // and only once it was closed does the question follow, where a click answers it.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    cacheUpdate ("1.1.0");
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.1.0", "1.1.0")));

    const juce::String required ("This version of QVX Stackard is no more compatible.");
    const juce::String failure ("Failed to run installer: User canceled.");
    const juce::String question ("This client version is outdated");
    AlertWindowDialogs alertWindows;
    Dialogs::setInstance (&alertWindows);
    AlertBoxUser user ({ { required, "Ok" }, { failure, "OK" }, { question, "Cancel" } });

    auto& m = start();
    const auto offline = qvxtest::pumpUntil ([&m] { return ! m.onlineModeToggle.isEnabled(); }, 20000);
    Dialogs::setInstance (&dialogs);
    ASSERT_TRUE (offline);
    ASSERT_TRUE (waitForIdle (m));

    juce::StringArray order;

    for (auto& boxes : user.shown)
    {
        EXPECT_LE (boxes.size(), 1) << boxes.joinIntoString (" | ");

        for (auto& box : boxes)
            if (! order.contains (box))
                order.add (box);
    }

    ASSERT_EQ (order.size(), 3) << order.joinIntoString (" | ");
    EXPECT_TRUE (order[0].contains (required));
    EXPECT_TRUE (order[1].contains (failure));
    EXPECT_TRUE (order[2].contains (question));
    EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
    EXPECT_EQ (quits, 0);
}

TEST_F (ClientUpdateSessionGui, RequiredUpdateNotYetCachedIsDownloadedOrTheProgramGoesOffline)
{
    for (auto ok : { true, false })
    {
        SCOPED_TRACE (ok ? "OK" : "Cancel");
        store.clearRequests();
        store.setReply ("/files/update.zip", Reply::bytes (updatePackageBytes ("1.1.0")));
        store.setReply ("/api/library.php", Reply::json (catalog()));
        auto& m = startSignedIn();
        ASSERT_TRUE (m.onlineModeToggle.isEnabled());

        dialogs.asked.clear();
        dialogs.answer ({ ok ? 1 : 0 });
        store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.1.0", "1.1.0")));
        m.refreshLibrary();
        ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
        ASSERT_TRUE (waitForIdle (m));

        ASSERT_EQ (dialogs.asked.size(), 1u);
        expectQuestion (dialogs.asked[0], "okCancel", Dialogs::Icon::none, "API minimum version error",
                        "This client version is outdated and no more compatible with the latest API. Press Ok to "
                        "download the latest version of QVX Stackard.",
                        juce::StringArray ("", ""));
        EXPECT_EQ (quits, 0);

        if (ok)
        {
            ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
            ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
            EXPECT_TRUE (updateFolder().getChildFile ("1.1.0/QVX Stackard Mac.zip").existsAsFile());
            EXPECT_EQ (preferences().getPreference ("onlineMode"), "true");
            EXPECT_TRUE (m.onlineModeToggle.isEnabled());
        }
        else
        {
            // Offline with the toggle disabled; the account stays.
            EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
            EXPECT_FALSE (m.onlineModeToggle.isEnabled());
            EXPECT_NE (currentAccount, nullptr);
            EXPECT_TRUE (requestsTo ("/files/update.zip").empty());
        }

        main = nullptr;
        clearAccount();
        updateFolder().deleteRecursively();
        preferences().setPreference ("onlineMode", "true");
    }
}

TEST_F (ClientUpdateSessionGui, UpdateIsNotDownloadedOfflineNorFromAnAddressThatIsNeitherHttpsNorTheStore)
{
    // Switched offline while the catalog answer was on its way (the store holds it back).
    auto held = Reply::json (activeCatalog ("1.0.0", "1.0.4"));
    held.stallAfterBytes = 0;
    store.setReply ("/api/library.php", held);
    store.setReply ("/files/update.zip", Reply::bytes ("data"));

    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
    preferences().setPreference ("onlineMode", "false");
    store.releaseStalls();
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (m.clientUpdateAvailable);
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.clientUpdateTransfer.isThreadRunning());

    // Plain http away from the store: refused (here another loopback address, where the store also
    // listens on the same port, so a request would be seen).
    preferences().setPreference ("onlineMode", "true");
    const auto elsewhere = store.getOrigin().replace ("127.0.0.1", "localhost") + "/files/update.zip";
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4", elsewhere)));
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.clientUpdateTransfer.isThreadRunning());
    EXPECT_TRUE (requestsTo ("/files/update.zip").empty());
    EXPECT_FALSE (updateFolder().exists());

    // A version text that is no folder name is not downloaded either.
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4/../../../x")));
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 3));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.clientUpdateTransfer.isThreadRunning());
    EXPECT_TRUE (requestsTo ("/files/update.zip").empty());

    // From the store itself it is, and that is the only download the store saw.
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.4")));
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/files/update.zip", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.clientUpdateTransfer.isThreadRunning(); }));
    EXPECT_EQ (requestsTo ("/files/update.zip").size(), 1u);
}

TEST_F (ClientUpdateSessionGui, UpToDateClientAsksAndFetchesNothing)
{
    store.setReply ("/api/library.php", Reply::json (activeCatalog ("1.0.0", "1.0.3")));
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));

    EXPECT_FALSE (m.clientUpdateAvailable);
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_TRUE (requestsTo ("/files/update.zip").empty());
    EXPECT_EQ (m.versionButton.getButtonText(), "Version 1.0.3");
}
