#include "fuzz/FuzzSupport.h"

#include "library/PriceRules.h"
#include "records/InstallationKeys.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"

namespace
{
/** True when a key that only the installation scan may write is left in the catalog, where
    removeInstallationKeys takes them from. */
bool holdsInstallationKeys (const juce::var& catalog)
{
    for (auto* key : { "ownsAllProducts", "ownsAllProductsExceptOne", "globalPluginConfigurationFile" })
        if (catalog.hasProperty (key))
            return true;

    for (auto* list : { "software", "bundles" })
        if (auto* records = catalog[list].getArray())
            for (auto& record : *records)
                if (auto* object = record.getDynamicObject())
                    for (auto& property : object->getProperties())
                        if (isInstallationKey (property.name.toString()))
                            return true;

    return false;
}
} // namespace

int fuzzCatalog (const uint8_t* data, size_t size)
{
    const auto text = Fuzzing::textOf (data, size);

    // As the cached catalog is read: an object without the scan's keys, or nothing.
    const auto catalog = parseCatalogText (text);
    FUZZ_EXPECT (catalog.isVoid() || isJsonObject (catalog));

    if (isJsonObject (catalog))
    {
        FUZZ_EXPECT (! holdsInstallationKeys (catalog));

        // What the cache holds for it reads back as a catalog at the next start, and writing it
        // leaves the catalog as it was.
        const auto before = juce::JSON::toString (catalog, true);
        const auto cacheText = makeLibraryCacheText (catalog);
        FUZZ_EXPECT (juce::JSON::toString (catalog, true) == before);

        if (cacheText.isNotEmpty())
            FUZZ_EXPECT (isJsonObject (parseCatalogText (cacheText)));
    }

    // As the store's answer is read: refused with a reason, or taken as an object without the
    // scan's keys.
    const auto answer = SessionRules::readCatalogAnswer (text);
    FUZZ_EXPECT (answer.failure.isEmpty() == isJsonObject (answer.catalog));
    FUZZ_EXPECT (answer.failure.isEmpty() || ! answer.hasProducts);

    if (isJsonObject (answer.catalog))
        FUZZ_EXPECT (! holdsInstallationKeys (answer.catalog));

    // A price, as a text of the input's own or as each record's value: whole cents that show as
    // plain decimals and read back as the same cents, or nothing.
    const auto checkPrice = [] (const juce::var& price) {
        if (const auto cents = PriceRules::readCents (price))
        {
            const auto shown = PriceRules::format (*cents);
            FUZZ_EXPECT (*cents >= 0 && shown.fromFirstOccurrenceOf (".", false, false).length() == 2);
            FUZZ_EXPECT (PriceRules::readCents (shown.substring (1)) == cents);
        }
    };

    checkPrice (text);

    for (auto* list : { "software", "bundles" })
        if (auto* records = answer.catalog[list].getArray())
            for (auto& record : *records)
                checkPrice (record["price"]);

    return 0;
}

QVX_FUZZ_ENTRY (fuzzCatalog)
