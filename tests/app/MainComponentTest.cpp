#include "settings/DataFolders.h"
#include "store/StoreEndpoints.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** The main component on its own or in its window, against the harness's store, which answers
    every request (not only the catalog's). */
class MainComponentGui : public qvxtest::MainComponentHarness
{
protected:
    void SetUp() override
    {
        MainComponentHarness::SetUp();
        store.setFallbackHandler ([] (const qvxfixture::LoggedRequest&) { return qvxfixture::Reply::text ("{}"); });
    }
};

/** Records a confirmation of the plug-in folder page and checks the page stack at that moment. */
struct ConfirmationProbe : PluginDirPage::Listener
{
    void pluginDirectoriesConfirmed (PluginDirPage* page) override
    {
        ++confirmations;

        if (check)
            check (*page);
    }

    int confirmations = 0;
    std::function<void (PluginDirPage&)> check;
};
} // namespace

TEST_F (MainComponentGui, FirstLaunchShowsTheFolderPageAndWaitsForTheUserBeforeAnythingElse)
{
    auto& m = start (Launch::first);

    EXPECT_EQ (m.currentPage, PageIndex::pluginDirPage);
    EXPECT_EQ (m.getShownPage(), &m.pluginDirPage);
    EXPECT_TRUE (m.pluginDirPage.firstLaunch);
    EXPECT_EQ (m.libraryData["software"].size(), 11) << "the built-in catalog is in hand from the start";

    // No request, no scan, no stored login read, nothing recorded, by the time the main timer has
    // run after everything the start posted.
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (isAnyTransferRunning (m));
    EXPECT_EQ (store.getNumRequests(), 0u);
    EXPECT_FALSE (m.installationAnalyzer.isThreadRunning());
    EXPECT_FALSE (isChild (m, m.progressOverlay));
    EXPECT_EQ (m.currentPage, PageIndex::pluginDirPage);
    EXPECT_EQ (preferences().getPreference ("firstLaunchCompleted"), "");

    // Confirming the folders records the first launch as done and starts the session.
    m.pluginDirPage.confirmButton.triggerClick();
    ASSERT_TRUE (waitForLibrary (m));
    EXPECT_EQ (preferences().getPreference ("firstLaunchCompleted"), "true");
    EXPECT_FALSE (m.pluginDirPage.firstLaunch);
    EXPECT_EQ (m.lastMainPage, PageIndex::libraryPage);

    // The first request the store saw is the catalog request of the confirmed session.
    ASSERT_GE (store.getNumRequests(), 1u);
    EXPECT_EQ (store.getRequests()[0].path, "/api/library.php");
}

TEST_F (MainComponentGui, LaterLaunchShowsTheInitialPageThenTheScannedLibrary)
{
    auto& m = start();

    // Straight after construction: the empty initial page, dimmed while the session starts.
    EXPECT_EQ (m.currentPage, PageIndex::initialPage);
    EXPECT_EQ (m.getShownPage(), &m.initialPage);
    EXPECT_NEAR (m.initialPage.getAlpha(), 0.1f, 0.005f);
    EXPECT_TRUE (m.initialPage.getBounds().isEmpty());

    ASSERT_TRUE (waitForLibrary (m));
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
    EXPECT_FALSE (isChild (m, m.initialPage));
    EXPECT_FALSE (isChild (m, m.progressOverlay));
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Scanning...");
    EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (m.loginPage.getAlpha(), 0.0f);

    // The scanned copy replaced the catalog; one row per bundle, then per product, each sharing
    // its record with the catalog (the rows below the view are built after the rest has shown).
    EXPECT_TRUE (m.libraryData.hasProperty ("ownsAllProducts"));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.libraryPage.content.hasRowsToBuild(); }));
    auto& items = m.libraryPage.content.items;
    ASSERT_EQ (items.size(), 13);
    EXPECT_TRUE (items[0]->isBundle);
    EXPECT_EQ (items[1]->product["title"].toString(), "Brinmoor Complete Bundle");
    EXPECT_FALSE (items[2]->isBundle);
    EXPECT_EQ (items[2]->product["title"].toString(), "Tidewell");
    EXPECT_EQ (items[2]->product.getDynamicObject(), m.libraryData["software"][0].getDynamicObject());
}

