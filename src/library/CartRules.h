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
/** Whether the product of record can be bought: the one rule behind a row's price button, its
    action menu's cart entry, the shop's list of products and what the cart keeps. The store says
    the user does not own it ("hasLicense" false) and it is not free ("isFreeware" false); a key
    that is missing or neither true nor false (isRecordTrue, isRecordFalse) says neither, so such a
    product cannot be bought. A bundle (isBundle) carries no "isFreeware" (bundles are never free):
    it can be bought when "hasLicense" is false, unless it says it is free. */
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
    be bought (isPurchasable); an id that cannot be bought is left out, as the clean-up would drop
    it at once. An exclusive product empties the cart before it goes in; any other product takes
    every exclusive one out. */
Toggled toggle (juce::StringArray& cart, const juce::String& productId, const Rows& rows);

/** The cart without repeats (the first of each stays, in order) and without ids that cannot be
    bought. */
juce::StringArray cleanUp (const juce::StringArray& cart, const Rows& rows);

/** A price in cents: the record's "price" read as text (getPriceText: a value that is neither a
    number nor a text is 0), its leading decimal number (white space and a sign may come first)
    rounded to whole cents; 0 when the text does not begin with one. */
juce::int64 parsePriceCents (const juce::var& price);

/** The sum of the cart's prices in cents: each product once, at the price of the first row with
    its id (a product listed as a bundle and as software is bought once). */
juce::int64 getTotalCents (const juce::StringArray& cart, const Rows& rows);

/** An amount as the checkout button shows it: "€", the whole euros and two decimals ("€49.90"). */
juce::String formatPrice (juce::int64 cents);

/** The cart button's text: "1 item in cart", otherwise the count and " items in cart". */
juce::String makeCartButtonText (int count);
} // namespace CartRules
