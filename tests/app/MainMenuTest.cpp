/*
 * Tests the main component's popup menu: the order, ids and icons of its items, what choosing each
 * id does, how the rescan item behaves online, offline and while a scan is already running, and
 * how the menu button opens the menu and clears the popupMenuOpen flag on every way out. The
 * fixture starts a main component against the harness's store, records the addresses the desktop
 * is asked to open, and counts scans through a listener that is added only once the component is
 * idle. Each test drives MainComponent::menuItemChosen directly or through the real menu window,
 * then pumps messages until the store, scanner and timer have settled before it checks.
 */
#include "library/MenuState.h"
#include "store/AccountRecord.h"
#include "support/MenuDescription.h"
#include "support/MessageQueue.h"
#include "support/RecordingDesktop.h"
#include "support/ScanFixtures.h"
#include "support/StoreSessionFixture.h"

#include <gtest/gtest.h>

namespace
{
/** The main component with its menu, against the harness's store; web pages are recorded, and the
    scans counted. */
class MainMenuGui : public qvxtest::StoreSessionFixture
{
protected:
    // Holds the addresses that were opened and those that were refused; the tests clear
    // openedAddresses before each row so a check sees only that row's address.
    qvxtest::RecordingDesktop desktop;
    // Counts scan starts and completions and can run a callback on each status text; it sees scans
    // only after it is added as a listener to installationAnalyzer.
    qvxtest::ScanRecorder recorder;
};
} // namespace

