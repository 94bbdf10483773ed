/*
 * Looks formats up by key with a linear search of summaryOrder. findRecordKeys returns a pointer
 * into a static table built in the same order, so table[i] belongs to summaryOrder[i].
 * getRecordKeys falls back to making identifiers for unknown keys.
 */
#include "records/PluginFormatTable.h"

namespace PluginFormatTable
{
const PluginFormat* find (const juce::String& key)
{
    for (auto& format : summaryOrder)
        if (key == format.key)
            return &format;

    return nullptr;
}

const PluginFormatRecordKeys* findRecordKeys (const juce::String& key)
{
    // Made on first use, on whichever thread comes first (a function-local static is made once).
    static const auto table = [] {
        std::array<PluginFormatRecordKeys, summaryOrder.size()> keys;

        for (size_t i = 0; i < summaryOrder.size(); ++i)
            keys[i] = { summaryOrder[i].getInstalledKey(), summaryOrder[i].getInstalledVersionKey() };

        return keys;
    }();

    // The returned pointer refers to a function-local static, so it stays valid for the rest of
    // the program.
    for (size_t i = 0; i < summaryOrder.size(); ++i)
        if (key == summaryOrder[i].key)
            return &table[i];

    return nullptr;
}

PluginFormatRecordKeys getRecordKeys (const juce::String& key)
{
    if (const auto* keys = findRecordKeys (key))
        return *keys;

    // For example, key "foo" gives "installed_foo" and "installed_foo_version", made anew on every
    // call.
    const auto installed = "installed_" + key;
    return { installed, installed + "_version" };
}
} // namespace PluginFormatTable
