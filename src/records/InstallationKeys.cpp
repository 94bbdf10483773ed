#include "records/InstallationKeys.h"

namespace
{
bool isScanKey (const juce::String& name)
{
    return name.startsWith ("installed_") || name.startsWith ("cachedInstaller_") || name == "hasAnyInstallation"
        || name == "hasAllInstallations" || name == "hasConsistentBinaryVersions" || name == "highestBinaryVersion"
        || name == "pluginConfigurationFile";
}

void removeScanKeys (const juce::var& record)
{
    auto* object = record.getDynamicObject();

    if (object == nullptr)
        return;

    juce::Array<juce::Identifier> names;

    for (auto& property : object->getProperties())
        if (isScanKey (property.name.toString()))
            names.add (property.name);

    for (auto& name : names)
        object->removeProperty (name);
}
} // namespace

void removeInstallationKeys (const juce::var& catalog)
{
    auto* object = catalog.getDynamicObject();

    if (object == nullptr)
        return;

    for (auto* name : { "ownsAllProducts", "ownsAllProductsExceptOne", "globalPluginConfigurationFile" })
        object->removeProperty (name);

    for (auto* list : { "software", "bundles" })
        if (auto* records = catalog[list].getArray())
            for (auto& record : *records)
                removeScanKeys (record);
}
