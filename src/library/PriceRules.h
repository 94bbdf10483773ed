#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** How the program reads a catalog record's "price" and shows an amount: the one rule behind a
    row's price button, its menu's cart entry, whether a product can be bought and the checkout's
    total. Amounts are whole cents in 64-bit integers, so a total is the exact sum of the prices the
    rows show. */
namespace PriceRules
{
/** The price in whole cents, when the program can add it exactly: a JSON number, or a text that
    holds one and nothing else but white space at either end. A number is digits with an optional
    "." and digits, an optional exponent ("e" or "E", a sign, digits) and an optional sign before
    it all; its exact decimal value counts (a JSON number read as a double counts as the shortest
    decimal that reads back as that double: 1500000.5, 0.1 + 0.2 as 0.30000000000000004), rounded
    half up to whole cents.

    Nothing for whatever cannot be added so: a negative amount, one of more cents than an int64
    holds (1.7e308, whether a number or a text), a text that is no number ("NaN", "Infinity",
    "free", "", "€49", "49,90"), and a value that is neither a number nor a text (a boolean, an
    object, an array, null, a missing key). */
std::optional<juce::int64> readCents (const juce::var& price);

/** An amount as the program shows it: "€", the whole euros and two decimals, always plain decimal
    digits ("€49.90", "€1500000.50", "€0.05"). */
juce::String format (juce::int64 cents);
} // namespace PriceRules
