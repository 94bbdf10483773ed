#include "library/LibraryFilter.h"

#include "library/LeadingNumber.h"

namespace LibraryFilter
{
const juce::StringArray& getFilterNames()
{
    static const juce::StringArray names { "All Plugins", "My Plugins - All", "My Plugins - Installed",
                                           "My Plugins - Not installed", "Shop" };
    return names;
}

namespace
{
enum class Truth
{
    isTrue,
    isFalse,
    neither
};

Truth readTruth (const juce::var& value)
{
    if (value.isBool())
        return static_cast<bool> (value) ? Truth::isTrue : Truth::isFalse;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = static_cast<double> (value);

        if (number == 1.0)
            return Truth::isTrue;

        if (number == 0.0)
            return Truth::isFalse;

        return Truth::neither;
    }

    if (value.isString())
    {
        const auto text = value.toString();

        if (text == "1")
            return Truth::isTrue;

        if (text == "0")
            return Truth::isFalse;
    }

    return Truth::neither;
}
} // namespace

bool isKeyTrue (const juce::var& value)
{
    return readTruth (value) == Truth::isTrue;
}

bool isKeyFalse (const juce::var& value)
{
    return readTruth (value) == Truth::isFalse;
}

bool isListed (const juce::var& record, bool isBundle, int filterId)
{
    const auto installed = record["hasAnyInstallation"];
    const auto owned = isKeyTrue (record["hasLicense"]);
    const auto free = isKeyTrue (record["isFreeware"]);

    switch (filterId)
    {
        case allPlugins: return ! isBundle;
        case myPluginsAll: return (! isBundle && isKeyTrue (installed)) || owned || free;
        case myPluginsInstalled: return ! isBundle && isKeyTrue (installed);
        case myPluginsNotInstalled: return ! isBundle && isKeyFalse (installed) && (owned || free);
        case shop: return isBundle || (isKeyFalse (record["hasLicense"]) && isKeyFalse (record["isFreeware"]));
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
        default: return {};
    }
}

int parseViewFilter (const juce::String& text)
{
    if (text.isEmpty())
        return allPlugins;

    // A longer number names no filter either way.
    const LeadingNumber number (text, std::numeric_limits<int>::max());
    return static_cast<int> (number.getSigned (number.whole));
}
} // namespace LibraryFilter
