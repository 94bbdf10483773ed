// The row's two menus: what they offer, how they are shown and what a choice does.

#include "core/DisplayText.h"
#include "library/CartRules.h"
#include "library/LibraryItem.h"
#include "library/LibraryItemContent.h"
#include "library/MenuState.h"
#include "library/PriceRules.h"
#include "platform/DesktopServices.h"
#include "settings/PreferenceStore.h"
#include "theme/IconGlyphs.h"
#include "theme/MenuIcon.h"

namespace
{
const juce::Colour white (0xffffffff);

// Every menu icon is drawn at 18 in the given colour, white unless told otherwise.
std::unique_ptr<juce::Drawable> icon (juce::juce_wchar glyph, juce::Colour colour = white)
{
    return createMenuIcon (18.0f, glyph, colour);
}

/** An "additionalInfo" title as the menu shows it, and its icon: videos lose their " (video)"
    ending, everything else its " (article)" ending. */
std::pair<juce::String, juce::juce_wchar> describeAdditionalInfo (const juce::String& title)
{
    // The test is case-sensitive and the cut is not: "Intro (video)" gives "Intro" with the
    // YouTube glyph, and a title without the ending comes back whole.
    if (title.contains ("(video)"))
        return { title.upToFirstOccurrenceOf (" (video)", false, true), IconGlyphs::youtube };

    return { title.upToFirstOccurrenceOf (" (article)", false, true), IconGlyphs::file };
}
} // namespace

// Item ids map back in openInformationEntry: productPageId, operationManualId, and
// firstAdditionalInfoId plus an entry's index.
juce::PopupMenu LibraryItem::createInformationMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);

    menu.addItem (productPageId, "Product page", true, false, icon (IconGlyphs::home));

    // Present whenever the catalog names it, even as an empty text.
    if (auto* object = product.getDynamicObject(); object != nullptr && object->hasProperty ("productManual"))
        menu.addItem (operationManualId, "Operation manual", true, false, icon (IconGlyphs::file));

    menu.addSeparator();

    // A missing or non-array additionalInfo adds nothing after the separator.
    if (auto* entries = product["additionalInfo"].getArray())
    {
        for (int i = 0; i < entries->size(); ++i)
        {
            const auto [text, glyph] = describeAdditionalInfo (entries->getReference (i)["title"].toString());
            menu.addItem (firstAdditionalInfoId + i, shortenForDisplay (text, 200), true, false, icon (glyph));
        }
    }

    return menu;
}

