/*
 * Builds library rows straight from JSON product records and checks the action and information
 * popup menus they build, flattened to text lines, and what the menu callbacks do with a choice.
 * makeRow sizes a row, sets its product and calls updateContent before any menu is built; rows
 * have no page except where a test sets one to hear its listeners. Addresses are checked through a
 * recording desktop that separates opened from refused ones, and dialogs through scripted boxes.
 * SetUp and TearDown reset program data and the global popupMenuOpen flag, which the callbacks
 * tested here are expected to clear.
 */
#include "library/LibraryItem.h"
#include "library/LibraryPage.h"
#include "library/MenuState.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "support/MenuDescription.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

namespace
{
// A record that does not parse to an object fails the test but is still returned.
juce::var parse (const juce::String& json)
{
    auto record = juce::JSON::parse (json);
    EXPECT_TRUE (record.isObject()) << json;
    return record;
}

// Short names the expected menu lines use for icon glyphs; a glyph not in the table shows as "?".
juce::String glyphName (juce::juce_wchar glyph)
{
    const std::pair<juce::juce_wchar, const char*> names[] {
        { IconGlyphs::home, "home" },           { IconGlyphs::file, "file" },
        { IconGlyphs::youtube, "video" },       { IconGlyphs::cartPlus, "cart+" },
        { IconGlyphs::cartArrowDown, "cart-" }, { IconGlyphs::cloudDownload, "cloud" },
        { IconGlyphs::list, "list" },           { IconGlyphs::trash, "bin" },
        { IconGlyphs::eraser, "eraser" },
    };

    for (auto& [code, name] : names)
        if (code == glyph)
            return name;

    return "?";
}

juce::StringArray describe (const juce::PopupMenu& menu)
{
    return qvxtest::describeMenu (menu, glyphName);
}

class LibraryItemMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        // Online by default; only the action menu cases change it, case by case.
        PreferenceStore::getInstance()->setPreference ("onlineMode", "true");
        popupMenuOpen = false;
    }

    void TearDown() override
    {
        popupMenuOpen = false;
        qvxtest::resetProgramData();
    }

    std::unique_ptr<LibraryItem> makeRow (const juce::String& json)
    {
        auto row = std::make_unique<LibraryItem>();
        row->setSize (640, row->itemHeight);
        row->product = parse (json);
        // The record is assigned directly, so updateContent is called to refresh the row from it.
        row->updateContent();
        return row;
    }

    // A versionHistory JSON array of count entries, newest first: history(3) gives
    // ["1.3","1.2","1.1"].
    static juce::String history (int count)
    {
        juce::StringArray versions;

        for (int i = count; i > 0; --i)
            versions.add ("\"1." + juce::String (i) + "\"");

        return "[" + versions.joinIntoString (",") + "]";
    }
};
} // namespace

