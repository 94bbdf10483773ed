/*
 * Checks the checkout address built from a cart, an optional account and a machine string. Every
 * value is percent-encoded, and only a signed-in account puts its token and the machine ahead of
 * the cart.
 */
#include "library/CheckoutAddress.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"

#include <gtest/gtest.h>

TEST (CheckoutAddress, SignedInItCarriesTokenMachineAndCartInThatOrder)
{
    AccountRecord account;
    account.token = "to ken&1";

    const auto address = makeCheckoutAddress ("101,102", &account, "m/1");
    // A space becomes %20, & becomes %26, / becomes %2F and a comma becomes %2C, so no value can
    // end or split a parameter.
    EXPECT_EQ (address, StoreApiBaseUrl + "checkout.php?t=to%20ken%261&s=m%2F1&i=101%2C102");

    // The store reads back exactly what was sent.
    const juce::URL url (address);
    EXPECT_EQ (url.getParameterNames(), juce::StringArray ("t", "s", "i"));
    EXPECT_EQ (url.getParameterValues(), juce::StringArray ("to ken&1", "m/1", "101,102"));
}

TEST (CheckoutAddress, SignedOutOnlyTheCartEvenWhenEmpty)
{
    EXPECT_EQ (makeCheckoutAddress ("101", nullptr, "ignored"), StoreApiBaseUrl + "checkout.php?i=101");

    // With no account, the machine string is dropped whatever it holds. An empty cart still leaves
    // an empty i parameter.
    const juce::URL empty (makeCheckoutAddress ("", nullptr, {}));
    EXPECT_EQ (empty.getParameterNames(), juce::StringArray ("i"));
    EXPECT_EQ (empty.getParameterValues(), juce::StringArray (""));
    EXPECT_TRUE (empty.toString (false).endsWith ("/api/checkout.php"));
}
