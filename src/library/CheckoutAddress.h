#pragma once

#include <juce_core/juce_core.h>

struct AccountRecord;

/** The store's checkout page for a cart: the API base and "checkout.php" with the query parameters
    "t" (the session's token) and "s" (the machine identifier) while someone is signed in, then
    always "i" (the cart as the preference holds it, possibly empty), each escaped as a URL
    parameter. The token and machine identifier are what the store's page needs to know the
    buyer: the address is handed to the browser and written to no log. */
juce::String makeCheckoutAddress (const juce::String& cart, const AccountRecord* account,
                                  const juce::String& machineIdentifier);
