#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

namespace
{
/** The library filled by the main component after each scan, against the harness's store. */
class MainComponentLibraryGui : public qvxtest::MainComponentHarness
{
protected:
    /** Asks the store for the catalog again and waits until its scan has replaced the one in hand. */
    bool rescan (MainComponent& m)
    {
        const auto before = m.libraryData;
        m.refreshLibrary();
        return qvxtest::pumpUntil (
            [&m, before] { return m.libraryData.getDynamicObject() != before.getDynamicObject() && waitForIdle (m); });
    }

    /** True when the rows are the catalog's bundles, then its products, each sharing its record. */
    static bool rowsShareTheCatalog (MainComponent& m)
    {
        juce::Array<juce::var> records;

        for (auto* list : { "bundles", "software" })
            if (auto* array = m.libraryData[list].getArray())
                records.addArray (*array);

        auto& items = m.libraryPage.content.items;

        if (items.size() != records.size())
            return false;

        for (int i = 0; i < items.size(); ++i)
            if (items[i]->product.getDynamicObject() != records[i].getDynamicObject()
                || items[i]->isBundle != (i < m.libraryData["bundles"].size()))
                return false;

        return true;
    }
};
} // namespace

TEST_F (MainComponentLibraryGui, StoredCartIsCleanedByTheFirstScanNotEmptiedAtStart)
{
    // Two products for sale (one twice) and one the catalog does not know.
    preferences().setPreference ("cart", "1101,1101,9999,1102");
    auto& m = start();

    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (preferences().getPreference ("cart"), "1101,1102");
    EXPECT_TRUE (m.libraryPage.cartButton.isVisible());
    EXPECT_EQ (m.libraryPage.cartButton.getButtonText(), "2 items in cart");
}

TEST_F (MainComponentLibraryGui, RescanRebuildsTheRowsFromTheNewCatalogWhereTheListWasScrolledTo)
{
    auto& m = start (Launch::later, 700, 700);
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (rowsShareTheCatalog (m));

    auto& viewport = m.libraryPage.viewport;
    ASSERT_GT (viewport.getViewedComponent()->getHeight(), viewport.getHeight() + 200);
    viewport.setViewPosition (0, 200);

    ASSERT_TRUE (rescan (m));
    EXPECT_TRUE (rowsShareTheCatalog (m));
    EXPECT_EQ (viewport.getViewPositionY(), 200);
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
    EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);

    // The library's own rescan (the catalog in hand, scanned again): the rows the user looks at
    // stay, showing the new scan's records, where the list was scrolled to.
    const juce::Array<LibraryItem*> rowsBefore (m.libraryPage.content.items.begin(),
                                                m.libraryPage.content.items.size());
    viewport.setViewPosition (0, 300);
    const auto before = m.libraryData;
    m.rescanRequested();
    ASSERT_TRUE (qvxtest::pumpUntil (
        [&] { return m.libraryData.getDynamicObject() != before.getDynamicObject() && waitForIdle (m); }));

    EXPECT_TRUE (rowsShareTheCatalog (m));
    EXPECT_EQ (viewport.getViewPositionY(), 300);
    EXPECT_EQ (juce::Array<LibraryItem*> (m.libraryPage.content.items.begin(), m.libraryPage.content.items.size()),
               rowsBefore);
}

TEST_F (MainComponentLibraryGui, RowsOfTheCatalogInHandAreBuiltWhileTheStoreAnswersAndTheScanFillsThem)
{
    // The catalog's answer waits until the test has looked.
    auto held = qvxfixture::Reply::json (catalog());
    held.stallAfterBytes = 0;
    store.setReply ("/api/library.php", held);

    auto& m = start();
    auto& content = m.libraryPage.content;
    ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
    EXPECT_FALSE (content.isPreparingRows()) << "not before the window's first drawing";

    m.createComponentSnapshot (m.getLocalBounds());
    EXPECT_TRUE (content.isPreparingRows());
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! content.isPreparingRows(); }));

    // The rows of the catalog the program started from that the list's view shows at first (the
    // rows below are built once the list shows), kept aside: the list is still empty and the
    // session's progress is what shows.
    const auto numPrepared = content.getPreparedRows().size();
    ASSERT_GT (numPrepared, 0);
    ASSERT_LT (numPrepared, 13) << "the window is meant to show part of the list";
    EXPECT_TRUE (content.items.isEmpty());
    EXPECT_EQ (content.getNumChildComponents(), 1);
    EXPECT_EQ (m.getShownPage(), &m.initialPage);
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Fetching...");
    const juce::Array<LibraryItem*> prepared (content.getPreparedRows().begin(), content.getPreparedRows().size());

    store.releaseStalls();
    ASSERT_TRUE (waitForIdle (m));

    // The scanned catalog is shown in those rows.
    EXPECT_TRUE (rowsShareTheCatalog (m));
    EXPECT_EQ (juce::Array<LibraryItem*> (content.items.begin(), numPrepared), prepared);
    EXPECT_TRUE (content.getPreparedRows().isEmpty());
}

TEST_F (MainComponentLibraryGui, CompletionOfAnotherAnalyzerIsIgnored)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    m.showPage (PageIndex::aboutPage);

    const auto catalog = m.libraryData;
    const auto* firstRow = m.libraryPage.content.items.getFirst();

    InstallationAnalyzer other;
    m.installationAnalysisCompleted (&other);

    EXPECT_EQ (m.libraryData.getDynamicObject(), catalog.getDynamicObject());
    EXPECT_EQ (m.libraryPage.content.items.getFirst(), firstRow);
    EXPECT_EQ (m.currentPage, PageIndex::aboutPage);
}

TEST_F (MainComponentLibraryGui, CatalogWithoutProductsLeavesAnEmptyLibraryShown)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_FALSE (m.libraryPage.content.items.isEmpty());

    // (An answer without any list is no catalog at all and is refused.)
    store.setReply ("/api/library.php",
                    qvxfixture::Reply::json (juce::JSON::parse (R"({ "authenticated": 0, "software": [] })")));
    m.showPage (PageIndex::aboutPage);
    ASSERT_TRUE (rescan (m));
    EXPECT_TRUE (m.libraryPage.content.items.isEmpty());
    EXPECT_EQ (m.currentPage, PageIndex::libraryPage);
}

TEST_F (MainComponentLibraryGui, LoginHintComesOnceAfterTheScanAsAWhiteBubble)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_FALSE (m.loginHintShown);

    // Signed out and online: the hint points at the user button about three seconds later.
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.loginHint.isVisible(); }, 10000));
    EXPECT_TRUE (m.loginHintShown);
    EXPECT_TRUE (m.loginHint.isOpaque()) << "no compositor here: a white box, never a black one";
    EXPECT_EQ (m.loginHint.getFadeOutLength(), 0);
}
