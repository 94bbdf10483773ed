/*
 * Builds the store's checkout URL. The token and machine identifier are added only when account is
 * non-null, the cart always, and toString (true) keeps the query in the result.
 */
#include "library/CheckoutAddress.h"

#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"

juce::String makeCheckoutAddress (const juce::String& cart, const AccountRecord* account,
                                  const juce::String& machineIdentifier)
{
    juce::StringPairArray parameters;

    if (account != nullptr)
    {
        parameters.set ("t", account->token);
        parameters.set ("s", machineIdentifier);
    }

    parameters.set ("i", cart);

    return juce::URL (StoreApiBaseUrl + CheckoutEndpoint).withParameters (parameters).toString (true);
}
