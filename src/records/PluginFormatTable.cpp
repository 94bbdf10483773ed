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
} // namespace PluginFormatTable