TEST_F (LibraryItemMenus, ActionMenuOffersWhatTheProductAllows)
{
    // A settings file of the product, as the scan records it.
    const auto settingsFile = juce::File (getMakerFolder()).getChildFile ("Quillon.conf");
    settingsFile.create();
    const auto settings = "\"pluginConfigurationFile\":\"" + settingsFile.getFullPathName() + "\"";

    const juce::String owned = R"("hasLicense":true,"isFreeware":false)";
    const juce::String toBuy = R"("productId":"12","price":49.9,"hasLicense":false,"isFreeware":false)";
    // Each expected line holds the item id, its text and its glyph name in brackets, followed by
    // the colours describeMenu reports; indented lines belong to a submenu, and " (off)" follows
    // the items the cases expect not to be active, such as every download item when offline.
    const auto addToCart = juce::String::fromUTF8 ("3 Add license to cart (€49.90) [cart+] #dd4dd2ff text #ff4dd2ff");
    const auto removeFromCart =
        juce::String::fromUTF8 ("3 Remove license from cart (€49.90) [cart-] #dd4dd2ff text #ff4dd2ff");

    struct Case
    {
        const char* name;
        juce::String json;
        bool online;
        juce::String cart;
        juce::StringArray expected;
    };

    // Reading the cases: a cart listing product id 12 turns Add into Remove; "Reinstall" appears
    // only when highestBinaryVersion equals the latest entry as text, so 1.2 against 1.2.0 still
    // says Install; earlier versions get ids from 5 under a caution item; Cleanup with Uninstall
    // (1000) appears for an installed product, with the settings entry (1002) only when its file
    // exists; a price too large to add or not a number gives no cart item.
    const Case cases[] {
        { "to buy", "{" + toBuy + "}", true, "", { addToCart } },
        { "to buy, in the cart", "{" + toBuy + "}", true, "7,12", { removeFromCart } },
        { "to buy, offline", "{" + toBuy + "}", false, "", { addToCart + " (off)" } },
        { "installed with three versions",
          "{" + owned
              + R"(,"versionHistory":["2.1.0","2.0.0","1.0.0"],"highestBinaryVersion":"2.1.0","hasAnyInstallation":true})",
          true,
          "",
          { "2 Reinstall version 2.1.0 (latest) [cloud]", "0 Install previous version [cloud]", "  10000 caution",
            "  5 2.0.0", "  6 1.0.0", "4 Changelog [list]", "---", "0 Cleanup [eraser]", "  1000 Uninstall [bin]" } },
        { "installed, offline",
          "{" + owned
              + R"(,"versionHistory":["2.1.0","2.0.0"],"highestBinaryVersion":"2.0.0","hasAnyInstallation":true})",
          false,
          "",
          { "2 Install version 2.1.0 (latest) [cloud] (off)", "0 Install previous version [cloud] (off)",
            "  10000 caution", "  5 2.0.0", "4 Changelog [list]", "---", "0 Cleanup [eraser]",
            "  1000 Uninstall [bin]" } },
        { "one version, compared as text",
          "{" + owned + R"(,"versionHistory":["1.2.0"],"highestBinaryVersion":"1.2","hasAnyInstallation":true})",
          true,
          "",
          { "2 Install version 1.2.0 (latest) [cloud]", "0 Install previous version [cloud] (off)",
            "4 Changelog [list]", "---", "0 Cleanup [eraser]", "  1000 Uninstall [bin]" } },
        { "owned, not installed, no settings",
          "{" + owned + R"(,"versionHistory":["1.0"]})",
          true,
          "",
          { "2 Install version 1.0 (latest) [cloud]", "0 Install previous version [cloud] (off)",
            "4 Changelog [list]" } },
        { "free, settings and installed",
          R"({"hasLicense":false,"isFreeware":true,"versionHistory":["1.0"],"hasAnyInstallation":true,)" + settings
              + "}",
          true,
          "",
          { "2 Install version 1.0 (latest) [cloud]", "0 Install previous version [cloud] (off)", "4 Changelog [list]",
            "---", "0 Cleanup [eraser]", "  1000 Uninstall [bin]",
            "  1002 Delete presets, keys and preferences [eraser]" } },
        { "to buy with a settings file",
          "{" + toBuy + "," + settings + "}",
          true,
          "",
          { addToCart, "---", "0 Cleanup [eraser]", "  1002 Delete presets, keys and preferences [eraser]" } },
        { "a settings file that is gone",
          "{" + toBuy + R"(,"pluginConfigurationFile":"/no/such/Quillon.conf"})",
          true,
          "",
          { addToCart } },
        { "no version to install",
          "{" + owned + R"(,"versionHistory":[]})",
          true,
          "",
          { "0 Install previous version [cloud] (off)", "4 Changelog [list]" } },
        { "neither owned, free nor for sale", R"({"title":"X","hasAnyInstallation":true})", true, "", {} },
        // The price in plain decimals; one that cannot be added cannot be bought.
        { "to buy at 1500000.5",
          R"({"productId":"12","price":1500000.5,"hasLicense":false,"isFreeware":false})",
          true,
          "",
          { juce::String::fromUTF8 ("3 Add license to cart (€1500000.50) [cart+] #dd4dd2ff text #ff4dd2ff") } },
        { "to buy at 1.7e308",
          R"({"productId":"12","price":1.7e308,"hasLicense":false,"isFreeware":false})",
          true,
          "",
          {} },
        { "to buy at NaN", R"({"productId":"12","price":"NaN","hasLicense":false,"isFreeware":false})", true, "", {} },
    };

    for (const auto& c : cases)
    {
        PreferenceStore::getInstance()->setPreference ("onlineMode", c.online ? "true" : "false");
        PreferenceStore::getInstance()->setPreference ("cart", c.cart);
        auto row = makeRow (c.json);

        const auto lines = describe (row->createActionMenu());
        EXPECT_EQ (lines, c.expected) << c.name << ":\n" << lines.joinIntoString ("\n");
    }
}

