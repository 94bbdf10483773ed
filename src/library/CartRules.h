#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The cart's rules: the preference "cart" holds product ids ("productId" of catalog records) joined
    by ",", in the order they were added. These pure functions read and change such a list against
    the records of the library's rows, in row order; the library page stores the result.

    A record matches an id when it has a "productId" whose text is that id (case-sensitive); a record
    without "productId" matches none. */
namespace CartRules
{
/** Whether the store sells the product of record to this user: the rule behind the shop's list of
    products and the licence notes of a row. The store says the user does not own it ("hasLicense"
    false) and it is not free ("isFreeware" false); a key that is missing or neither true nor false
    (isRecordTrue, isRecordFalse) says neither, so such a product is not for sale. A bundle
    (isBundle) carries no "isFreeware" (bundles are never free): it is for sale when "hasLicense" is
    false, unless it says it is free. */
bool isForSale (const juce::var& record, bool isBundle);

/** Whether the product of record can be bought: the one rule behind a row's price button, its
    action menu's cart entry and what the cart keeps. It is for sale (isForSale) and its "price" is
    an amount the program can add exactly (PriceRules::readCents). */
bool canBeBought (const juce::var& record, bool isBundle);

/** A row of the library as the cart reads it: its record and whether it is a bundle's. */
struct Row
{
    juce::var record;
    bool isBundle = false;
};

using Rows = std::vector<Row>;

/** The ids of a cart text, split at every "," (two commas in a row give an empty id); an empty text
    is the empty cart. The text is taken as it is (callers trim where they mean to). */
juce::StringArray splitCart (const juce::String& text);

/** The ids joined by ",", as the preference stores them. */
juce::String joinCart (const juce::StringArray& ids);

/** An exclusive product is never in the cart with another: its "exclusive" read as text is "true"
    (a JSON true reads "1" and does not count; a missing key reads "false"). */
bool isExclusive (const juce::var& record);

/** A product id can go into the cart when the first row with that id can be bought (canBeBought);
    an id that no row has cannot. */
bool isPurchasable (const juce::String& productId, const Rows& rows);

/** What a toggle did to the cart. */
enum class Toggled
{
    added,
    removed,
    nothing
};

/** Removes every occurrence of productId from cart when it is there, or else adds it when it can
    be bought (isPurchasable) and its price fits into the cart's total (getTotalCents); an id that
    cannot go in is left out, as the clean-up would drop it at once. An exclusive product empties
    the cart before it goes in; any other product takes every exclusive one out. */
Toggled toggle (juce::StringArray& cart, const juce::String& productId, const Rows& rows);

/** The cart without repeats (the first of each stays, in order), without ids that cannot be
    bought, and without those whose price would take the total, added in order, past what whole
    cents in an int64 hold. */
juce::StringArray cleanUp (const juce::StringArray& cart, const Rows& rows);

/** The checkout's total in cents: the exact sum of the prices of what cleanUp keeps of cart, each
    at the price of the first row with its id (a product listed as a bundle and as software is
    bought once). */
juce::int64 getTotalCents (const juce::StringArray& cart, const Rows& rows);

/** The cart button's text: "1 item in cart", otherwise the count and " items in cart". */
juce::String makeCartButtonText (int count);
} // namespace CartRules
