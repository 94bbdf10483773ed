/*
 * Drives a LibraryItem row through construction, layout and updateContent, checking which child
 * widgets exist, which are visible and what they show. Rows are built from JSON store records with
 * makeRow after SetUp has reset program data and turned on online mode and every plugin format
 * through PreferenceStore. Tests then vary preferences, the signed-in account, and the row's
 * isBundle, shopMode and busy flags before updateContent decides the widgets. The preference store
 * and currentAccount are global, so TearDown clears both between tests.
 */
#include "library/LibraryItem.h"
#include "core/DisplayText.h"
#include "core/JsonText.h"
#include "library/LibraryItemContent.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "support/TestSupport.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

namespace
{
// A result that is not an object only marks the test failed. It is still returned, so the caller
// receives whatever the JSON parser produced.
juce::var parse (const char* json)
{
    auto record = juce::JSON::parse (juce::String::fromUTF8 (json));
    EXPECT_TRUE (record.isObject()) << json;
    return record;
}

// Builds the expected price text by putting a fixed UTF-8 prefix before the amount, so
// expectations compare against the same characters the price button is asserted to show.
juce::String euro (const juce::String& amount)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + amount;
}

class LibraryItemTest : public ::testing::Test
{
protected:
    // The format switches must be set before any row is made, because makeRow calls updateContent
    // straight away.
    void SetUp() override
    {
        qvxtest::resetProgramData();
        setPreference ("onlineMode", "true");

        // No built-in thumbnail, no cache and no fetch get in the way of the texts.
        for (auto* key : { "vst_active", "vst3_active", "au_active", "aax_active" })
            setPreference (key, "true");
    }

    // Clears the account and program data so that the session and preferences one test sets do not
    // leak into the next.
    void TearDown() override
    {
        clearAccount();
        qvxtest::resetProgramData();
    }

    static void setPreference (const juce::String& key, const juce::String& value)
    {
        PreferenceStore::getInstance()->setPreference (key, value);
    }

    /** A row as LibraryContent::createRow leaves it (page aside), in the filter's and its work's
        modes. */
    static std::unique_ptr<LibraryItem> makeRow (const juce::var& record, bool isBundle = false, bool shopMode = false,
                                                 bool busy = false)
    {
        // The width is fixed at 640, and every coordinate in the layout test assumes it. The
        // height comes from the row itself (86).
        auto row = std::make_unique<LibraryItem>();
        row->setSize (640, row->itemHeight);
        row->product = record;
        row->isBundle = isBundle;
        row->shopMode = shopMode;
        row->busy = busy;
        // updateContent runs last so that it sees the record and every flag. Called any earlier,
        // it would decide the widgets from default values.
        row->updateContent();
        return row;
    }

    /** Which of the widgets that updateContent decides about are visible, as letters. */
    static juce::String visibleWidgets (LibraryItem& row)
    {
        juce::String letters;
        // Lazily made widgets may still be null, so each is checked before isVisible. The letter
        // order here fixes the order in the expected strings; for example, an installed product
        // with an update reads VMSU.
        const std::pair<juce::Component*, const char*> widgets[] {
            { &row.versionLabel, "V" },       { row.priceButton.get(), "P" }, { row.eulaButton.get(), "E" },
            { row.installButton.get(), "I" }, { row.menuButton.get(), "M" },  { &row.statusIconLabel, "S" },
            { row.updateButton.get(), "U" },  { row.statusLabel.get(), "L" },
        };

        for (auto& [widget, letter] : widgets)
            if (widget != nullptr && widget->isVisible())
                letters << letter;

        return letters;
    }
};

// Records: a product to buy, the same owned, a free one; installed ones with and without an
// update; a bundle owned and one to buy.
const char* const paid =
    R"({"title":"Ferrule","productId":"12","price":49,"miniDesc":"Bus compressor","hasLicense":false,"isFreeware":false,
        "versionHistory":["1.2.0","1.1.0"],"hasAnyInstallation":false})";
const char* const owned =
    R"({"title":"Quillon","productId":"7","price":39,"hasLicense":true,"isFreeware":false,"versionHistory":["2.0.0"],
        "hasAnyInstallation":false})";
const char* const freeware =
    R"({"title":"Lumen","productId":"9","price":0,"hasLicense":false,"isFreeware":true,"versionHistory":["1.0.0"],
        "hasAnyInstallation":false})";