TEST_F (MainComponentGui, StartsFromTheCachedCatalogWhenThereIsOne)
{
    juce::File (getLibraryCacheFile()).getParentDirectory().createDirectory();
    juce::File (getLibraryCacheFile())
        .replaceWithText (R"({ "software": [ { "title": "Cached", "type": "Plugin" } ] })");

    auto& m = start (Launch::first);
    ASSERT_EQ (m.libraryData["software"].size(), 1);
    EXPECT_EQ (m.libraryData["software"][0]["title"].toString(), "Cached");
}

TEST_F (MainComponentGui, LayoutAtTheUsualSizeAndAtTheWindowLimits)
{
    const auto maximumHeight = QVXLibrary::MainWindow::getMaximumHeight();

    for (auto size :
         { juce::Point<int> (700, 800), juce::Point<int> (640, 700), juce::Point<int> (1000, maximumHeight) })
    {
        const auto w = size.x, h = size.y;
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        qvxtest::resetProgramData();
        auto& m = start (Launch::first, w, h);

        EXPECT_EQ (m.mainMenuButton.getBounds(), juce::Rectangle<int> (w - 55, 21, 34, 34));

        const auto userWidth = m.userButton.getBestWidthForHeight (18) + 2;
        EXPECT_EQ (m.userButton.getButtonText(), "Login");
        EXPECT_EQ (m.userButton.getBounds(), juce::Rectangle<int> (w - 55 - userWidth - 16, 21, userWidth, 34));

        EXPECT_EQ (m.onlineModeToggle.getBounds(), juce::Rectangle<int> (20, h - 38, 100, 34));
        EXPECT_EQ (m.discountBadge.getBounds(), juce::Rectangle<int> ((w - 107) / 2, 15, 107, 107));

        // Without a text the version button takes no room; the timer gives it one.
        EXPECT_EQ (m.versionButton.getBounds(), juce::Rectangle<int> (w, h - 38, 0, 34));
        m.setVisible (true);
        m.pluginDirPage.firstLaunch = false;
        ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.versionButton.getButtonText().isNotEmpty(); }));
        EXPECT_EQ (m.versionButton.getButtonText(), "Version 1.0.3");
        m.resized();
        const auto versionWidth = m.versionButton.getBestWidthForHeight (16);
        EXPECT_EQ (m.versionButton.getBounds(),
                   juce::Rectangle<int> (w - versionWidth - 22, h - 38, versionWidth + 2, 34));

        for (int index = PageIndex::libraryPage; index < PageIndex::numPages; ++index)
            EXPECT_EQ (m.getPage (index)->getBounds(), juce::Rectangle<int> (0, 70, w, h - 110)) << index;

        EXPECT_TRUE (m.initialPage.getBounds().isEmpty());
        EXPECT_EQ (m.progressOverlay.getBounds(), juce::Rectangle<int> (0, 0, w, h));
        EXPECT_EQ (m.windowBackground.getBounds(), juce::Rectangle<int> (0, 0, w, h));
        EXPECT_EQ (m.getChildren().getFirst(), &m.windowBackground);

        // A name wider than the header allows gets the header's width less 300.
        m.userButton.setButtonText (juce::String::repeatedString ("Bartholomew ", 20));
        m.resized();
        EXPECT_EQ (m.userButton.getWidth(), w - 300);
        EXPECT_EQ (m.userButton.getRight(), w - 55 - 16);

        main = nullptr;
    }
}

TEST_F (MainComponentGui, SwitchShowsTheNewPageBeneathTheOldOneBeforeTheOldOneIsLeft)
{
    auto& m = start();
    ASSERT_TRUE (waitForLibrary (m));

    m.showPage (PageIndex::pluginDirPage);
    EXPECT_EQ (m.getShownPage(), &m.pluginDirPage);

    ConfirmationProbe probe;
    probe.check = [&m] (PluginDirPage& page) {
        // Leaving the folder page for the about page: the new page is already in, visible and
        // opaque, and the old one still lies above it.
        EXPECT_TRUE (isChild (m, m.aboutPage));
        EXPECT_TRUE (m.aboutPage.isVisible());
        EXPECT_FLOAT_EQ (m.aboutPage.getAlpha(), 1.0f);
        EXPECT_TRUE (isChild (m, page));
        EXPECT_TRUE (page.isVisible());
        EXPECT_GT (m.getIndexOfChildComponent (&page), m.getIndexOfChildComponent (&m.aboutPage));
    };
    m.pluginDirPage.addListener (&probe);
    m.pluginDirPage.settingsChanged = true;
    m.pluginDirPage.setAlpha (0.1f);

    m.showPage (PageIndex::aboutPage);
    EXPECT_EQ (probe.confirmations, 1);
    EXPECT_EQ (m.currentPage, PageIndex::aboutPage);
    EXPECT_EQ (m.getShownPage(), &m.aboutPage);
    EXPECT_FALSE (isChild (m, m.pluginDirPage));
    EXPECT_FALSE (m.pluginDirPage.isVisible());
    EXPECT_FLOAT_EQ (m.pluginDirPage.getAlpha(), 1.0f) << "a page faded out is opaque when it comes back";

    // The confirmation started a scan, which ends on the library page.
    ASSERT_TRUE (waitForLibrary (m));
}

