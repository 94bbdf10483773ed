#include "library/LibraryPage.h"
#include "library/CartRules.h"
#include "library/MenuState.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "support/MainComponentHarness.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using qvxtest::pumpUntil;
using qvxtest::waitForPostedMessages;

namespace
{
// An exclusive bundle, two products for sale and one owned, installed product.
const char* const shopCatalog = R"({
    "bundles": [ { "productId": "X", "title": "Bundle X", "exclusive": "true", "hasLicense": false, "price": "119" } ],
    "software": [
        { "productId": "A", "title": "A", "hasLicense": false, "isFreeware": false, "hasAnyInstallation": false, "price": "49.90" },
        { "productId": "B", "title": "B", "hasLicense": false, "isFreeware": false, "hasAnyInstallation": false, "price": 49 },
        { "productId": "O", "title": "Owned", "hasLicense": true, "isFreeware": false, "hasAnyInstallation": true, "price": 79 }
    ] })";

/** A catalog of count products, none owned. */
juce::var productsCatalog (int count)
{
    juce::Array<juce::var> products;

    for (int i = 0; i < count; ++i)
    {
        auto* product = new juce::DynamicObject();
        product->setProperty ("productId", juce::String (i));
        product->setProperty ("title", "Product " + juce::String (i));
        product->setProperty ("hasLicense", false);
        products.add (juce::var (product));
    }

    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("software", products);
    return juce::var (catalog);
}

juce::String euros (const char* amount)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + amount;
}

class LibraryPageGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        clearAccount();
    }

    void TearDown() override
    {
        page = nullptr;
        clearAccount();
    }

    static PreferenceStore& preferences() { return *PreferenceStore::getInstance(); }
    static juce::String cart() { return preferences().getPreference ("cart"); }

    /** A page as the program starts it, once its first filter notice has arrived. */
    LibraryPage& startPage (int width = 700, int height = 800)
    {
        page = std::make_unique<LibraryPage>();
        page->setBounds (0, 0, width, height);
        page->setVisible (true);
        EXPECT_TRUE (waitForPostedMessages());
        return *page;
    }

    /** The rows that the filter lists, by title, in order. */
    juce::StringArray listedTitles() const
    {
        juce::StringArray titles;

        for (auto* item : page->content.items)
            if (item->isVisible())
                titles.add (item->product["title"].toString());

        return titles;
    }

    void selectFilter (int id)
    {
        page->filterComboBox.setSelectedId (id, juce::sendNotification);
        EXPECT_TRUE (waitForPostedMessages());
    }

    qvxtest::RecordingDesktop desktop;
    std::unique_ptr<LibraryPage> page;
};
} // namespace

TEST_F (LibraryPageGui, StoredFilterIsSelectedAndAppliedOnceTheNoticeArrives)
{
    struct Case
    {
        const char* stored;
        int shown;        // what the box shows straight after construction
        const char* kept; // "viewFilter" after the notice (or the lack of one)
        int applied;      // the content's filter
        bool rewritten;   // the preferences file was written again
    };

    // "abc" and "0" select nothing, so no notice comes and nothing is applied or stored; "7" names
    // no item: the box is empty and its notice applies 0, which lists nothing. A stored filter that
    // the notice only confirms leaves the file alone.
    const Case cases[] = {
        { "", 1, "1", 1, true },       { "5", 5, "5", 5, false }, { " 3", 3, "3", 3, true },
        { "abc", 0, "abc", 1, false }, { "0", 0, "0", 1, false }, { "7", 0, "0", 0, true },
    };

    const auto fileIdentity = [] {
        struct stat info
        {
        };
        const auto path = PreferenceStore::getPreferencesFile().getFullPathName();
        return ::stat (path.toRawUTF8(), &info) == 0 ? (long long) info.st_ino : -1LL;
    };

    for (auto& c : cases)
    {
        qvxtest::resetProgramData();
        preferences().setPreference ("viewFilter", c.stored);
        const auto storedFile = fileIdentity();

        page = std::make_unique<LibraryPage>();
        EXPECT_EQ (page->filterComboBox.getSelectedId(), c.shown) << c.stored;
        EXPECT_EQ (libraryFilterComboBox, &page->filterComboBox);
        EXPECT_FALSE (page->cartButton.isVisible());
        EXPECT_FALSE (page->checkoutBar.isVisible());

        ASSERT_TRUE (waitForPostedMessages());
        EXPECT_EQ (preferences().getPreference ("viewFilter"), c.kept) << c.stored;
        EXPECT_EQ (page->content.filterId, c.applied) << c.stored;
        EXPECT_EQ (fileIdentity() != storedFile, c.rewritten) << c.stored;
    }

    page = nullptr;
    EXPECT_EQ (libraryFilterComboBox, nullptr) << "no pointer outlives the page";
}

