#include "store/AccountRecord.h"
#include "support/ScanFixtures.h"
#include "support/StoreSessionFixture.h"

#include <gtest/gtest.h>

namespace
{
using qvxfixture::Reply;

/** What the main component does when its pages call it back: the plug-in folders confirmed, a
    rescan asked for, the licence and changelog pages. */
class PageCallbacksGui : public qvxtest::StoreSessionFixture
{
protected:
    qvxtest::ScanRecorder recorder;
};
} // namespace

TEST_F (PageCallbacksGui, FirstLaunchConfirmationLoadsTheRememberedLoginAndStartsTheSession)
{
    rememberLogin ("ann", "secret");

    // The login's answer is held until the state right after the click has been looked at.
    auto held = Reply::json (juce::JSON::parse (R"({"token": "tok-1"})"));
    held.stallAfterBytes = 0;
    store.setReply ("/api/login.php", held);

    auto& m = start (Launch::first);
    EXPECT_TRUE (m.loginPage.usernameEditor.isEmpty()) << "the remembered login waits for the confirmation";

    ASSERT_TRUE (qvxtest::click (m.pluginDirPage.confirmButton));

    // At once: recorded, the login loaded and sent, the page switched to dimmed under the progress.
    EXPECT_EQ (preferences().getPreference ("firstLaunchCompleted"), "true");
    EXPECT_FALSE (m.pluginDirPage.firstLaunch);
    EXPECT_EQ (m.loginPage.usernameEditor.getText(), "ann");
    EXPECT_EQ (m.getShownPage(), &m.initialPage);
    EXPECT_NEAR (m.initialPage.getAlpha(), 0.1f, 0.005f);
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Logging in...");

    // A stall holds only a request the store has seen: release it once the login has arrived.
    ASSERT_TRUE (waitForRequests ("/api/login.php", 1));
    store.releaseStalls();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    ASSERT_NE (currentAccount, nullptr);
    const auto logins = requestsTo ("/api/login.php");
    ASSERT_EQ (logins.size(), 1u);
    EXPECT_EQ (logins[0].field ("username"), "ann");
    EXPECT_EQ (store.getRequests()[0].path, "/api/login.php");

    // The next start goes straight to the session.
    main = nullptr;
    clearAccount();
    auto& next = start (Launch::first);
    EXPECT_EQ (next.currentPage, PageIndex::initialPage);
    EXPECT_FALSE (next.pluginDirPage.firstLaunch);
}

TEST_F (PageCallbacksGui, LaterChangesRescanTheCatalogInHandOnceWithoutAskingTheStore)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    m.installationAnalyzer.addListener (&recorder);
    const auto requestsBefore = store.getNumRequests();

    struct Row
    {
        const char* name;
        std::function<void()> act;
        int scans;
    };

    auto leaveFolderPage = [&m] (bool changed) {
        MainComponent::menuItemChosen (MainMenuId::pluginDirectories, &m);
        ASSERT_EQ (m.currentPage, PageIndex::pluginDirPage);
        m.pluginDirPage.settingsChanged = changed;
        ASSERT_TRUE (qvxtest::click (m.pluginDirPage.confirmButton));
        ASSERT_EQ (m.currentPage, PageIndex::libraryPage);
    };

    const Row rows[] { { "folder page left unchanged", [&] { leaveFolderPage (false); }, 0 },
                       { "folder page left after a change", [&] { leaveFolderPage (true); }, 1 },
                       { "library page asks", [&] { m.rescanRequested(); }, 1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        recorder.starts = recorder.completions = 0;
        m.libraryData.getDynamicObject()->setProperty ("catalog", row.name);

        // The page shown is dimmed while the scan runs.
        float alphaDuringScan = -1.0f;
        recorder.onStatus = [&] (InstallationAnalyzer&, const juce::String&) {
            alphaDuringScan = m.libraryPage.getAlpha();
        };

        row.act();

        if (row.scans > 0)
        {
            ASSERT_TRUE (qvxtest::pumpUntil ([&] { return recorder.completions > 0; }));
            EXPECT_NEAR (alphaDuringScan, 0.1f, 0.005f);
        }

        ASSERT_TRUE (waitForIdle (m));
        ASSERT_TRUE (waitForTimerTick (m));
        EXPECT_EQ (recorder.starts, row.scans);
        EXPECT_EQ (recorder.completions, row.scans);
        EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);
        EXPECT_EQ (m.libraryData["catalog"].toString(), row.name) << "the catalog in hand, not a new one";
        EXPECT_EQ (store.getNumRequests(), requestsBefore);
    }

    recorder.onStatus = nullptr;
}

TEST_F (PageCallbacksGui, TextPagesShowWhatWasAskedForLast)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    const auto product = m.libraryData["software"][0];
    ASSERT_EQ (product["title"].toString(), "Tidewell");

    m.showProductEula ("Tidewell");
    EXPECT_EQ (m.currentPage, PageIndex::eulaPage);
    EXPECT_EQ (m.getShownPage(), &m.eulaPage);

    m.showProductChangelog (product);
    EXPECT_EQ (m.currentPage, PageIndex::changelogPage);
    EXPECT_EQ (m.changelogPage.titleLabel.getText(), "Tidewell - Changelog");

    // The program's own changelog replaces the product's, also when the catalog has none.
    m.libraryData.getDynamicObject()->removeProperty ("clientChangelog");
    m.showClientChangelog();
    EXPECT_EQ (m.currentPage, PageIndex::changelogPage);
    EXPECT_EQ (m.getShownPage(), &m.changelogPage);
    EXPECT_EQ (m.changelogPage.titleLabel.getText(), "QVX Stackard - Changelog");
}