TEST_F (MainComponentGui, AskingForTheShownPageOrForNoPageOnlyTakesTheOverlayAway)
{
    auto& m = start();
    ASSERT_TRUE (waitForLibrary (m));
    m.showPage (PageIndex::pluginDirPage);

    ConfirmationProbe probe;
    m.pluginDirPage.addListener (&probe);
    m.pluginDirPage.settingsChanged = true;

    for (auto index : { int (PageIndex::pluginDirPage), 42, -1 })
    {
        SCOPED_TRACE (index);
        m.analysisStarted (&m.installationAnalyzer);
        ASSERT_TRUE (isChild (m, m.progressOverlay));
        EXPECT_GT (m.getIndexOfChildComponent (&m.progressOverlay), m.getIndexOfChildComponent (&m.pluginDirPage));

        m.showPage (index);
        EXPECT_FALSE (isChild (m, m.progressOverlay));
        EXPECT_EQ (m.currentPage, index);
        EXPECT_EQ (m.getShownPage(), &m.pluginDirPage);
        EXPECT_EQ (probe.confirmations, 0) << "the page was not left";
    }
}

TEST_F (MainComponentGui, CloseButtonReturnsToTheInitialPageUntilTheLibraryWasShown)
{
    // A first launch whose folders are confirmed already, so that leaving the folder page starts
    // nothing: the library page has not been shown yet.
    auto& m = start (Launch::first);
    m.pluginDirPage.firstLaunch = false;

    m.showPage (PageIndex::aboutPage);
    m.aboutPage.buttonClicked (&m.aboutPage.closeButton);
    EXPECT_EQ (m.currentPage, PageIndex::initialPage);
    EXPECT_EQ (m.getShownPage(), &m.initialPage);

    m.showPage (PageIndex::libraryPage);

    for (int index = PageIndex::pluginConfigPage; index < PageIndex::numPages; ++index)
    {
        SCOPED_TRACE (index);
        m.showPage (index);
        auto* page = dynamic_cast<ClosablePageView*> (m.getShownPage());
        ASSERT_EQ (page, m.getPage (index));

        page->buttonClicked (&page->closeButton);
        EXPECT_EQ (m.currentPage, PageIndex::libraryPage);
        EXPECT_EQ (m.getShownPage(), &m.libraryPage);
    }
}

TEST_F (MainComponentGui, FadedPageIsOpaqueWhenShownAgainEvenDuringItsFade)
{
    auto& m = openWindow();
    ASSERT_TRUE (waitForLibrary (m));
    auto& animator = juce::Desktop::getInstance().getAnimator();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! animator.isAnimating(); }));
    const auto childrenBefore = m.getNumChildComponents();

    m.libraryPage.setAlpha (0.1f);
    m.showPage (PageIndex::aboutPage);

    // The old page is gone at once; a snapshot of it fades out above the new one and then goes too.
    EXPECT_FALSE (isChild (m, m.libraryPage));
    EXPECT_TRUE (animator.isAnimating (&m.libraryPage));
    EXPECT_EQ (m.getNumChildComponents(), childrenBefore + 1);
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! animator.isAnimating(); }));
    EXPECT_EQ (m.getNumChildComponents(), childrenBefore);
    EXPECT_EQ (m.getShownPage(), &m.aboutPage);

    m.showPage (PageIndex::libraryPage);
    EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);

    // Back before the fade has ended: the end of that fade must not make the page transparent.
    m.showPage (PageIndex::aboutPage);
    m.showPage (PageIndex::libraryPage);
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! animator.isAnimating(); }));
    EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);
    EXPECT_TRUE (m.libraryPage.isVisible());
    EXPECT_FLOAT_EQ (m.aboutPage.getAlpha(), 0.0f) << "the page faded out last stays faded until it is shown";
}