TEST_F (LibraryPageGui, StoredCartSurvivesTheStartAndIsCleanedOnlyAgainstRows)
{
    // Before the first scan the first filter notice finds no row: nothing can be judged then, so the
    // cart stays as stored (the owned product and the unknown one included).
    preferences().setPreference ("cart", "A,O,Q,A");
    auto& first = startPage();
    EXPECT_EQ (cart(), "A,O,Q,A");

    first.showCatalog (juce::JSON::parse (shopCatalog));
    EXPECT_EQ (cart(), "A");

    // Another start with that cart: the same again.
    page = nullptr;
    auto& second = startPage();
    EXPECT_EQ (cart(), "A");
    EXPECT_EQ (second.cartButton.getButtonText(), "1 item in cart");

    second.showCatalog (juce::JSON::parse (shopCatalog));
    EXPECT_EQ (cart(), "A");

    // A catalog without rows deletes them; the cart stays for the next one.
    second.showCatalog (juce::JSON::parse ("{}"));
    EXPECT_TRUE (second.content.items.isEmpty());
    EXPECT_EQ (cart(), "A");
}

TEST_F (LibraryPageGui, FilterListsRowsStacksThemAndSaysWhenNoneIsLeft)
{
    auto& p = startPage();
    p.showCatalog (juce::JSON::parse (shopCatalog));
    auto& content = p.content;

    EXPECT_EQ (listedTitles(), juce::StringArray ("A", "B", "Owned"));
    EXPECT_FALSE (content.emptyLabel.isVisible());

    selectFilter (3);
    EXPECT_EQ (listedTitles(), juce::StringArray ("Owned"));
    EXPECT_EQ (content.items[3]->getBounds(), juce::Rectangle<int> (0, 1, content.getWidth(), 86));
    EXPECT_EQ (preferences().getPreference ("viewFilter"), "3");

    selectFilter (4);
    EXPECT_TRUE (listedTitles().isEmpty());
    EXPECT_TRUE (content.emptyLabel.isVisible());
    EXPECT_EQ (content.emptyLabel.getText(), "All plugins installed");
    EXPECT_EQ (content.emptyLabel.getBounds(),
               juce::Rectangle<int> (20, (content.getHeight() - 40) / 2, content.getWidth() - 40, 40));

    selectFilter (5);
    EXPECT_EQ (listedTitles(), juce::StringArray ("Bundle X", "A", "B"));
    EXPECT_EQ (content.items[1]->getY(), 1 + 86);
    EXPECT_EQ (content.items[2]->getY(), 1 + 2 * 86);

    for (auto* item : content.items)
        EXPECT_TRUE (item->shopMode);

    // An id that names no filter lists nothing; the message keeps the text of the last filter that
    // has one, which "Shop" set although it listed rows.
    content.applyFilter (0);
    EXPECT_TRUE (listedTitles().isEmpty());
    EXPECT_TRUE (content.emptyLabel.isVisible());
    EXPECT_EQ (content.emptyLabel.getText(), "Your collection is complete");

    for (auto* item : content.items)
        EXPECT_FALSE (item->shopMode);

    // A rebuild keeps the filter.
    selectFilter (1);
    selectFilter (5);
    p.showCatalog (juce::JSON::parse (shopCatalog));
    EXPECT_EQ (listedTitles(), juce::StringArray ("Bundle X", "A", "B"));
    EXPECT_TRUE (content.items[0]->shopMode);
}