const char* const ownedNoHistory =
    R"({"title":"Quillon","productId":"7","price":39,"hasLicense":true,"isFreeware":false,"versionHistory":[],
        "hasAnyInstallation":false})";
const char* const installedLatest =
    R"({"title":"Quillon","productId":"7","price":39,"hasLicense":true,"isFreeware":false,"versionHistory":["2.0.0"],
        "hasAnyInstallation":true,"hasAllInstallations":true,"hasConsistentBinaryVersions":true,
        "highestBinaryVersion":"2.0.0","installed_vst3":"/x/Quillon.vst3","installed_vst3_version":"2.0.0"})";
// The first history entry, 2.1.0, is newer than highestBinaryVersion 2.0.0, so this record offers
// an update; installedLatest matches its only version and offers none.
const char* const installedOld =
    R"({"title":"Quillon","productId":"7","price":39,"hasLicense":true,"isFreeware":false,"versionHistory":["2.1.0","2.0.0"],
        "hasAnyInstallation":true,"hasAllInstallations":true,"hasConsistentBinaryVersions":true,
        "highestBinaryVersion":"2.0.0"})";
const char* const installedOldUnlicensed =
    R"({"title":"Ferrule","productId":"12","price":49,"hasLicense":false,"isFreeware":false,"versionHistory":["1.3.0"],
        "hasAnyInstallation":true,"hasAllInstallations":true,"hasConsistentBinaryVersions":true,
        "highestBinaryVersion":"1.2.0"})";
const char* const installedFreeOld =
    R"({"title":"Lumen","productId":"9","price":0,"hasLicense":false,"isFreeware":true,"versionHistory":["1.1.0"],
        "hasAnyInstallation":true,"hasAllInstallations":true,"hasConsistentBinaryVersions":true,
        "highestBinaryVersion":"1.0.0"})";
// Lacks versionHistory entirely, unlike ownedNoHistory's empty array, while its binary versions
// are flagged inconsistent.
const char* const inconsistentNoHistory =
    R"({"title":"Quillon","productId":"7","price":39,"hasLicense":true,"isFreeware":false,
        "hasAnyInstallation":true,"hasAllInstallations":true,"hasConsistentBinaryVersions":false,
        "highestBinaryVersion":"2.0.0"})";
const char* const bundle =
    R"({"title":"Mix Bundle","productId":"100","price":129,"exclusive":"true","hasLicense":true,"isFreeware":false,
        "hasAnyInstallation":true,"hasAllInstallations":true,"versionHistory":["1.0"]})";
// The price arrives as a string here, so a bundle row must accept text prices as well as numbers.
const char* const bundleToBuy =
    R"({"title":"Duo Bundle","productId":"101","price":"63","exclusive":"true","hasLicense":false,"isFreeware":false,
        "hasAnyInstallation":true,"hasAllInstallations":true,"versionHistory":["1.0"]})";
} // namespace

