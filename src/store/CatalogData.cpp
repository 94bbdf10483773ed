#include "store/CatalogData.h"

#include "core/AtomicFile.h"
#include "settings/DataFolders.h"

#include <QvxResources.h>

namespace
{
/** Keys of the catalog's top level that describe the store, not the products: the cached copy must
    not make a later offline start believe it knows the store's state. */
const char* const storeStateKeys[] = { "apiVersion", "apiStatus", "minClientVersion", "latestClientVersion" };

const char* const scanOnlyKeys[] = { "pluginConfigurationFile", "hasAnyInstallation", "hasAllInstallations",
                                     "highestBinaryVersion", "hasConsistentBinaryVersions" };

void removeScanOnlyKeysFromRecords (const juce::var& records)
{
    if (auto* array = records.getArray())
    {
        for (auto& record : *array)
        {
            if (auto* object = record.getDynamicObject())
            {
                juce::StringArray doomed;

                for (auto& property : object->getProperties())
                    if (isScanOnlyKey (property.name.toString()))
                        doomed.add (property.name.toString());

                for (auto& key : doomed)
                    object->removeProperty (key);
            }
        }
    }
}
} // namespace

bool isJsonObject (const juce::var& value)
{
    // An array is an "object" to juce::var too; a catalog must be a real JSON object.
    return value.getDynamicObject() != nullptr;
}

juce::var parseBuiltInCatalog()
{
    const auto text = juce::String::fromUTF8 (QvxResources::BuiltInCatalog_json, QvxResources::BuiltInCatalog_jsonSize);
    return parseCatalogText (text);
}

juce::var parseCatalogText (const juce::String& text)
{
    juce::var parsed;

    if (juce::JSON::parse (text, parsed).failed() || ! isJsonObject (parsed))
        return {};

    auto catalog = parsed.clone();
    removeScanOnlyKeys (catalog);
    return catalog;
}

juce::var loadCatalog()
{
    auto catalog = parseBuiltInCatalog();
    const juce::File cacheFile (getLibraryCacheFile());

    if (cacheFile.existsAsFile())
    {
        auto cached = parseCatalogText (cacheFile.loadFileAsString());

        if (isJsonObject (cached))
            catalog = cached;
    }

    return catalog;
}

bool isScanOnlyKey (const juce::String& key)
{
    if (key.startsWith ("installed_") || key.startsWith ("cachedInstaller_"))
        return true;

    for (auto* scanOnly : scanOnlyKeys)
        if (key == scanOnly)
            return true;

    return false;
}

void removeScanOnlyKeys (const juce::var& catalog)
{
    removeScanOnlyKeysFromRecords (catalog["software"]);
    removeScanOnlyKeysFromRecords (catalog["bundles"]);
}

juce::String makeLibraryCacheText (const juce::var& catalog)
{
    auto copy = catalog.clone();
    auto* object = copy.getDynamicObject();

    if (object == nullptr)
        return {};

    for (auto* key : storeStateKeys)
        object->removeProperty (key);

    removeScanOnlyKeys (copy);
    object->setProperty ("sessionEnd", juce::String());
    object->setProperty ("authenticated", 0);

    juce::MemoryOutputStream out;
    out.writeText (juce::JSON::toString (copy), false, false, "\r\n");
    return out.toUTF8();
}

bool writeLibraryCache (const juce::var& catalog)
{
    if (! isJsonObject (catalog))
        return false;

    const juce::File cacheFile (getLibraryCacheFile());

    if (! cacheFile.getParentDirectory().createDirectory())
        return false;

    return writeFileAtomically (cacheFile, makeLibraryCacheText (catalog));
}