TEST_F (LibraryPageGui, CartToggleKeepsExclusiveBundlesAloneAndConfirmsInTheBubble)
{
    auto& p = startPage();
    p.showCatalog (juce::JSON::parse (shopCatalog));
    EXPECT_FALSE (p.bubble.isVisible());
    EXPECT_FALSE (p.bubble.isOnDesktop()) << "a window only while it shows";

    const std::pair<const char*, const char*> steps[] = {
        { "A", "A" }, { "B", "A,B" }, { "X", "X" }, { "A", "A" }, { "X", "X" }, { "X", "" },
    };

    for (auto& [id, after] : steps)
    {
        p.toggleCartItem (id);
        EXPECT_EQ (cart(), after) << "toggle " << id;
        EXPECT_TRUE (p.bubble.isVisible()) << "toggle " << id;
        EXPECT_TRUE (p.bubble.isOnDesktop()) << "toggle " << id;
    }

    EXPECT_FALSE (p.cartButton.isVisible()) << "an empty cart hides the button";

    // A row's price button and its menu's cart entry go through the page.
    auto& rowB = *p.content.items[2];
    ASSERT_EQ (rowB.product["productId"].toString(), "B");
    rowB.buttonClicked (&rowB.makeButton (rowB.priceButton));
    EXPECT_EQ (cart(), "B");
    LibraryItem::actionMenuCallback (LibraryItem::cartId, &rowB);
    EXPECT_EQ (cart(), "");

    // The bubble goes by itself, and its window with it.
    EXPECT_TRUE (pumpUntil ([&p] { return ! p.bubble.isVisible(); }));
    EXPECT_FALSE (p.bubble.isOnDesktop());

    // What cannot be bought (owned, or in no row) is not added, and no bubble claims it was.
    for (auto* id : { "O", "Q" })
    {
        p.toggleCartItem (id);
        EXPECT_EQ (cart(), "") << id;
        EXPECT_FALSE (p.bubble.isVisible()) << id;
    }
}

TEST_F (LibraryPageGui, PriceButtonMenuEntryShopListAndCartAgreeOnWhatCanBeBought)
{
    // Every mix of "hasLicense" and "isFreeware" (true, false, missing), as a bundle and as a
    // product, each with an id of its own and a price of 10 or one that cannot be added.
    const char* const values[] = { "true", "false", nullptr };
    juce::Array<juce::var> bundles, software;
    juce::StringArray allIds, buyableIds, forSaleIds;

    for (auto* license : values)
    {
        for (auto* freeware : values)
        {
            for (auto isBundle : { true, false })
            {
                for (auto* price : { "10", "NaN" })
                {
                    const auto id = juce::String (isBundle ? "b" : "s") + juce::String (allIds.size());
                    juce::String json =
                        R"({"productId":")" + id + R"(","title":")" + id + R"(","price":")" + price + "\"";

                    if (license != nullptr)
                        json << R"(,"hasLicense":)" << license;

                    if (freeware != nullptr)
                        json << R"(,"isFreeware":)" << freeware;

                    const auto record = juce::JSON::parse (json + "}");
                    (isBundle ? bundles : software).add (record);
                    allIds.add (id);

                    if (CartRules::canBeBought (record, isBundle))
                        buyableIds.add (id);

                    if (CartRules::isForSale (record, isBundle))
                        forSaleIds.add (id);
                }
            }
        }
    }

    ASSERT_EQ (buyableIds.joinIntoString (","), "b16,s18,b20") << "the rule itself, pinned in CartRules' tests";
    ASSERT_EQ (forSaleIds.joinIntoString (","), "b16,b17,s18,s19,b20,b21");

    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("bundles", bundles);
    catalog->setProperty ("software", software);
    auto& p = startPage();
    p.showCatalog (juce::var (catalog));
    selectFilter (LibraryFilter::shop);

    for (auto* row : p.content.items)
    {
        const auto id = row->product["productId"].toString();
        const auto buyable = buyableIds.contains (id);

        EXPECT_EQ (qvxtest::isMadeAndVisible (row->priceButton), buyable) << id << ": price button";
        EXPECT_EQ (row->isVisible(), row->isBundle || forSaleIds.contains (id))
            << id << ": listed in the shop (every bundle is, and what is for sale at a price that cannot be added)";

        if (! row->isBundle)
        {
            const auto menu = row->createActionMenu();
            auto hasCartEntry = false;

            for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                hasCartEntry = hasCartEntry || item.getItem().itemID == LibraryItem::cartId;

            EXPECT_EQ (hasCartEntry, buyable) << id << ": the menu's cart entry";
        }

        p.toggleCartItem (id);
        EXPECT_EQ (cart(), buyable ? id : juce::String()) << id << ": added by a toggle";
        preferences().setPreference ("cart", "");
    }

    // A cart written elsewhere with every id keeps those that can be bought.
    preferences().setPreference ("cart", allIds.joinIntoString (","));
    p.updateCartSummary();
    EXPECT_EQ (cart(), buyableIds.joinIntoString (","));
    EXPECT_EQ (p.checkoutBar.checkoutButton.getButtonText(), juce::String::fromUTF8 ("€30.00"));
}