TEST_F (MainMenuGui, MenuHoldsTheTwoSubMenusThenThePagesWithTheirIconsAndIds)
{
    auto& m = start (Launch::first);

    // Every item enabled, none ticked, every icon white.
    const juce::StringArray expected { "0 Installations [f0ad]",
                                       "  8 Rescan [f021]",
                                       "  2 Audio plugin directories [f0ca]",
                                       "  9 Redeem download code [f0a3]",
                                       "0 Feedback and support [f05a]",
                                       "  11 QVX website [f02d]",
                                       "  12 Facebook page [f09a]",
                                       "  13 Twitter page [f099]",
                                       "  14 Youtube channel [f167]",
                                       "  ---",
                                       "  7 QVX knowledge base [f02d]",
                                       "  15 QVX Stackard manual [f02d]",
                                       "  5 Report a bug [f188]",
                                       "  6 Support request [f086]",
                                       "10 Application preferences [f085]",
                                       "3 About QVX Stackard [f059]" };

    // Icons are compared as the hex of their glyph code, so each expected line reads as id, text
    // and glyph in brackets. A sub-menu header shows id 0, its items are indented by two spaces,
    // and --- marks a separator.
    const auto hex = [] (juce::juce_wchar glyph) { return juce::String::toHexString ((int) glyph); };
    // Both arrays are joined with newlines, so a failure prints the whole menu on each side rather
    // than a single index.
    EXPECT_EQ (qvxtest::describeMenu (m.createMainMenu(), hex).joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (MainMenuGui, EachItemShowsItsPageOrOpensItsAddressAndEveryResultClearsTheMenuFlag)
{
    auto& m = start();
    // Waits for the start-up work to settle, so the request count and the listener's counters
    // start from a quiet state.
    ASSERT_TRUE (waitForIdle (m));
    m.installationAnalyzer.addListener (&recorder);
    const auto requestsBefore = store.getNumRequests();

    // One menu id, the page expected after choosing it from the library page, and the single
    // address expected to be opened, left empty when none is.
    struct Row
    {
        int id;
        int page; // the page shown afterwards
        juce::String address;
    };

    const auto library = PageIndex::libraryPage;
    // The download-code address is built from the store's origin, while the outside addresses are
    // fixed.
    const std::vector<Row> rows {
        { 2, PageIndex::pluginDirPage, {} },
        { 10, PageIndex::preferencesPage, {} },
        { 3, PageIndex::aboutPage, {} },
        { 9, library, store.getOrigin() + "/downloadcode/" },
        { 11, library, "https://www.brinmoor.example/" },
        { 12, library, "https://www.facebook.example/brinmoorlabs/" },
        { 13, library, "https://twitter.example/brinmoorlabs" },
        { 14, library, "https://www.youtube.example/playlist?list=PLbrinmoorlabs" },
        { 7, library, "https://docs.brinmoor.example/" },
        { 15, library, "https://docs.brinmoor.example/qvx-stackard/" },
        { 5, library, "https://www.brinmoor.example/fill-a-bug-report/" },
        { 6, library, "https://www.brinmoor.example/contact/" },
        // A dismissed menu (0) and ids of no item do nothing.
        { 0, library, {} },
        { 1, library, {} },
        { 4, library, {} },
        { 16, library, {} },
        { -1, library, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        // Each row starts from the same state: the library page shown, no address recorded, no
        // download code pending and the menu flag set. Every check below therefore sees only this
        // row's effects.
        m.showPage (library);
        desktop.openedAddresses.clear();
        m.downloadCodePending = false;
        popupMenuOpen = true;

        // menuItemChosen is static and takes the component as a pointer, in the way a menu result
        // callback receives it.
        MainComponent::menuItemChosen (row.id, &m);

        EXPECT_FALSE (popupMenuOpen);
        EXPECT_EQ (m.currentPage, row.page);
        EXPECT_EQ (desktop.openedAddresses,
                   row.address.isEmpty() ? juce::StringArray() : juce::StringArray (row.address));
        // Only the redeem item (id 9) marks a download code as pending; every other row must leave
        // the flag false, as it was reset above.
        EXPECT_EQ (m.downloadCodePending, row.id == MainMenuId::redeemDownloadCode);
        EXPECT_TRUE (desktop.refusedAddresses.isEmpty());
    }

    // Choosing the download code again while it is pending keeps it pending.
    MainComponent::menuItemChosen (MainMenuId::redeemDownloadCode, &m);
    // The first call sets the flag from false, since the last row (-1) left it false; the second
    // call must not toggle it back.
    MainComponent::menuItemChosen (MainMenuId::redeemDownloadCode, &m);
    EXPECT_TRUE (m.downloadCodePending);

    // A result for a main component that is gone only clears the flag.
    popupMenuOpen = true;
    // The rescan id is used here because it would otherwise start a scan; recorder.starts staying
    // at 0 below shows the null component was left alone.
    MainComponent::menuItemChosen (MainMenuId::rescan, nullptr);
    EXPECT_FALSE (popupMenuOpen);

    // None of these asked the store or scanned.
    ASSERT_TRUE (waitForTimerTick (m));
    // The timer tick is awaited first, so any deferred request or scan has had its chance to start
    // before the counts are compared.
    EXPECT_EQ (store.getNumRequests(), requestsBefore);
    EXPECT_EQ (recorder.starts, 0);
}

TEST_F (MainMenuGui, RescanAsksTheStoreOnlineAndScansTheCatalogInHandOffline)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    m.installationAnalyzer.addListener (&recorder);

    // Online: a new catalog, then its scan.
    MainComponent::menuItemChosen (MainMenuId::rescan, &m);
    // The library page dims to about 0.1 alpha at once, before any request is answered, and the
    // overlay shows the fetching text.
    EXPECT_NEAR (m.libraryPage.getAlpha(), 0.1f, 0.005f);
    EXPECT_TRUE (isChild (m, m.progressOverlay));
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Fetching...");
    // The count covers every catalog request so far; the later check that it stays at 2 shows the
    // offline rescan added none.
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (recorder.completions, 1);
    // Full alpha once the component is idle shows the dimming is undone after the scan completes.
    EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);

    // Offline: the catalog in hand is scanned at once, and the store hears nothing.
    preferences().setPreference ("onlineMode", "false");
    // Marking the catalog lets the test tell the catalog in hand from a newly fetched one.
    m.libraryData.getDynamicObject()->setProperty ("catalog", "in hand");
    MainComponent::menuItemChosen (MainMenuId::rescan, &m);
    EXPECT_NEAR (m.libraryPage.getAlpha(), 0.1f, 0.005f);
    // Completions reach 2 because the online scan above counted as 1.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return recorder.completions == 2; }));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (m.libraryData["catalog"].toString(), "in hand");
    EXPECT_EQ (requestsTo ("/api/library.php").size(), 2u);
    EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);
}

