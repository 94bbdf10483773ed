#include "fuzz/FuzzSupport.h"

#include "settings/DataFolders.h"
#include "store/SessionRules.h"

int fuzzSession (const uint8_t* data, size_t size)
{
    const auto text = Fuzzing::textOf (data, size);

    // A login answer fails with a reason, signs in, or both; it fails whenever it does not sign in.
    const auto login = SessionRules::readLoginAnswer (text);
    FUZZ_EXPECT (login.failed || login.signedIn);
    FUZZ_EXPECT (login.failed || login.failure.isEmpty());

    // Only a store that judged the login refuses it, and in its own words, which the login page
    // shows.
    for (const auto status : { 0, 200, 204, 302, 401, 403, 404, 429, 500, 503 })
    {
        if (! SessionRules::isLoginRefusal (status, text))
            continue;

        FUZZ_EXPECT ((status >= 200 && status < 300) || status == 401 || status == 403);
        FUZZ_EXPECT (login.failed && login.failure.isNotEmpty());
        FUZZ_EXPECT (SessionRules::getLoginRefusalText (juce::String (status), text) == login.failure);
    }

    // The store's state and sale, from the catalog as the program keeps it (the scan has said
    // whether the user owns every product).
    auto catalog = SessionRules::readCatalogAnswer (text).catalog;

    if (auto* object = catalog.getDynamicObject())
        object->setProperty ("ownsAllProducts", false);

    FUZZ_EXPECT (! (SessionRules::isMaintenanceAnswer (catalog) && SessionRules::describesActiveStore (catalog)));
    FUZZ_EXPECT (! SessionRules::isDiscountBadgeWanted (catalog, false));

    // The badge says the sale's name, and the per cent off that its rate gives; a rate that cannot
    // be shown as a percentage gives no badge at all.
    const auto badge = SessionRules::makeDiscountBadgeContent (catalog);
    const auto rateText = SessionRules::makeDiscountText (catalog["discountRate"]);
    FUZZ_EXPECT (badge.upperText == catalog["discount"].toString() && badge.tooltip.startsWith ("It's "));
    FUZZ_EXPECT (rateText.has_value() ? badge.lowerText == *rateText && badge.lowerText.endsWith ("% OFF")
                                      : badge.lowerText.isEmpty());

    FUZZ_EXPECT (! SessionRules::isDiscountBadgeWanted (catalog, true) || rateText.has_value());

    // The program's own update: what the store names goes into a version folder of the update
    // cache, or nowhere.
    for (auto* key : { "latestClientVersion", "minClientVersion" })
    {
        const auto target = SessionRules::getClientUpdateTarget (catalog[key].toString());

        if (target != juce::File())
            FUZZ_EXPECT (Fuzzing::liesInside (target.getFullPathName(), getClientUpdateFolder()));
    }

    SessionRules::ClientUpdateState state;
    state.minVersion = catalog["minClientVersion"].toString();
    state.latestVersion = catalog["latestClientVersion"].toString();
    state.cachedVersion = "0.0.0";
    state.online = true;

    const auto decision = SessionRules::decideClientUpdate (state);
    FUZZ_EXPECT (decision.step != SessionRules::ClientUpdateDecision::Step::askToDownloadRequired || decision.required);
    FUZZ_EXPECT (decision.step != SessionRules::ClientUpdateDecision::Step::download
                 || (decision.updateAvailable && ! decision.required));

    return 0;
}

QVX_FUZZ_ENTRY (fuzzSession)