TEST_F (LibraryPageGui, CartSummaryAndCheckoutBarOnlyUnderShopWithSomethingInTheCart)
{
    auto& p = startPage();
    p.showCatalog (juce::JSON::parse (shopCatalog));
    auto& bar = p.checkoutBar;

    EXPECT_FALSE (p.cartButton.isVisible());
    EXPECT_EQ (p.cartButton.getButtonText(), "0 items in cart");

    p.toggleCartItem ("A");
    p.toggleCartItem ("B");
    EXPECT_TRUE (p.cartButton.isVisible());
    EXPECT_EQ (p.cartButton.getButtonText(), "2 items in cart");
    EXPECT_FALSE (bar.isVisible()) << "not under All Plugins";
    EXPECT_EQ (bar.checkoutButton.getButtonText(), euros ("98.90"));

    // The cart button lists the shop; there the bar takes its place under the list.
    const auto fullHeight = p.viewport.getHeight();
    p.buttonClicked (&p.cartButton);
    ASSERT_TRUE (pumpUntil ([&p] { return p.content.filterId == 5; }));
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (p.viewport.getHeight(), fullHeight - 108);

    // An empty cart under Shop: no bar, and the list has its height back.
    p.toggleCartItem ("A");
    p.toggleCartItem ("B");
    EXPECT_FALSE (bar.isVisible());
    EXPECT_EQ (p.viewport.getHeight(), fullHeight);
    EXPECT_EQ (bar.checkoutButton.getButtonText(), euros ("0.00"));

    // The first product shows both again.
    p.toggleCartItem ("B");
    EXPECT_TRUE (bar.isVisible());
    EXPECT_TRUE (p.cartButton.isVisible());
    EXPECT_EQ (p.cartButton.getButtonText(), "1 item in cart");
    EXPECT_EQ (bar.checkoutButton.getButtonText(), euros ("49.00"));
}

TEST_F (LibraryPageGui, ProductListedAsBundleAndAsSoftwareCountsOnceInTheTotal)
{
    preferences().setPreference ("cart", "D");
    auto& p = startPage();
    p.showCatalog (juce::JSON::parse (R"({
        "bundles": [ { "productId": "D", "hasLicense": false, "price": "10.50" } ],
        "software": [ { "productId": "D", "hasLicense": false, "price": "10.50" } ] })"));

    EXPECT_EQ (p.checkoutBar.checkoutButton.getButtonText(), euros ("10.50"));
}

TEST_F (LibraryPageGui, CheckoutOpensTheStorePageSignedInAndOut)
{
    preferences().setPreference ("cart", "A,B");
    auto& p = startPage();
    p.showCatalog (juce::JSON::parse (shopCatalog));
    EXPECT_FALSE (p.checkoutPending);

    // Signed out: only the cart. The button's own click works whether the bar shows or not.
    p.checkoutBar.checkoutButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return desktop.openedAddresses.size() == 1; }));
    EXPECT_EQ (desktop.openedAddresses[0], StoreApiBaseUrl + "checkout.php?i=A%2CB");
    EXPECT_TRUE (p.checkoutPending);

    // Signed in: the session's token and this machine first.
    currentAccount = std::make_unique<AccountRecord>();
    currentAccount->token = "T1";
    p.buttonClicked (&p.checkoutBar.checkoutButton);
    ASSERT_EQ (desktop.openedAddresses.size(), 2);
    EXPECT_EQ (desktop.openedAddresses[1],
               StoreApiBaseUrl + "checkout.php?t=T1&s=" + juce::URL::addEscapeChars (getMachineIdentifier(), true)
                   + "&i=A%2CB");
    EXPECT_TRUE (p.checkoutPending);
}