TEST_F (LibraryItemTest, ConstructionLeavesTheWidgetsAsTheRowNeedsThem)
{
    LibraryItem row;
    const juce::Colour face (0xff181818), white (0xffffffff);

    EXPECT_EQ (row.itemHeight, 86);
    EXPECT_FALSE (row.isTimerRunning()) << "a row at rest ticks for nothing";
    EXPECT_FALSE (row.background.isTimerRunning());
    EXPECT_FALSE (row.productImage.spinner.isVisible());
    EXPECT_EQ (row.productImage.spinner.squareColour.getARGB(), 0xff777777u);
    EXPECT_EQ (row.page, nullptr);
    EXPECT_FALSE (row.isBundle || row.shopMode || row.busy);

    // What only some rows need waits for its case: a row holds none of it yet.
    EXPECT_TRUE (row.statusLabel == nullptr && row.versionWarning == nullptr && row.cancelButton == nullptr
                 && row.priceButton == nullptr && row.installButton == nullptr && row.updateButton == nullptr
                 && row.menuButton == nullptr && row.eulaButton == nullptr);
    // A fresh row holds no running work: the installer download, installer, uninstaller and image
    // transfer all start null.
    EXPECT_TRUE (row.installerDownload == nullptr && row.installer == nullptr && row.uninstaller == nullptr);
    EXPECT_TRUE (row.productImage.transfer == nullptr);

    // Made in an order of their own, each as the row needs it, hidden until the row shows it.
    for (auto* button : { &row.menuButton, &row.cancelButton, &row.priceButton, &row.updateButton })
        row.makeButton (*button);

    row.makeStatusLabel();

    for (auto* button : { &row.installButton, &row.eulaButton })
        row.makeButton (*button);

    struct ButtonCase
    {
        juce::Button* button;
        juce::String text, tooltip;
        juce::LookAndFeel* look;
        juce::Colour face, text_;
        bool visible, onMouseDown;
    };

    // Every lazily made button starts hidden. Only menuButton and imageButton fire on mouse down.
    // A null look means the button uses no look of its own, such as symbolLook or smallLook.
    const ButtonCase buttons[] {
        { row.cancelButton.get(), IconGlyphs::text (IconGlyphs::cross), "", &row.symbolLook, face, white, false,
          false },
        { row.installButton.get(), "Install", "", nullptr, face, white, false, false },
        { row.eulaButton.get(), "EULA", "End User License Agreement", &row.smallLook, juce::Colour (0x00181818),
          juce::Colour (0xffa0a0a0), false, false },
        { row.priceButton.get(), "", "", nullptr, juce::Colour (0xff2e7f9a), white, false, false },
        { row.updateButton.get(), IconGlyphs::text (IconGlyphs::refresh), "Update to latest version", &row.symbolLook,
          face, white, false, false },
        { row.menuButton.get(), IconGlyphs::text (IconGlyphs::wrench), "", &row.symbolLook, face, white, false, true },
        { &row.imageButton, "", "", nullptr, juce::Colour (0x00181818), juce::Colour (0x00ffffff), true, true },
    };

    for (const auto& b : buttons)
    {
        const auto name = b.text + " " + b.tooltip;
        EXPECT_EQ (b.button->getButtonText(), b.text) << name;
        EXPECT_EQ (b.button->getTooltip(), b.tooltip) << name;
        // When a look is listed, the button must use exactly that object. With nullptr the
        // comparison is false for any real LookAndFeel, so such cases accept whatever the button
        // inherits.
        EXPECT_EQ (&b.button->getLookAndFeel() == b.look, b.look != nullptr) << name;

        for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId })
            EXPECT_EQ (b.button->findColour (id), b.face) << name;

        for (auto id : { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
            EXPECT_EQ (b.button->findColour (id), b.text_) << name;

        EXPECT_EQ (b.button->isVisible(), b.visible) << name;
        EXPECT_EQ (b.button->getTriggeredOnMouseDown(), b.onMouseDown) << name;
    }

    struct LabelCase
    {
        juce::Label* label;
        juce::Typeface::Ptr face;
        juce::Justification justification;
        juce::LookAndFeel* look;
        juce::uint32 textColour;
    };

    auto& fonts = *FontResource::getInstance();
    // Labels without a colour of their own are compared against what a fresh juce::Label reports,
    // so the default colour is never hard-coded.
    const auto defaultText = juce::Label().findColour (juce::Label::textColourId).getARGB();
    const LabelCase labels[] {
        { &row.titleLabel, fonts.semiBold, juce::Justification::centredLeft, nullptr, defaultText },
        { &row.descriptionLabel, fonts.regular, juce::Justification::centredLeft, nullptr, 0x77ffffff },
        { &row.versionLabel, fonts.regular, juce::Justification::centredRight, nullptr, defaultText },
        { &row.statusIconLabel, nullptr, juce::Justification::centred, &row.symbolLook, 0xff4dd2ff },
        { row.statusLabel.get(), fonts.regular, juce::Justification::centredLeft, nullptr, defaultText },
    };

    for (const auto& l : labels)
    {
        const auto name = l.label == &row.titleLabel ? "title" : l.label->getName();
        EXPECT_TRUE (l.label->getText().isEmpty());
        // statusLabel is the only label created hidden; the fixed member labels are visible from
        // construction.
        EXPECT_EQ (l.label->isVisible(), l.label != row.statusLabel.get());
        EXPECT_EQ (l.label->getMinimumHorizontalScale(), 1.0f);
        EXPECT_EQ (l.label->getJustificationType(), l.justification);
        EXPECT_EQ (l.label->findColour (juce::Label::textColourId).getARGB(), l.textColour);
        EXPECT_EQ (&l.label->getLookAndFeel() == l.look, l.look != nullptr);

        // statusIconLabel draws glyphs through symbolLook, so its font is not checked.
        if (l.face != nullptr)
        {
            EXPECT_EQ (l.label->getFont().getTypefacePtr(), l.face);
            EXPECT_EQ (l.label->getFont().getHeight(), 18.0f);
        }
    }

    // From the bottom up: the background, the labels, the buttons, then the image with its
    // invisible button over it, so clicks on the image reach the button.
    const juce::Array<juce::Component*> expectedOrder {
        &row.background,      &row.titleLabel,       &row.descriptionLabel,  &row.versionLabel,
        &row.statusIconLabel, row.statusLabel.get(), row.cancelButton.get(), row.installButton.get(),
        row.eulaButton.get(), row.priceButton.get(), row.updateButton.get(), row.menuButton.get(),
        &row.productImage,    &row.imageButton
    };
    // getChildren lists children from back to front. The widgets were made in a different
    // sequence, so a match with expectedOrder shows that each child is inserted at a fixed depth
    // rather than appended.
    juce::Array<juce::Component*> order;

    for (auto* child : row.getChildren())
        order.add (child);

    EXPECT_EQ (order, expectedOrder);

    // The caution item of the previous-versions menu, made with the first menu that offers them.
    row.product = parse (installedOld);
    row.createActionMenu();
    ASSERT_NE (row.versionWarning, nullptr);
    // The caution item stays unparented and is not among the row's children.
    EXPECT_EQ (row.versionWarning->getParentComponent(), nullptr);
    EXPECT_EQ (row.versionWarning->cautionLabel.getText(), VersionWarningItem::cautionText);
    EXPECT_EQ (row.versionWarning->cautionLabel.getFont().getHeight(), 16.0f);
    row.versionWarning->setSize (300, 110);
    // At 300 by 110, the label fills the item less an 8-pixel margin on every side: 300 - 16 = 284
    // wide and 110 - 16 = 94 high.
    EXPECT_EQ (row.versionWarning->cautionLabel.getBounds(), juce::Rectangle<int> (8, 8, 284, 94));
}