// Built anew on each call from the record and the preferences; its ids are decoded in
// actionMenuCallback.
juce::PopupMenu LibraryItem::createActionMenu()
{
    const auto online = isPreferenceOn ("onlineMode");
    const auto owned = isRecordTrue (product["hasLicense"]);
    const auto freeware = isRecordTrue (product["isFreeware"]);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);

    if (CartRules::canBeBought (product, isBundle))
    {
        juce::StringArray cartIds;
        cartIds.addTokens (PreferenceStore::getInstance()->getPreference ("cart"), ",", "");
        const auto inCart = cartIds.contains (product["productId"].toString());
        // A price that cannot be read is formatted as 0 cents here, while showPrice leaves its
        // button's text unchanged in that case.
        const auto price = PriceRules::format (PriceRules::readCents (product["price"]).value_or (0));

        // The cart entry is greyed out offline but still listed.
        menu.addColouredItem (cartId, (inCart ? "Remove license from cart (" : "Add license to cart (") + price + ")",
                              juce::Colour (0xff4dd2ff), online, false,
                              icon (inCart ? IconGlyphs::cartArrowDown : IconGlyphs::cartPlus,
                                    juce::Colour (0xdd4dd2ff)));
    }

    // Installing, older versions and the changelog are offered only with a licence or for
    // freeware.
    if (owned || freeware)
    {
        // Nothing to install without a version to ask the store for.
        if (const auto latest = getVersion (0); latest.isNotEmpty())
        {
            // Matching texts, e.g. "2.1" installed and "2.1" latest, turn the entry into a
            // reinstall.
            const auto reinstall = product["highestBinaryVersion"].toString() == latest;
            menu.addItem (installLatestId,
                          (reinstall ? "Reinstall version " : "Install version ") + shortenForDisplay (latest, 100)
                              + " (latest)",
                          online, false, icon (IconGlyphs::cloudDownload));
        }

        juce::PopupMenu previousVersions;
        // A missing or non-array versionHistory has size 0.
        const auto numVersions = product["versionHistory"].size();

        // The history's first entry is the latest, offered above, so older versions exist only
        // from two entries on; with fewer, the submenu is added empty and disabled.
        if (numVersions > 1)
        {
            // The warning component is made once and reused by later menus; each menu only refers
            // to it.
            if (versionWarning == nullptr)
                versionWarning = std::make_unique<VersionWarningItem>();

            // Passing false keeps a click on the warning from choosing an item. Entry i below gets
            // id previousVersionBaseId + i: i = 3 becomes base + 3, which actionMenuCallback turns
            // back into 3.
            previousVersions.addCustomItem (versionWarningId, *versionWarning, 300, 110, false);

            // A very long history stops short of the ids of the entries below.
            for (int i = 1; i < numVersions && previousVersionBaseId + i <= lastPreviousVersionId; ++i)
                previousVersions.addItem (previousVersionBaseId + i, shortenForDisplay (getVersion (i), 100));
        }

        menu.addSubMenu ("Install previous version", previousVersions, online && numVersions > 1,
                         icon (IconGlyphs::cloudDownload));
        menu.addItem (changelogId, "Changelog", true, false, icon (IconGlyphs::list));
    }

    const auto installedAndLicensed = isRecordTrue (product["hasAnyInstallation"]) && (owned || freeware);
    const auto settingsFile = product["pluginConfigurationFile"].toString();
    // An empty or relative path never counts, and neither does a path to a missing file or a
    // folder.
    const auto hasSettingsFile = juce::File::isAbsolutePath (settingsFile) && juce::File (settingsFile).existsAsFile();

    // The Cleanup submenu appears only when it has at least one entry.
    if (installedAndLicensed || hasSettingsFile)
    {
        juce::PopupMenu cleanup;

        if (installedAndLicensed)
            cleanup.addItem (uninstallId, "Uninstall", true, false, icon (IconGlyphs::trash));

        if (hasSettingsFile)
            cleanup.addItem (cleanupId, "Delete presets, keys and preferences", true, false, icon (IconGlyphs::eraser));

        menu.addSeparator();
        menu.addSubMenu ("Cleanup", cleanup, true, icon (IconGlyphs::eraser));
    }

    return menu;
}

void LibraryItem::showMenu (juce::PopupMenu menu, juce::Button& button, void (*callback) (int, LibraryItem*))
{
    // An empty menu is never shown, so no callback would ever clear the flag.
    if (menu.getNumItems() == 0)
        return;

    // forComponent hands the callback a null row if the row was deleted while the menu was open,
    // hence the null checks there.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&button)
                            .withMinimumWidth (button.getWidth())
                            .withStandardItemHeight (30),
                        juce::ModalCallbackFunction::forComponent (callback, this));
    // Set once the menu is up; each callback clears it, even when its row is gone.
    setPopupMenuOpen (true);
}

void LibraryItem::infoMenuCallback (int result, LibraryItem* item)
{
    if (item != nullptr)
        item->openInformationEntry (result);

    setPopupMenuOpen (false);
}

// Ids below firstAdditionalInfoId or past the last additionalInfo entry match nothing and open no
// page.
void LibraryItem::openInformationEntry (int result)
{
    juce::String address;

    if (result == productPageId)
        address = product["productPage"].toString();
    else if (result == operationManualId)
        address = product["productManual"].toString();
    else if (auto* entries = product["additionalInfo"].getArray();
             entries != nullptr && juce::isPositiveAndBelow (result - firstAdditionalInfoId, entries->size()))
        address = entries->getReference (result - firstAdditionalInfoId)["url"].toString();

    // Only web pages open, and only through the desktop's launcher.
    if (address.isNotEmpty())
        openWebPage (address);
}

void LibraryItem::actionMenuCallback (int result, LibraryItem* item)
{
    // An action may ask a question in a box of its own, during which the row can be deleted: the
    // row is not touched here after its action.
    if (item != nullptr)
    {
        // Ids above previousVersionBaseId up to lastPreviousVersionId carry the version index
        // given in createActionMenu; an id that matches no branch does nothing.
        if (result == installLatestId)
            item->confirmFreewareEula (0);
        else if (result == cartId)
            item->toggleCartItem();
        else if (result == changelogId)
            item->showChangelog();
        else if (result > previousVersionBaseId && result <= lastPreviousVersionId)
            item->confirmFreewareEula (result - previousVersionBaseId);
        else if (result == uninstallId)
            item->uninstallProduct();
        else if (result == cleanupId)
            item->cleanUpPluginSettings();
    }

    // Cleared whatever was chosen, also when the menu was dismissed.
    setPopupMenuOpen (false);
}