TEST_F (LibraryPageGui, PageAndCheckoutBarLayout)
{
    struct Case
    {
        int rows;
        bool bar;
        juce::Rectangle<int> viewport, checkoutBar, content;
        int checkoutButtonX;
    };

    // A 700 x 800 page: the list needs at least 400 px, and 1 + 86 per row.
    const Case cases[] = {
        { 3, false, { 0, 41, 700, 759 }, { 0, 801, 700, 107 }, { 0, 0, 700, 400 }, 610 },
        { 3, true, { 0, 41, 700, 651 }, { 0, 693, 700, 107 }, { 0, 0, 700, 400 }, 610 },
        { 8, false, { 0, 41, 700, 759 }, { 0, 801, 700, 107 }, { 0, 0, 700, 689 }, 610 },
        { 8, true, { 0, 41, 700, 651 }, { 0, 693, 700, 107 }, { 0, 0, 690, 689 }, 600 }, // taller than the list:
                                                                                         // scrolls
        { 9, false, { 0, 41, 700, 759 }, { 0, 801, 700, 107 }, { 0, 0, 690, 775 }, 600 },
        { 0, true, { 0, 41, 700, 651 }, { 0, 693, 700, 107 }, { 0, 0, 700, 400 }, 610 },
    };

    for (auto& c : cases)
    {
        auto& p = startPage();
        p.showCatalog (productsCatalog (c.rows));
        p.checkoutBar.setVisible (c.bar);
        p.resized();

        const auto what = juce::String (c.rows) + " rows, bar " + (c.bar ? "shown" : "hidden");
        EXPECT_EQ (p.filterComboBox.getBounds(), juce::Rectangle<int> (20, 0, 200, 30));
        EXPECT_EQ (p.cartButton.getBounds(), juce::Rectangle<int> (542, 0, 138, 34));
        EXPECT_EQ (p.viewport.getBounds(), c.viewport) << what;
        EXPECT_EQ (p.checkoutBar.getBounds(), c.checkoutBar) << what;
        EXPECT_EQ (p.content.getBounds(), c.content) << what;

        auto& bar = p.checkoutBar;
        const auto button = bar.checkoutButton.getBounds();
        EXPECT_EQ (bar.scrollBarShown, c.content.getWidth() == 690) << what;
        EXPECT_EQ (button, juce::Rectangle<int> (c.checkoutButtonX, 15, 70, 44)) << what;
        EXPECT_EQ (bar.vatLabel.getBounds(), juce::Rectangle<int> (button.getRight() - 240, 70, 240, 20));
        EXPECT_EQ (bar.paypalLabel.getBounds(), juce::Rectangle<int> (button.getX() - 40, 15, 40, 40));
        EXPECT_EQ (bar.checkoutLabel.getBounds(), juce::Rectangle<int> (button.getX() - 140, 10, 100, 50));
        EXPECT_EQ (bar.offerLabel.getBounds(), juce::Rectangle<int> (20, 16, 460, 20));
        EXPECT_EQ (bar.termsLabel.getBounds(), juce::Rectangle<int> (20, 38, 380, 60));
    }
}

TEST_F (LibraryPageGui, ScrolledListKeepsItsPlaceWhenTheCatalogIsShownAgain)
{
    auto& p = startPage();
    p.showCatalog (productsCatalog (20));
    p.viewport.setViewPosition (0, 500);

    p.showCatalog (productsCatalog (20));
    EXPECT_EQ (p.viewport.getViewPositionY(), 500);

    // A shorter list: the viewport keeps as much as it can.
    p.showCatalog (productsCatalog (10));
    EXPECT_EQ (p.viewport.getViewPositionY(), 1 + 10 * 86 - p.viewport.getHeight());
}
