/*
 * Removes installation-scan keys from a catalog. removeInstallationKeys first drops the
 * catalog-level keys. It then passes each record of the "software" and "bundles" arrays to
 * removeFromRecord, which asks isInstallationKey about every property name.
 */
#include "records/InstallationKeys.h"

namespace
{
/** The catalog's own keys that the scan writes next to the records. */
const char* const catalogInstallationKeys[] = { "ownsAllProducts", "ownsAllProductsExceptOne",
                                                "globalPluginConfigurationFile" };

// These names are matched exactly, while the "installed_" and "cachedInstaller_" keys are matched
// by their prefix in isInstallationKey.
const char* const recordSummaryKeys[] = { "pluginConfigurationFile", "hasAnyInstallation", "hasAllInstallations",
                                          "highestBinaryVersion", "hasConsistentBinaryVersions" };

void removeFromRecord (const juce::var& record)
{
    auto* object = record.getDynamicObject();

    if (object == nullptr)
        return;

    // Names are gathered first and removed after the loop, so the property set is never changed
    // while it is being iterated.
    juce::Array<juce::Identifier> names;

    for (auto& property : object->getProperties())
        if (isInstallationKey (property.name.toString()))
            names.add (property.name);

    for (auto& name : names)
        object->removeProperty (name);
}
} // namespace

bool isInstallationKey (const juce::String& key)
{
    if (key.startsWith ("installed_") || key.startsWith ("cachedInstaller_"))
        return true;

    for (auto* summaryKey : recordSummaryKeys)
        if (key == summaryKey)
            return true;

    return false;
}

void removeInstallationKeys (const juce::var& catalog)
{
    auto* object = catalog.getDynamicObject();

    if (object == nullptr)
        return;

    for (auto* name : catalogInstallationKeys)
        object->removeProperty (name);

    // A missing list, or one that is not an array, gives getArray null and is skipped; a record
    // that is not an object is skipped inside removeFromRecord.
    for (auto* list : { "software", "bundles" })
        if (auto* records = catalog[list].getArray())
            for (auto& record : *records)
                removeFromRecord (record);
}
