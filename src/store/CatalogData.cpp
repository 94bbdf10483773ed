#include "store/CatalogData.h"

#include "core/AtomicFile.h"
#include "records/InstallationKeys.h"
#include "settings/DataFolders.h"

#include <QvxResources.h>

namespace
{
/** Keys of the catalog's top level that describe the store, not the products: the cached copy must
    not make a later offline start believe it knows the store's state. */
const char* const storeStateKeys[] = { "apiVersion", "apiStatus", "minClientVersion", "latestClientVersion" };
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
    removeInstallationKeys (catalog);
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

juce::String makeLibraryCacheText (const juce::var& catalog)
{
    auto copy = catalog.clone();
    auto* object = copy.getDynamicObject();

    if (object == nullptr)
        return {};

    for (auto* key : storeStateKeys)
        object->removeProperty (key);

    removeInstallationKeys (copy);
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