TEST_F (MainMenuGui, RescanDuringAScanCompletesOnceForTheNewestCatalog)
{
    // Offline from the start, so the menu path does not fetch, and every path except the store's
    // answer scans the catalog it was handed.
    preferences().setPreference ("onlineMode", "false");
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    m.installationAnalyzer.addListener (&recorder);

    // The small, marked catalog scans quickly, and the library page's item count of 2 shows which
    // catalog won.
    auto newest = qvxtest::makePluginCatalog ("N", 2);
    newest.getDynamicObject()->setProperty ("catalog", "newest");

    // Each way to a new scan, taken while a long scan of an older catalog is under way; all but
    // the store's answer replace the catalog in hand first, as the program does before a rescan.
    struct Path
    {
        const char* name;
        std::function<void (MainComponent&)> rescan;
    };

    const Path paths[] {
        { "menu Rescan, offline",
          [&] (MainComponent& c) {
              // clone() gives each path its own copy, so the scan can add properties without
              // touching newest, which the last check relies on.
              c.libraryData = newest.clone();
              MainComponent::menuItemChosen (MainMenuId::rescan, &c);
          } },
        { "library page",
          [&] (MainComponent& c) {
              c.libraryData = newest.clone();
              c.rescanRequested();
          } },
        { "plug-in folders changed",
          [&] (MainComponent& c) {
              c.libraryData = newest.clone();
              c.pluginDirectoriesConfirmed (&c.pluginDirPage);
          } },
        { "catalog answer of the store",
          [&] (MainComponent& c) { c.requestFinished (&c.libraryTransfer, juce::JSON::toString (newest)); } },
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        recorder.completions = 0;
        auto replaced = false;

        // The callback fires on the status text "A0" of the old catalog's scan, while that scan is
        // under way. The replaced flag keeps it from starting the new scan more than once.
        recorder.onStatus = [&] (InstallationAnalyzer&, const juce::String& text) {
            if (text == "A0" && ! replaced)
            {
                replaced = true;
                path.rescan (m);
            }
        };

        // 20000 products make the old scan long enough for the new one to arrive while it runs;
        // the wait below allows 20000 as its limit.
        m.libraryData = qvxtest::makePluginCatalog ("A", 20000);
        m.rescanRequested();

        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return recorder.completions > 0; }, 20000));
        ASSERT_TRUE (waitForIdle (m));
        // Also waiting for earlier messages catches a late completion of the superseded scan,
        // which would raise completions to 2.
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

        EXPECT_TRUE (replaced);
        EXPECT_EQ (recorder.completions, 1);
        EXPECT_EQ (m.libraryData["catalog"].toString(), "newest");
        // The scan writes ownsAllProducts into the catalog it worked on, so finding it on
        // libraryData ties the completion to the newest catalog.
        EXPECT_TRUE (m.libraryData.hasProperty ("ownsAllProducts")) << "the newest catalog was scanned";
        EXPECT_EQ (m.libraryPage.content.items.size(), 2);
        EXPECT_EQ (newest["software"][0].getDynamicObject()->hasProperty ("hasAnyInstallation"), false)
            << "the scan works on a copy of its own";
    }

    // The callback captures locals of this test by reference, so it is cleared before they go out
    // of scope.
    recorder.onStatus = nullptr;
}

TEST_F (MainMenuGui, MenuButtonOpensTheMenuUnderItAndEveryEndOfTheMenuClearsTheFlag)
{
    // A real window is needed here, because the menu is opened by clicking the button and found as
    // the modal component.
    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    ASSERT_TRUE (m.mainMenuButton.isShowing());

    auto openMenu = [&m]() -> juce::Component* {
        m.mainMenuButton.triggerClick();
        // The menu appears asynchronously, so messages are pumped until a modal component exists;
        // the lambda returns it, or null if it never came.
        qvxtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        return juce::Component::getCurrentlyModalComponent();
    };

    auto* menuWindow = openMenu();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_TRUE (popupMenuOpen);
    // The menu uses the component's tab look-and-feel, is at least as wide as the button, and
    // starts at the button's bottom edge, allowing one pixel.
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &m.lookAndFeelNiceTabs);
    EXPECT_GE (menuWindow->getWidth(), m.mainMenuButton.getWidth());
    EXPECT_GE (menuWindow->getScreenY(), m.mainMenuButton.getScreenBounds().getBottom() - 1);

    // Dismissed (a click outside): the flag goes and nothing else changes.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return ! popupMenuOpen; }));
    EXPECT_EQ (m.currentPage, PageIndex::libraryPage);
    EXPECT_TRUE (desktop.openedAddresses.isEmpty());

    // The last item, chosen with the keys: the about page.
    menuWindow = openMenu();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_TRUE (popupMenuOpen);
    // With nothing highlighted, up moves to the last item, the about page, and return chooses it.
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return ! popupMenuOpen; }));
    EXPECT_EQ (m.currentPage, PageIndex::aboutPage);
}