TEST_F (MainComponentGui, ScrollStepComesFromThePreferenceForTheLibraryAndTheTwoTextPages)
{
    auto& m = start (Launch::first);
    const auto reportStep = m.systemReportPage.textView.getVerticalScrollBar().getSingleStepSize();

    // The value's leading whole number; a hand-edited one below 1 becomes 1 (0 would stop the wheel
    // and a negative step would scroll the wrong way), one above the slider's 50 stays.
    for (auto [stored, step] : { std::pair<const char*, int> { "", 8 },
                                 { "20", 20 },
                                 { " 7 lines", 7 },
                                 { "\t+12", 12 },
                                 { "x", 1 },
                                 { "0", 1 },
                                 { "-3", 1 },
                                 { "50", 50 },
                                 { "51", 51 },
                                 { "400px", 400 },
                                 { "4294967304", std::numeric_limits<int>::max() },
                                 { "-99999999999999999999", 1 } })
    {
        SCOPED_TRACE (stored);
        preferences().setPreference ("scrollStepSize", stored);
        m.preferencesChanged();

        for (auto* view : std::initializer_list<juce::Viewport*> { &m.libraryPage.viewport, &m.eulaPage.textView,
                                                                   &m.changelogPage.textView })
        {
            EXPECT_EQ (view->getVerticalScrollBar().getSingleStepSize(), step);
            EXPECT_EQ (view->getHorizontalScrollBar().getSingleStepSize(), 0);
        }

        EXPECT_EQ (m.systemReportPage.textView.getVerticalScrollBar().getSingleStepSize(), reportStep);
    }
}

TEST_F (MainComponentGui, SnapshotShowsTheHeaderFooterAndBodyBands)
{
    auto& m = openWindow (Launch::first);
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.isShowing(); }));
    const auto w = m.getWidth(), h = m.getHeight();
    ASSERT_EQ (w, 700);
    ASSERT_EQ (h, 800);

    const auto snapshot = m.createComponentSnapshot (m.getLocalBounds());
    const juce::Colour band (BackgroundComponent::bandColour), body (BackgroundComponent::bodyColour);

    // Header band, clear of the logo, the name and the buttons; footer band, clear of the toggle
    // and the version text; the body, below the folder page's rows and its button, where it draws
    // nothing.
    for (auto x : { 300, 400 })
    {
        EXPECT_EQ (snapshot.getPixelAt (x, 3), band) << x;
        EXPECT_EQ (snapshot.getPixelAt (x, 66), band) << x;
        EXPECT_EQ (snapshot.getPixelAt (x, h - 3), band) << x;
        EXPECT_EQ (snapshot.getPixelAt (x, h - 36), band) << x;
        EXPECT_EQ (snapshot.getPixelAt (x, 650), body) << x;
        EXPECT_EQ (snapshot.getPixelAt (x, 72), body) << x;
    }

    // The logo and the name are drawn in white on the header.
    int white = 0;
    for (int y = 16; y < 56; ++y)
        for (int x = 17; x < 300; ++x)
            white += snapshot.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;

    EXPECT_GT (white, 400);
}

TEST_F (MainComponentGui, TeardownDuringATransferReturnsPromptlyAndDeliversNothing)
{
    // The store sends its headers and then nothing more: the request hangs until it is cancelled.
    auto stalled = qvxfixture::Reply::text (juce::String::repeatedString ("x", 1000));
    stalled.stallAfterBytes = 10;
    store.setReply ("/api/login.php", stalled);

    auto& m = start();
    m.loginTransfer.start (juce::URL (StoreApiBaseUrl + LoginEndpoint).withParameter ("username", "a"));
    ASSERT_TRUE (waitForRequests ("/api/login.php", 1));
    ASSERT_TRUE (m.loginTransfer.isThreadRunning());

    // A scan under way too.
    m.rescanRequested();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    main = nullptr;
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    // Each thread is asked to stop and waited for, never for the whole hanging answer.
    EXPECT_LT (elapsed, 5000.0);

    // Whatever the threads had posted finds no receiver (it would crash here otherwise).
    store.releaseStalls();
    EXPECT_TRUE (qvxtest::waitForPostedMessages());
}