TEST_F (LibraryItemTest, LayoutOfA640PixelRow)
{
    // Bundle and product rows differ only in where the EULA button sits.
    for (const auto isBundle : { false, true })
    {
        auto row = makeRow (parse (isBundle ? bundle : paid), isBundle);

        // Widgets made after the row was laid out take their places at once.
        for (auto* button : { &row->installButton, &row->eulaButton, &row->priceButton, &row->cancelButton,
                              &row->menuButton, &row->updateButton })
            row->makeButton (*button);

        row->makeStatusLabel();

        // The right side is laid out leftward from a 20-pixel margin. Install and price end at
        // 620, and the 34-pixel cancel and menu squares start at 640 - 54 = 586. The status symbol
        // sits at 542, the version label at 487 (ending at 542), and the update button at 443.
        // Title and description start at 140 and stop where the update button begins: 140 + 303 =
        // 443.
        const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
            { &row->background, { 0, 0, 640, 86 } },
            { &row->productImage, { 20, 13, 100, 60 } },
            { &row->imageButton, { 20, 13, 100, 60 } },
            { row->installButton.get(), { 500, 24, 120, 34 } },
            { row->eulaButton.get(), { isBundle ? 500 : 450, 24, 45, 34 } },
            { row->priceButton.get(), { 550, 24, 70, 34 } },
            { row->statusLabel.get(), { 440, 24, 146, 34 } },
            { row->cancelButton.get(), { 586, 24, 34, 34 } },
            { row->menuButton.get(), { 586, 24, 34, 34 } },
            { &row->statusIconLabel, { 542, 32, 34, 20 } },
            { &row->versionLabel, { 487, 24, 55, 34 } },
            { row->updateButton.get(), { 443, 24, 34, 34 } },
            { &row->titleLabel, { 140, 13, 303, 34 } },
            { &row->descriptionLabel, { 140, 35, 303, 34 } },
        };

        for (auto& [widget, bounds] : expected)
            EXPECT_EQ (widget->getBounds(), bounds) << (isBundle ? "bundle " : "product ") << widget->getName();
    }

    // Too narrow for texts: they get no width rather than a negative one.
    auto row = makeRow (parse (paid));
    // At width 300 the update button's left edge would be 300 - 197 = 103, which is left of where
    // the texts start at 140, so their widths clamp to zero.
    row->setSize (300, row->itemHeight);
    EXPECT_EQ (row->titleLabel.getWidth(), 0);
    EXPECT_EQ (row->descriptionLabel.getWidth(), 0);
}