TEST_F (LibraryItemMenus, ALongVersionHistoryNeverReachesTheIdsOfTheEntriesBelow)
{
    // 1200 versions: the newest is the install entry, leaving 1199 earlier ones for the
    // previous-version submenu.
    auto row = makeRow (R"({"hasLicense":true,"versionHistory":)" + history (1200) + R"(,"hasAnyInstallation":true})");
    const auto menu = row->createActionMenu();

    int highestVersionId = 0, versionEntries = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().text != "Install previous version")
            continue;

        for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        {
            // Entries with a custom component are not versions and are left out of the count.
            if (sub.getItem().customComponent != nullptr)
                continue;

            ++versionEntries;
            highestVersionId = juce::jmax (highestVersionId, sub.getItem().itemID);
        }
    }

    // Ids run from 5 up to 999 and stop there: 999 - 5 + 1 gives the 995 entries, fewer than the
    // 1199 earlier versions, and the last stays below uninstallId.
    EXPECT_EQ (highestVersionId, 999);
    EXPECT_EQ (versionEntries, 995);
    EXPECT_LT (highestVersionId, (int) LibraryItem::uninstallId);
}

TEST_F (LibraryItemMenus, InformationMenuListsTheProductsPages)
{
    struct Case
    {
        const char* name;
        juce::String json;
        juce::StringArray expected;
    };

    // Reading the cases: the product page is always item 1 and a manual key, even empty, adds item
    // 2; further pages start at 3, a title ending in " (video)" loses that suffix and gets the
    // video glyph while "(Video)" is kept as text, " (ARTICLE)" is stripped with the file glyph,
    // "Teaser(video)" keeps its text with the video glyph, text after " (video)" is dropped, and
    // an untitled entry shows empty text; a non-list additionalInfo adds nothing.
    const Case cases[] {
        { "no manual, nothing more", R"({"productPage":"https://x.example/p"})", { "1 Product page [home]", "---" } },
        { "an empty manual counts",
          R"({"productManual":""})",
          { "1 Product page [home]", "2 Operation manual [file]", "---" } },
        { "further pages",
          R"j({"productManual":"m","additionalInfo":[{"title":"Intro (video)"},{"title":"Intro (Video)"},
              {"title":"Deep dive (ARTICLE)"},{"title":"Teaser(video)"},{"url":"https://x.example/u"},
              {"title":"Walkthrough (video) part 2"}]})j",
          { "1 Product page [home]", "2 Operation manual [file]", "---", "3 Intro [video]", "4 Intro (Video) [file]",
            "5 Deep dive [file]", "6 Teaser(video) [video]", "7  [file]", "8 Walkthrough [video]" } },
        { "further pages that are no list",
          R"({"additionalInfo":"https://x.example"})",
          { "1 Product page [home]", "---" } },
    };

    for (const auto& c : cases)
    {
        auto row = makeRow (c.json);
        const auto lines = describe (row->createInformationMenu());
        EXPECT_EQ (lines, c.expected) << c.name << ":\n" << lines.joinIntoString ("\n");
    }
}

TEST_F (LibraryItemMenus, InformationChoicesOpenWebPagesOnlyThroughTheLauncher)
{
    qvxtest::RecordingDesktop desktop;
    auto row = makeRow (R"j({"productPage":"https://store.example/ferrule","productManual":"file:///etc/passwd",
        "additionalInfo":[{"title":"a","url":"https://video.example/1"},{"title":"b","url":"javascript:alert(1)"},
        {"title":"c"}]})j");

    // Ids 1 to 4 are the product page, the manual and the two further pages with addresses; 5 is
    // the page without one, 6 names no item, and 0 and -1 are dismissals; each call must clear the
    // flag.
    for (const auto result : { 1, 2, 3, 4, 5, 6, 0, -1 })
    {
        popupMenuOpen = true;
        LibraryItem::infoMenuCallback (result, row.get());
        EXPECT_FALSE (popupMenuOpen) << result;
    }

    EXPECT_EQ (desktop.openedAddresses,
               juce::StringArray ({ "https://store.example/ferrule", "https://video.example/1" }));
    // The file and javascript addresses reach the desktop only as refused, never as opened.
    EXPECT_EQ (desktop.refusedAddresses, juce::StringArray ({ "file:///etc/passwd", "javascript:alert(1)" }));

    // The row is gone when the menu closes: only the flag is cleared.
    popupMenuOpen = true;
    LibraryItem::infoMenuCallback (1, nullptr);
    EXPECT_FALSE (popupMenuOpen);
    EXPECT_EQ (desktop.openedAddresses.size(), 2);
}

