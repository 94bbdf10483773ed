/*
 * Decides which catalog records each view filter lists, what an empty list says, and which filter
 * a stored text selects. isListed reads three record keys through isRecordTrue and isRecordFalse,
 * and the shop filter defers to CartRules::isForSale. parseViewFilter reads an id with
 * readLeadingInt, and an id naming no filter falls to isListed's default, listing nothing.
 */
#include "library/LibraryFilter.h"

#include "library/CartRules.h"
#include "library/LeadingNumber.h"
#include "library/LibraryItemContent.h"
#include "records/RecordKeys.h"

namespace LibraryFilter
{
const juce::StringArray& getFilterNames()
{
    static const juce::StringArray names { "All Plugins", "My Plugins - All", "My Plugins - Installed",
                                           "My Plugins - Not installed", "Shop" };
    return names;
}

bool isListed (const juce::var& record, bool isBundle, int filterId)
{
    const auto& installed = record[RecordKeys::hasAnyInstallation()];
    const auto& license = record[RecordKeys::hasLicense()];
    const auto& freeware = record[RecordKeys::isFreeware()];
    const auto owned = isRecordTrue (license);
    const auto free = isRecordTrue (freeware);

    switch (filterId)
    {
        case allPlugins: return ! isBundle;
        // Owned or free records list whatever their kind, so a licensed bundle shows here though
        // allPlugins hides it.
        case myPluginsAll: return (! isBundle && isRecordTrue (installed)) || owned || free;
        case myPluginsInstalled: return ! isBundle && isRecordTrue (installed);
        // Requires isRecordFalse rather than the negation of isRecordTrue, so a key reading as
        // neither lists under neither filter 3 nor 4.
        case myPluginsNotInstalled: return ! isBundle && isRecordFalse (installed) && (owned || free);
        case shop: return isBundle || CartRules::isForSale (record, false);
        default: return false;
    }
}

juce::String getEmptyListText (int filterId)
{
    switch (filterId)
    {
        case myPluginsInstalled: return "No plugins installed";
        case myPluginsNotInstalled: return "All plugins installed";
        case shop: return "Your collection is complete";
        // Empty keeps the label's earlier text, since filterBuiltRows only sets non-empty texts.
        default: return {};
    }
}

int parseViewFilter (const juce::String& text)
{
    // For example, "" gives 1, " +4x" gives 4, and "shop" gives 0.
    if (text.isEmpty())
        return allPlugins;

    // A longer number names no filter either way.
    return readLeadingInt (text);
}
} // namespace LibraryFilter