TEST_F (LibraryItemTest, IdleRowsShowNoCancelButtonWhereNothingElseCoversIt)
{
    // Rows with nothing else at the cancel button's place (w - 54): offline, nothing installed.
    // Only a running installer download shows it.
    const std::pair<const char*, const char*> cases[] { { "to buy", paid }, { "owned", owned }, { "free", freeware } };
    // Offline rows keep the price and install buttons hidden (see the offline cases in the content
    // test), so nothing else should paint in the cancel button's square.
    setPreference ("onlineMode", "false");

    for (const auto& c : cases)
    {
        auto row = makeRow (parse (c.second));
        EXPECT_FALSE (qvxtest::isMadeAndVisible (row->cancelButton)) << c.first;

        // Captures exactly the cancel button's square, 34 by 34 at (width - 54, 24). Every one of
        // its 1156 pixels must be fully transparent, so any drawing there fails, whatever drew it.
        const auto picture = row->createComponentSnapshot ({ row->getWidth() - 54, 24, 34, 34 });

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << c.first << " draws at " << x << ", " << y;
    }
}

TEST_F (LibraryItemTest, ContentFollowsRecordSessionAndFlags)
{
    struct Case
    {
        const char* name;
        const char* record;
        bool online, signedIn, busy, shopMode, isBundle;
        const char* visible; // V version, P price, E EULA, I install, M menu, S status symbol, U update, L status line
        bool updateEnabled;
    };

    // Patterns in the table: a busy row shows only the status line. The shop hides install and the
    // status symbol and adds the EULA, with a price only when unlicensed. Offline hides price and
    // install and disables update. Bundles never show install or the status symbol. Freeware
    // offers install even when signed out. An owned product with an empty history gets no install
    // button.
    const Case cases[] {
        { "to buy, online", paid, true, false, false, false, false, "PS", false },
        { "to buy, offline", paid, false, false, false, false, false, "S", false },
        { "to buy, shop", paid, false, true, false, true, false, "PE", false },
        { "to buy, busy", paid, true, true, true, false, false, "L", false },
        { "to buy, busy in the shop", paid, true, true, true, true, false, "L", false },
        { "owned, online", owned, true, true, false, false, false, "IS", true },
        { "owned, offline", owned, false, true, false, false, false, "S", false },
        { "owned, shop", owned, true, true, false, true, false, "E", true },
        { "free, online, signed out", freeware, true, false, false, false, false, "IS", true },
        { "owned without any version", ownedNoHistory, true, true, false, false, false, "S", true },
        { "installed, latest", installedLatest, true, true, false, false, false, "VMS", true },
        { "installed, update", installedOld, true, true, false, false, false, "VMSU", true },
        { "installed, update, offline", installedOld, false, true, false, false, false, "VMSU", false },
        { "installed, update, shop", installedOld, true, true, false, true, false, "E", true },
        { "installed, update, unlicensed", installedOldUnlicensed, true, false, false, false, false, "VMSU", false },
        { "installed, update, unlicensed, shop", installedOldUnlicensed, true, false, false, true, false, "PE", false },
        { "installed free, update", installedFreeOld, true, false, false, false, false, "VMSU", true },
        { "inconsistent without any version", inconsistentNoHistory, true, true, false, false, false, "VMS", true },
        { "owned bundle", bundle, true, true, false, false, true, "E", true }, // nothing to buy
        { "owned bundle, offline, shop", bundle, false, false, false, true, true, "E", true },
        { "bundle to buy", bundleToBuy, true, true, false, false, true, "PE", true },
        { "bundle to buy, offline, shop", bundleToBuy, false, false, false, true, true, "PE", true },
    };

    for (const auto& c : cases)
    {
        // Online mode and the account are global, so each case sets both before building its row.
        setPreference ("onlineMode", c.online ? "true" : "false");

        if (c.signedIn)
            currentAccount = std::make_unique<AccountRecord>();
        else
            clearAccount();

        const auto record = parse (c.record);
        auto row = makeRow (record, c.isBundle, c.shopMode, c.busy);

        EXPECT_EQ (visibleWidgets (*row), juce::String (c.visible)) << c.name;

        // The enabled state is checked only where the update button shows, since otherwise the
        // button may not exist.
        if (juce::String (c.visible).contains ("U"))
        {
            EXPECT_EQ (row->updateButton->isEnabled(), c.updateEnabled) << c.name;
        }

        EXPECT_EQ (row->titleLabel.getText(), record["title"].toString()) << c.name;
        EXPECT_EQ (row->descriptionLabel.getText(), record["miniDesc"].toString()) << c.name;
        EXPECT_EQ (row->imageButton.getTooltip(), "Click for more details about " + record["title"].toString())
            << c.name;

        // The price is only written for products with a price (a price of "0" leaves the button).
        const auto price = record["price"].toString();

        if (qvxtest::isMadeAndVisible (row->priceButton))
        {
            // Numeric prices gain two decimals, so 49 shows as the prefix plus 49.00; a price of 0
            // leaves the text empty.
            EXPECT_EQ (row->priceButton->getButtonText(), price == "0" ? "" : euro (price + ".00")) << c.name;
        }

        // Bundles keep the status symbol as construction left it (empty); products show the tick
        // when installed.
        const auto installed = record["hasAnyInstallation"] == juce::var (true) && ! c.isBundle;
        EXPECT_EQ (row->statusIconLabel.getText(), installed ? IconGlyphs::text (IconGlyphs::tick) : "") << c.name;
        EXPECT_EQ (row->statusIconLabel.isEnabled(), installed || c.isBundle) << c.name;
    }
}

