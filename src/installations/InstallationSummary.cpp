#include "installations/InstallationSummary.h"

#include "core/VersionTexts.h"
#include "records/PluginFormatTable.h"
#include "records/RecordKeys.h"
#include "settings/PreferenceStore.h"

FormatSwitches FormatSwitches::read()
{
    FormatSwitches switches;

    for (size_t i = 0; i < PluginFormatTable::summaryOrder.size(); ++i)
        switches.on[i] = isPreferenceOn (PluginFormatTable::summaryOrder[i].getActivePreference());

    return switches;
}

void summarizeInstallation (const juce::var& record)
{
    // Only a record that gets keys needs the switches.
    if (record.getDynamicObject() != nullptr)
        summarizeInstallation (record, FormatSwitches::read());
}

void summarizeInstallation (const juce::var& record, const FormatSwitches& switches)
{
    auto* object = record.getDynamicObject();

    if (object == nullptr)
        return;

    // Identifiers made once, as the record keys are (records/RecordKeys.h).
    static const juce::Identifier has32bitKey ("has32bitComponents"), allKey ("hasAllInstallations"),
        consistentKey ("hasConsistentBinaryVersions"), highestKey ("highestBinaryVersion");

    const auto& has32bit = record[has32bitKey];
    const auto skip32bit = has32bit.isBool() && ! static_cast<bool> (has32bit);

    // One reading of each examined format (the switches were read at one moment too), so that the
    // four keys agree with each other even when the message thread changes a switch meanwhile.
    struct Examined
    {
        bool wanted, installed, hasVersion;
        juce::String version;
    };

    juce::Array<Examined> examined;

    for (size_t i = 0; i < PluginFormatTable::summaryOrder.size(); ++i)
    {
        const auto& format = PluginFormatTable::summaryOrder[i];

        if (skip32bit && ! format.isScanned())
            continue;

        // Every format of the table has its keys there.
        const auto& keys = *PluginFormatTable::findRecordKeys (format.key);
        examined.add ({ switches.on[i], object->hasProperty (keys.installed),
                        object->hasProperty (keys.installedVersion),
                        object->getProperty (keys.installedVersion).toString() });
    }

    auto any = false;
    auto all = true;
    juce::String highest ("0.0.0");

    for (auto& f : examined)
    {
        if (! f.wanted)
            continue;

        any = any || f.installed;
        all = all && f.installed;

        if (f.hasVersion)
            highest = compareVersions (highest, f.version);
    }

    auto consistent = true;

    for (auto& f : examined)
        if (f.wanted && f.hasVersion && f.version != highest)
            consistent = false;

    object->setProperty (RecordKeys::hasAnyInstallation(), any);
    object->setProperty (allKey, any && all);
    object->setProperty (consistentKey, consistent);
    object->setProperty (highestKey, highest);
}
