/*
 * Fills a library row from its product record: texts, image, status icon, version label, price and
 * which controls show. updateContent takes online mode and the cart ids, read once. A bundle row
 * hides the install controls and returns early. A product row derives installed, complete, owned,
 * freeware and purchasable flags, sets the status icon and, when installed, the version label and
 * update button, then shows each control from those flags together with busy and shopMode.
 */
#include "library/LibraryItemContent.h"

#include "core/DisplayText.h"
#include "core/VersionTexts.h"
#include "library/CartRules.h"
#include "library/LibraryItem.h"
#include "library/PriceRules.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "theme/IconGlyphs.h"

bool isRecordTrue (const juce::var& value)
{
    // juce::var's equality with a bool is exactly this rule: true == 1 == "1".
    return value == juce::var (true);
}

// Not the negation of isRecordTrue: a missing hasConsistentBinaryVersions is neither, so the
// version label still gets " (!)" (not consistent) but no update button is made for it (not
// inconsistent).
bool isRecordFalse (const juce::var& value)
{
    return value == juce::var (false);
}

namespace
{
// One plugin format in the inconsistency tooltip: the record key whose presence marks it
// installed, the preference that says it is wanted, the record key holding its version, and the
// line's label.
struct FormatLine
{
    const char* bundleKey;
    const char* wantedPreference;
    const char* versionKey;
    const char* label;
};

constexpr FormatLine formatLines[] {
    { "installed_vst_32", "vst_32_active", "installed_vst_32_version", "VST 32: " },
    { "installed_vst", "vst_active", "installed_vst_version", "VST: " },
    { "installed_vst3_32", "vst3_32_active", "installed_vst3_32_version", "VST3 32: " },
    { "installed_vst3", "vst3_active", "installed_vst3_version", "VST3: " },
    { "installed_au", "au_active", "installed_au_version", "AU: " },
    { "installed_aax", "aax_active", "installed_aax_version", "AAX: " },
};

const juce::String inconsistentVersionsText ("Inconsistent versions detected across plugin formats.");

// A key counts as present whatever its value, even an empty text; a record that is not an object
// has no keys.
bool hasProperty (const juce::var& record, const char* key)
{
    auto* object = record.getDynamicObject();
    return object != nullptr && object->hasProperty (key);
}
} // namespace

juce::String describeInconsistentVersions (const juce::var& record,
                                           const std::function<bool (const juce::String&)>& isFormatWanted)
{
    // Versions are compared as text: VST3 "1.2.0" against a highest of "1.2.1" gets " (!)", and so
    // would "1.2" against "1.2.0".
    const auto highest = record["highestBinaryVersion"].toString();
    auto text = inconsistentVersionsText + "\n\r";

    for (const auto& line : formatLines)
    {
        // A format gets a line only when its bundle key exists and its preference is on; either
        // one alone leaves it out.
        if (! hasProperty (record, line.bundleKey) || ! isFormatWanted (line.wantedPreference))
            continue;

        const auto version = record[line.versionKey].toString();
        text << line.label << shortenForDisplay (version, 100) << (version != highest ? " (!)" : "") << "\n";
    }

    return text + "\nPlease reinstall to solve the issue.";
}

LibraryItem::ContentPreferences LibraryItem::ContentPreferences::read()
{
    ContentPreferences preferences;
    preferences.online = isPreferenceOn ("onlineMode");
    preferences.cartIds.addTokens (PreferenceStore::getInstance()->getPreference ("cart"), ",", "");
    return preferences;
}

// Reads the preferences afresh for this one row; the overload below takes a set that was read once
// and can be shared.
void LibraryItem::updateContent()
{
    updateContent (ContentPreferences::read());
}

void LibraryItem::updateContent (const ContentPreferences& preferences)
{
    const auto online = preferences.online;
    const auto& cartIds = preferences.cartIds;

    // Store texts can be of any length; only a readable part of them is laid out.
    const auto title = shortenForDisplay (product["title"].toString());
    descriptionLabel.setText (shortenForDisplay (product["miniDesc"].toString()), juce::dontSendNotification);
    imageButton.setTooltip ("Click for more details about " + title);
    productImage.lookUpImageWhenDrawn (product["productImage"].toString());
    titleLabel.setText (title, juce::dontSendNotification);

    if (isBundle)
    {
        for (auto* widget : std::initializer_list<juce::Component*> { &statusIconLabel, &versionLabel, menuButton.get(),
                                                                      installButton.get(), updateButton.get() })
            if (widget != nullptr)
                widget->setVisible (false);

        showButton (eulaButton, true);

        // A price offers the cart: only a bundle that can go there shows one.
        showPrice (CartRules::canBeBought (product, true), cartIds);
        showStatusLabel (busy);

        // The row was laid out before it knew it shows a bundle, whose licence button sits
        // further right.
        resized();
        return;
    }

    // Each flag is true only for true, 1 or "1"; a missing key counts as false here.
    const auto installed = isRecordTrue (product["hasAnyInstallation"]);
    const auto complete = isRecordTrue (product["hasAllInstallations"]);
    const auto owned = isRecordTrue (product["hasLicense"]);
    const auto freeware = isRecordTrue (product["isFreeware"]);
    const auto purchasable = CartRules::canBeBought (product, false);

    updateInstallationStatus (installed, complete);

    auto updateAvailable = false;

    if (installed)
        updateVersionAndUpdateNotice (complete, updateAvailable);

    // Without a version to ask the store for, nothing offers an installation.
    const auto hasLatestVersion = getVersion (0).isNotEmpty();
    const auto inconsistent = isRecordFalse (product["hasConsistentBinaryVersions"]);

    // E.g. online, owned, not installed, not busy, not in shop mode, with a latest version known:
    // the install button and the status icon show, while the version label, the menu and the
    // update button do not.
    versionLabel.setVisible (! busy && installed && ! shopMode);
    // In shop mode a purchasable price shows when not busy, whatever the online state or
    // installation; outside shop mode it shows only online and before installing.
    showPrice (! busy && purchasable && (shopMode || (online && ! installed)), cartIds);
    showButton (eulaButton, shopMode && ! busy);
    showButton (installButton,
                online && ! shopMode && ! installed && ! busy && (owned || freeware) && hasLatestVersion);
    showButton (menuButton, ! busy && installed && ! shopMode);
    statusIconLabel.setVisible (! busy && ! shopMode);
    showButton (updateButton,
                ! busy && installed && ! shopMode && (updateAvailable || inconsistent) && hasLatestVersion);
    showStatusLabel (busy);

    if (updateButton != nullptr)
        updateButton->setEnabled (online && (owned || freeware));
}