TEST_F (LibraryItemTest, UpdateNoticeAndVersionWarnings)
{
    const juce::Colour accent (0xff4dd2ff);

    // Which catalog version counts as newer than the installed one.
    struct VersionCase
    {
        const char* installed;
        const char* newest;
        bool update;
    };

    // Versions compare by their numeric parts, not as text. So 1.10.0 is not older than 1.9.5, 1.2
    // is not older than 1.2.0, and 1.2.1 is newer than 1.2.0.
    for (const auto& v : { VersionCase { "1.10.0", "1.9.5", false }, VersionCase { "1.2", "1.2.0", false },
                           VersionCase { "1.2.0", "1.2.1", true } })
    {
        auto record = parse (installedOld);
        record.getDynamicObject()->setProperty ("highestBinaryVersion", v.installed);
        // versionHistory is replaced by a single entry, so that entry is the newest version the
        // row can see.
        record.getDynamicObject()->setProperty ("versionHistory", juce::Array<juce::var> { v.newest });
        auto row = makeRow (record);

        EXPECT_EQ (qvxtest::isMadeAndVisible (row->updateButton), v.update) << v.installed << " vs " << v.newest;
        EXPECT_EQ (row->versionLabel.getText(), v.installed);
        // The version text takes the accent colour only when an update is offered; otherwise it is
        // white.
        EXPECT_EQ (row->versionLabel.findColour (juce::Label::textColourId),
                   v.update ? accent : juce::Colour (0xffffffff));

        if (v.update)
        {
            EXPECT_EQ (row->updateButton->getTooltip(),
                       "Update version 1.2.1 is available. Click to install the latest version.");
        }
    }

    // Who may take the update: a paid product is for its owner; the note says what is missing.
    struct SuffixCase
    {
        const char* record;
        bool signedIn;
        const char* suffix;
    };

    // For an unlicensed paid product, the note asks a signed-out user to log in and a signed-in
    // user to buy a license. Freeware, and a product already owned, get no note at all.
    for (const auto& s :
         { SuffixCase { installedOldUnlicensed, false, "\n\r(Log into your account to enable this feature)" },
           SuffixCase { installedOldUnlicensed, true, "\n\r(Acquire a license to enable this feature)" },
           SuffixCase { installedFreeOld, false, "" }, SuffixCase { installedFreeOld, true, "" },
           SuffixCase { installedOld, false, "" } })
    {
        if (s.signedIn)
            currentAccount = std::make_unique<AccountRecord>();
        else
            clearAccount();

        auto row = makeRow (parse (s.record));
        EXPECT_TRUE (row->updateButton->getTooltip().endsWith (" is available. Click to install the latest version."
                                                               + juce::String (s.suffix)))
            << s.record << row->updateButton->getTooltip();
    }

    // VST at 1.2.0 and VST3 at 1.1.0, AU and AAX not wanted.
    setPreference ("au_active", "false");
    setPreference ("aax_active", "false");
    // VST, VST3 and AU are all installed, but only VST and VST3 are wanted, so AU at 0.9 is left
    // out of the tooltip. VST3 at 1.1.0 trails the highest binary version 1.2.0, so its line gets
    // the (!) mark.
    auto inconsistent = makeRow (parse (
        R"({"title":"Q","hasLicense":true,"isFreeware":false,"versionHistory":["1.2.0"],"hasAnyInstallation":true,
            "hasAllInstallations":true,"hasConsistentBinaryVersions":false,"highestBinaryVersion":"1.2.0",
            "installed_vst":"/a","installed_vst_version":"1.2.0","installed_vst3":"/b","installed_vst3_version":"1.1.0",
            "installed_au":"/c","installed_au_version":"0.9"})"));
    EXPECT_EQ (inconsistent->versionLabel.getText(), "1.2.0 (!)");
    EXPECT_EQ (
        inconsistent->versionLabel.getTooltip(),
        "Inconsistent versions detected across plugin formats.\n\rVST: 1.2.0\nVST3: 1.1.0 (!)\n\nPlease reinstall to "
        "solve the issue.");
    EXPECT_EQ (inconsistent->versionLabel.findColour (juce::Label::textColourId),
               juce::Colour (0xff00d5ff).withRotatedHue (-0.5f));
    // An inconsistent install shows the update button even though history and the installed
    // version agree, with a tooltip that only names the problem.
    EXPECT_TRUE (qvxtest::isMadeAndVisible (inconsistent->updateButton));
    EXPECT_EQ (inconsistent->updateButton->getTooltip(), "Inconsistent versions detected across plugin formats.");
    EXPECT_EQ (inconsistent->statusIconLabel.getText(), IconGlyphs::text (IconGlyphs::tick));

    // Only VST and AU wanted, VST installed at 1.2.0, AU missing: the warning glyph, and the version
    // marked although only one version is there.
    setPreference ("au_active", "true");
    setPreference ("vst3_active", "false");
    auto incomplete = makeRow (parse (
        R"({"title":"Q","hasLicense":true,"versionHistory":["1.2.0"],"hasAnyInstallation":true,"hasAllInstallations":false,
            "hasConsistentBinaryVersions":true,"highestBinaryVersion":"1.2.0","installed_vst":"/a",
            "installed_vst_version":"1.2.0"})"));
    // hasAllInstallations being false brings the exclamation glyph, in the accent turned half way
    // round the hue wheel.
    EXPECT_EQ (incomplete->statusIconLabel.getText(), IconGlyphs::text (IconGlyphs::exclamation));
    EXPECT_EQ (incomplete->statusIconLabel.findColour (juce::Label::textColourId), accent.withRotatedHue (-0.5f));
    EXPECT_EQ (incomplete->statusIconLabel.getTooltip(),
               "Not all prefered plugin formats installed. Please reinstall to solve the issue.\n\n");
    EXPECT_EQ (incomplete->versionLabel.getText(), "1.2.0 (!)");
    EXPECT_EQ (
        incomplete->versionLabel.getTooltip(),
        "Inconsistent versions detected across plugin formats.\n\rVST: 1.2.0\n\nPlease reinstall to solve the issue.");
    // No update button here: the one installed version already equals the newest history entry.
    EXPECT_FALSE (qvxtest::isMadeAndVisible (incomplete->updateButton));

    // The 32-bit lines only when their switch is on.
    setPreference ("vst_32_active", "true");
    // With these switches only the VST 32-bit line is listed; its 1.0 is below 1.2.0, so it is
    // marked. The VST3 32-bit install does not appear.
    auto legacy = makeRow (parse (
        R"({"title":"Q","hasLicense":true,"versionHistory":["1.2.0"],"hasAnyInstallation":true,"hasAllInstallations":false,
            "highestBinaryVersion":"1.2.0","installed_vst_32":"/a","installed_vst_32_version":"1.0",
            "installed_vst3_32":"/b","installed_vst3_32_version":"1.0"})"));
    EXPECT_EQ (legacy->versionLabel.getTooltip(),
               "Inconsistent versions detected across plugin formats.\n\rVST 32: 1.0 (!)\n"
               "\nPlease reinstall to solve the issue.");
}

