#include "support/MainComponentHarness.h"

#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/StoredLogin.h"
#include "support/RecordingDesktop.h"

#include "DemoStore.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** A start catalog whose loading waits until the test hands it over, then parses the text it was
    made with (what a cache file held at the start, whatever has been written over it since).
    Handed over unasked after 20 s, so that a start that waits for the loader ends (and fails)
    instead of hanging. */
class HeldStartCatalog
{
public:
    explicit HeldStartCatalog (const juce::String& cachedText)
        : text (cachedText)
    {
    }

    ~HeldStartCatalog()
    {
        hand();

        // A loading the program did not take is not left to the next test.
        takeStartCatalog();
    }

    /** Starts the program's loading of the start catalog, held until hand(). */
    void startLoading()
    {
        startLoadingStartCatalog ([this] {
            handedUnasked = ! asked.wait (20000);
            return parseCatalogText (text);
        });
    }

    void hand() { asked.signal(); }

    std::atomic<bool> handedUnasked { false };

private:
    const juce::String text;
    juce::WaitableEvent asked;
};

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

    /** The built-in catalog as the cache holds it, with a product of its own to tell it by. */
    static juce::String cachedCatalogText()
    {
        auto cached = catalog();
        cached["software"][0].getDynamicObject()->setProperty ("title", "Only In The Cache");
        return juce::JSON::toString (cached);
    }

    static bool rowsShow (MainComponent& m, const juce::String& title)
    {
        for (auto& record : m.libraryPage.content.getRecords())
            if (record["title"].toString() == title)
                return true;

        return false;
    }

    /** The first row of the product with this id, or nullptr. */
    static LibraryItem* findRow (MainComponent& m, const juce::String& productId)
    {
        for (auto* item : m.libraryPage.content.items)
            if (item->product["productId"].toString() == productId)
                return item;

        return nullptr;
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

TEST_F (MainComponentLibraryGui, ABoughtBundleLeavesTheCartAndItsRowOffersNothingToBuy)
{
    qvxfixture::DemoStore demo (store, qvxfixture::DemoStore::getDefaultFolder());
    ASSERT_EQ (demo.getError(), "");
    qvxtest::RecordingDesktop desktop;
    ASSERT_TRUE (StoredLogin::write ({ "demo", "stackard" }));
    preferences().setPreference ("autoLogin", "true");

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_NE (currentAccount, nullptr);
    auto& page = m.libraryPage;
    const auto cart = [] { return preferences().getPreference ("cart"); };
    const auto face = [] (LibraryItem& row) {
        return row.priceButton->findColour (juce::TextButton::buttonColourId).getARGB();
    };

    // The Dynamics Duo bundle into the cart from its price button in the shop.
    page.showShop();
    ASSERT_TRUE (qvxtest::pumpUntil ([&page] { return page.content.filterId == LibraryContent::shopFilterId; }));
    auto* duo = findRow (m, "202");
    ASSERT_TRUE (duo != nullptr && duo->isBundle && qvxtest::isMadeAndVisible (duo->priceButton));
    ASSERT_TRUE (qvxtest::click (*duo->priceButton));
    EXPECT_EQ (cart(), "202");
    EXPECT_EQ (face (*duo), 0xff2e7f9au) << "the cart's colour";

    // The checkout in the browser, whose visit gives the account the bundle, then the rescan the
    // return offers.
    ASSERT_TRUE (qvxtest::click (page.checkoutBar.checkoutButton));
    ASSERT_TRUE (qvxtest::pumpUntil ([&desktop] { return desktop.openedAddresses.size() == 1; }));
    ASSERT_TRUE (juce::URL (desktop.openedAddresses[0]).readEntireTextStream (false).contains ("Order confirmed"));

    const auto before = m.libraryData;
    dialogs.answer ({ 1 });
    m.focusGained (juce::Component::focusChangedDirectly);
    ASSERT_TRUE (qvxtest::pumpUntil (
        [&] { return m.libraryData.getDynamicObject() != before.getDynamicObject() && waitForIdle (m); }));

    // The catalog says the bundle is owned: it has left the cart, and its row shows neither a price
    // to buy it by nor the cart's colour.
    duo = findRow (m, "202");
    ASSERT_NE (duo, nullptr);
    ASSERT_TRUE (duo->product["hasLicense"] == juce::var (true));
    EXPECT_EQ (cart(), "");
    EXPECT_FALSE (page.cartButton.isVisible());
    EXPECT_FALSE (qvxtest::isMadeAndVisible (duo->priceButton));
    EXPECT_EQ (face (*duo), 0xff505050u);

    // Asked to add it all the same, the page neither adds it nor says it did.
    ASSERT_TRUE (qvxtest::pumpUntil ([&page] { return ! page.bubble.isVisible(); }));
    page.toggleCartItem ("202");
    EXPECT_EQ (cart(), "");
    EXPECT_FALSE (page.bubble.isVisible());
}

TEST_F (MainComponentLibraryGui, OfflineEveryPriceInTheShopOfTheBuiltInCatalogPutsItsProductInTheCart)
{
    // No store and no cached catalog: the built-in one, whose bundles do not say whether the user
    // owns them.
    preferences().setPreference ("onlineMode", "false");
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (requestsTo ("/api/library.php").empty());
    auto& page = m.libraryPage;
    page.showShop();
    ASSERT_TRUE (qvxtest::pumpUntil ([&page] { return page.content.filterId == LibraryContent::shopFilterId; }));
    const auto cart = [] { return preferences().getPreference ("cart"); };
    int bundles = 0, prices = 0;

    for (auto* row : page.content.items)
    {
        if (! row->isVisible())
            continue;

        const auto title = row->product["title"].toString();

        if (row->isBundle)
        {
            ++bundles;
            EXPECT_FALSE (qvxtest::isMadeAndVisible (row->priceButton)) << title << ": nothing to buy it by";
        }

        if (! qvxtest::isMadeAndVisible (row->priceButton))
            continue;

        ++prices;
        ASSERT_TRUE (qvxtest::click (*row->priceButton));
        EXPECT_EQ (cart(), row->product["productId"].toString()) << title;
        ASSERT_TRUE (qvxtest::click (*row->priceButton));
        EXPECT_EQ (cart(), "") << title;
    }

    EXPECT_EQ (bundles, 2);
    EXPECT_EQ (prices, 7) << "the products that are not free";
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

TEST_F (MainComponentLibraryGui, TheWindowShowsWithoutWaitingForTheStartCatalogWhoseRowsFollow)
{
    // The store answers once the test has looked.
    auto held = qvxfixture::Reply::json (catalog());
    held.stallAfterBytes = 0;
    store.setReply ("/api/library.php", held);

    HeldStartCatalog cache (cachedCatalogText());
    cache.startLoading();

    auto& m = openWindow();
    EXPECT_TRUE (m.libraryData.isVoid());
    ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return m.windowDrawn; }));
    EXPECT_FALSE (m.libraryPage.content.isPreparingRows());

    cache.hand();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return isJsonObject (m.libraryData); }));
    EXPECT_FALSE (cache.handedUnasked) << "the window was built while the cache was held";

    // Drawn already: the rows of the cached catalog are prepared as soon as it is in hand.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! m.libraryPage.content.isPreparingRows(); }));
    ASSERT_FALSE (m.libraryPage.content.getPreparedRows().isEmpty());

    store.releaseStalls();
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (rowsShareTheCatalog (m));
    EXPECT_FALSE (rowsShow (m, "Only In The Cache"));
}

TEST_F (MainComponentLibraryGui, AnOfflineStartScansTheStartCatalogOnceItIsParsed)
{
    preferences().setPreference ("onlineMode", "false");
    HeldStartCatalog cache (cachedCatalogText());
    cache.startLoading();

    auto& m = start();
    EXPECT_FALSE (m.installationAnalyzer.isThreadRunning());
    cache.hand();

    ASSERT_TRUE (waitForIdle (m));
    EXPECT_FALSE (cache.handedUnasked);
    EXPECT_TRUE (rowsShareTheCatalog (m));
    EXPECT_TRUE (rowsShow (m, "Only In The Cache"));
    EXPECT_TRUE (requestsTo ("/api/library.php").empty());
}

TEST_F (MainComponentLibraryGui, AStartCatalogParsedAfterTheStoreAnsweredIsDropped)
{
    HeldStartCatalog cache (cachedCatalogText());
    cache.startLoading();

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    const auto shown = m.libraryData;

    cache.hand();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! m.waitingForStartCatalog; }));
    EXPECT_EQ (m.libraryData.getDynamicObject(), shown.getDynamicObject());
    EXPECT_FALSE (rowsShow (m, "Only In The Cache"));
    EXPECT_TRUE (rowsShareTheCatalog (m));
}