void LibraryItem::showPrice (bool shouldShow, const juce::StringArray& cartIds)
{
    showButton (priceButton, shouldShow);

    // A price of 0 leaves the button's text and colour as they were; a price that cannot be added
    // shows no button (the product cannot be bought).
    const auto cents = PriceRules::readCents (product["price"]);

    if (priceButton == nullptr || ! cents.has_value() || *cents == 0)
        return;

    priceButton->setButtonText (PriceRules::format (*cents));

    // The cart preference holds product ids compared whole: "12" in the cart does not mark product
    // "123".
    const auto inCart = cartIds.contains (product["productId"].toString());
    const juce::Colour face (inCart ? 0xff2e7f9a : 0xff505050);
    // The off and on colour ids get the same face, so toggling the button does not change its
    // colour.
    priceButton->setColour (juce::TextButton::buttonColourId, face);
    priceButton->setColour (juce::TextButton::buttonOnColourId, face);
}

// Three looks: not installed gives an empty, disabled label; installed and complete gives a tick;
// installed but incomplete gives an exclamation mark in the accent turned half round the colour
// wheel, with a reinstall tooltip.
void LibraryItem::updateInstallationStatus (bool installed, bool complete)
{
    const juce::Colour accent (0xff4dd2ff);

    if (! installed)
    {
        statusIconLabel.setText ({}, juce::dontSendNotification);
        statusIconLabel.setEnabled (false);
        statusIconLabel.setColour (juce::Label::textColourId, accent);
        statusIconLabel.setTooltip ({});
        return;
    }

    statusIconLabel.setText (IconGlyphs::text (IconGlyphs::tick), juce::dontSendNotification);
    statusIconLabel.setEnabled (true);
    statusIconLabel.setColour (juce::Label::textColourId, accent);
    statusIconLabel.setTooltip ({});

    if (! complete)
    {
        statusIconLabel.setText (IconGlyphs::text (IconGlyphs::exclamation), juce::dontSendNotification);
        statusIconLabel.setColour (juce::Label::textColourId, accent.withRotatedHue (-0.5f));
        statusIconLabel.setTooltip (
            "Not all prefered plugin formats installed. Please reinstall to solve the issue.\n\n");
    }
}

// Sets the version label and, when needed, the update button, and reports compareVersionNumbers
// (newest, highest) to the caller through updateAvailable.
void LibraryItem::updateVersionAndUpdateNotice (bool complete, bool& updateAvailable)
{
    const auto highest = product["highestBinaryVersion"].toString();
    const auto consistent = isRecordTrue (product["hasConsistentBinaryVersions"]);

    // Only a complete, consistent installation shows its highest version plain; otherwise the
    // label gets " (!)" and a per-format tooltip.
    if (complete && consistent)
    {
        versionLabel.setText (shortenForDisplay (highest, 100), juce::dontSendNotification);
        versionLabel.setTooltip ({});
    }
    else
    {
        versionLabel.setText (shortenForDisplay (highest, 100) + " (!)", juce::dontSendNotification);
        versionLabel.setTooltip (describeInconsistentVersions (product, isPreferenceOn));
    }

    const auto newest = getVersion (0);
    updateAvailable = compareVersionNumbers (newest, highest);

    juce::String suffix;

    // The suffix says what stands between the user and the update: with no account, it applies
    // only to an unlicensed product that is not freeware; with an account, it applies whenever
    // CartRules::isForSale holds.
    if (currentAccount == nullptr)
    {
        if (isRecordFalse (product["hasLicense"]) && ! isRecordTrue (product["isFreeware"]))
            suffix = "\n\r(Log into your account to enable this feature)";
    }
    else if (CartRules::isForSale (product, false))
    {
        suffix = "\n\r(Acquire a license to enable this feature)";
    }

    const juce::Colour accent (0xff4dd2ff);

    // The button is made here only when it will show; one made before keeps its texts current.
    const auto inconsistent = isRecordFalse (product["hasConsistentBinaryVersions"]);
    auto* button = updateButton.get();

    if (button == nullptr && (updateAvailable || inconsistent))
        button = &makeButton (updateButton);

    if (button != nullptr)
    {
        button->setColour (juce::TextButton::textColourOffId, accent);
        button->setColour (juce::TextButton::textColourOnId, accent);
    }

    // An available update takes precedence: a product that is both behind and inconsistent gets
    // the update colour and tooltip.
    if (updateAvailable)
    {
        versionLabel.setColour (juce::Label::textColourId, accent);
        if (button != nullptr)
            button->setTooltip ("Update version " + shortenForDisplay (newest, 100)
                                + " is available. Click to install the latest version." + suffix);
    }
    else if (inconsistent)
    {
        versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff00d5ff).withRotatedHue (-0.5f));

        if (button != nullptr)
            button->setTooltip (inconsistentVersionsText + suffix);
    }
    else
    {
        versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    }
}