TEST_F (LibraryItemTest, PricesShowAsPlainDecimalsWithTheCartColour)
{
    // The price as the store's JSON sends it, and what the row's price button shows (nullptr: no
    // button, the product cannot be bought at that price).
    const std::pair<const char*, const char*> prices[] {
        { "49", "49.00" },
        { "\"49\"", "49.00" },
        { "49.9", "49.90" },
        { "\"49.5\"", "49.50" },
        { "\"49.90\"", "49.90" },
        { "19.99", "19.99" },
        { "\"0.005\"", "0.01" },
        { "\"9.999\"", "10.00" },
        { "\"1234567.89\"", "1234567.89" },
        { "1500000.5", "1500000.50" },
        { "2e6", "2000000.00" },
        { "\"1e3\"", "1000.00" },
        { "\"4.\"", "4.00" },
        { "\".5\"", "0.50" },
        { "1.7e308", nullptr },
        { "\"1.7e308\"", nullptr },
        { "\"NaN\"", nullptr },
        { "\"Infinity\"", nullptr },
        { "\"\"", nullptr },
        { "\"free\"", nullptr },
        { "\"-5\"", nullptr },
        { "{\"amount\": 49}", nullptr },
        { "[49]", nullptr },
        { "true", nullptr },
        { "null", nullptr },
    };

    // Each price goes through parseJsonText, so numbers, strings, exponents, objects, arrays,
    // booleans and null reach the row as their real JSON types. A product row and a bundle row
    // must agree on every one. Amounts round to cents, so 0.005 gives 0.01 and 9.999 gives 10.00,
    // and exponent forms are written out in full. Huge, non-numeric, negative or non-scalar values
    // give no button.
    for (auto& [json, shown] : prices)
    {
        auto record = parse (paid);
        juce::var price;
        ASSERT_TRUE (parseJsonText (juce::String ("{\"price\": ") + json + "}", price).wasOk()) << json;
        record.getDynamicObject()->setProperty ("price", price["price"]);

        for (auto isBundle : { false, true })
        {
            auto row = makeRow (record, isBundle);

            if (shown == nullptr)
            {
                EXPECT_FALSE (qvxtest::isMadeAndVisible (row->priceButton)) << json;
            }
            else
            {
                ASSERT_TRUE (qvxtest::isMadeAndVisible (row->priceButton)) << json;
                EXPECT_EQ (row->priceButton->getButtonText(), euro (shown)) << json;
            }
        }
    }

    // In the cart when an id of "cart" is the product's id exactly.
    struct CartCase
    {
        const char* cart;
        bool inCart;
    };

    // The cart is matched id by id against the product's exact id. So " 12" with a leading space
    // and "120" against 12 do not count, and neither does an empty cart.
    for (const auto& c : { CartCase { "12,7", true }, CartCase { "7,12", true }, CartCase { " 12,7", false },
                           CartCase { "120", false }, CartCase { "", false } })
    {
        setPreference ("cart", c.cart);
        auto row = makeRow (parse (paid));
        EXPECT_EQ (row->priceButton->findColour (juce::TextButton::buttonColourId).getARGB(),
                   c.inCart ? 0xff2e7f9au : 0xff505050u)
            << c.cart;
    }

    // A free price leaves the button as it was.
    auto row = makeRow (parse (paid));
    // Moving to a free record keeps the previous price text rather than clearing it.
    row->product = parse (freeware);
    row->updateContent();
    EXPECT_EQ (row->priceButton->getButtonText(), euro ("49.00"));

    // A shown price that becomes one that cannot be added takes its button away.
    setPreference ("cart", "12");
    row->product = parse (paid);
    row->updateContent();
    ASSERT_TRUE (qvxtest::isMadeAndVisible (row->priceButton));
    // A price of NaN cannot be added, so a button already shown is hidden again.
    row->product.getDynamicObject()->setProperty ("price", "NaN");
    row->updateContent();
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row->priceButton));
}