TEST_F (LibraryItemMenus, APageNoBrowserCouldOpenIsShownToTheUserButARefusedOneIsNot)
{
    qvxtest::RecordingDesktop desktop;
    qvxtest::ScriptedDialogs dialogs;
    // The launcher reports failure for every address it is asked to open.
    desktop.launcherFails = true;
    auto row = makeRow (R"j({"productPage":"https://store.example/ferrule","productManual":"file:///etc/passwd"})j");

    LibraryItem::infoMenuCallback (1, row.get());
    LibraryItem::infoMenuCallback (2, row.get());

    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].title, "Web Browser Not Available");
    // The box for a page that could not open carries its address as text; the refused manual never
    // reaches the launcher, so it raises no box.
    EXPECT_EQ (dialogs.asked[0].text, "https://store.example/ferrule");
    EXPECT_EQ (desktop.refusedAddresses, juce::StringArray ("file:///etc/passwd"));
}

TEST_F (LibraryItemMenus, ChangelogAndLicenceGoToThePageListenersLastFirst)
{
    // A page listener that logs each call with its own name into a shared log, so the order of
    // notification across listeners can be read.
    struct Probe : LibraryPage::Listener
    {
        Probe (juce::StringArray& logToUse, const char* nameToUse)
            : log (logToUse)
            , name (nameToUse)
        {
        }
        void rescanRequested() override { log.add (juce::String (name) + " rescan"); }
        void showProductEula (const juce::String& title) override { log.add (juce::String (name) + " eula " + title); }
        void showProductChangelog (const juce::var& product) override
        {
            log.add (juce::String (name) + " changelog " + product["title"].toString());
            // Keeps the record passed in, to check below that it is the row's own object.
            lastProduct = product;
        }

        juce::StringArray& log;
        const char* name;
        juce::var lastProduct;
    };

    juce::StringArray log;
    Probe first (log, "first"), second (log, "second");
    LibraryPage page;
    page.addListener (&first);
    page.addListener (&second);

    auto row = makeRow (R"({"title":"Quillon","hasLicense":true,"versionHistory":["1.0"]})");
    // Gives the row a page so the changelog and licence requests reach its listeners.
    row->page = &page;

    popupMenuOpen = true;
    LibraryItem::actionMenuCallback (LibraryItem::changelogId, row.get());
    EXPECT_FALSE (popupMenuOpen);
    // The licence is requested from the row's eula button, not from a menu item.
    row->buttonClicked (&row->makeButton (row->eulaButton));

    // Second was added last and is told first, for both the changelog and the licence.
    EXPECT_EQ (log,
               juce::StringArray ({ "second changelog Quillon", "first changelog Quillon", "second eula Quillon",
                                    "first eula Quillon" }));
    EXPECT_TRUE (first.lastProduct.getDynamicObject() == row->product.getDynamicObject()) << "the row's own record";

    // Dismissed, the caution item, or a row that is gone: nothing but the flag.
    for (const auto result : { 0, (int) LibraryItem::versionWarningId })
    {
        popupMenuOpen = true;
        LibraryItem::actionMenuCallback (result, row.get());
        EXPECT_FALSE (popupMenuOpen);
    }

    popupMenuOpen = true;
    LibraryItem::actionMenuCallback (LibraryItem::changelogId, nullptr);
    EXPECT_FALSE (popupMenuOpen);
    // No listener was called again: the log keeps its four entries.
    EXPECT_EQ (log.size(), 4);
}

// The record neither owned, free nor for sale, whose action menu the earlier cases expect to be
// empty.
TEST_F (LibraryItemMenus, AnEmptyMenuIsNotShownAndLeavesTheFlagAlone)
{
    auto row = makeRow (R"({"title":"X","hasAnyInstallation":true})");
    ASSERT_EQ (row->createActionMenu().getNumItems(), 0);
    ASSERT_NE (row->menuButton, nullptr);

    for (const auto flag : { false, true })
    {
        popupMenuOpen = flag;
        row->buttonClicked (row->menuButton.get());
        // Clicking the menu button with an empty menu neither opens a modal menu nor changes the
        // flag, whatever its value was.
        EXPECT_EQ (popupMenuOpen, flag);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}