TEST_F (LibraryItemTest, LongStoreTextsAreShortenedForDisplay)
{
    // 12,800 repetitions of an 8-character word give 102,400 characters, far beyond
    // maxDisplayCharacters.
    const auto huge = juce::String::repeatedString ("Ferrule ", 12'800); // 100 KB
    auto record = parse (installedOld);
    record.getDynamicObject()->setProperty ("title", huge);
    record.getDynamicObject()->setProperty ("miniDesc", huge);
    record.getDynamicObject()->setProperty ("highestBinaryVersion", huge);

    auto row = makeRow (record);
    // The title must equal shortenForDisplay's result exactly. The other texts are only bounded:
    // three extra characters for the description, and room for the tooltip's fixed wording around
    // the title.
    EXPECT_EQ (row->titleLabel.getText(), shortenForDisplay (huge));
    EXPECT_LE (row->descriptionLabel.getText().length(), maxDisplayCharacters + 3);
    EXPECT_LE (row->imageButton.getTooltip().length(), maxDisplayCharacters + 40);
    // The version label is fed the huge highestBinaryVersion, yet must stay within 110 characters.
    EXPECT_LE (row->versionLabel.getText().length(), 110);
    EXPECT_EQ (row->product["title"].toString(), huge) << "the record itself stays whole";
}
