#include "library/PriceRules.h"
#include "core/JsonText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace PriceRules;

namespace
{
constexpr auto largestCents = std::numeric_limits<juce::int64>::max(); // €92233720368547758.07

juce::String euro (const juce::String& amount)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + amount;
}

/** A price as the store's JSON sends it (the text of a number or of a string), read as the
    program reads the store's answers. */
juce::var jsonPrice (const char* json)
{
    juce::var record;
    EXPECT_TRUE (parseJsonText ("{\"price\": " + juce::String::fromUTF8 (json) + "}", record).wasOk()) << json;
    return record["price"];
}
} // namespace

TEST (PriceRules, AmountsAreReadExactlyToWholeCentsAsNumbersAndAsTexts)
{
    // Each price as the store sends it in JSON, number or string, and its cents (-1: cannot be
    // added, so cannot be bought).
    const std::pair<const char*, juce::int64> cases[] = {
        { "49", 4900 },
        { "\"49\"", 4900 },
        { "49.9", 4990 },
        { "\"49.90\"", 4990 },
        { "19.99", 1999 },
        { "0.05", 5 },
        { "\"12.344\"", 1234 },
        { "\"12.345\"", 1235 }, // half a cent rounds up
        { "12.345", 1235 },     // the double nearest 12.345 is below it; the store wrote 12.345
        { "\"12.999\"", 1300 },
        { "\"0.0049999\"", 0 },
        { "\" 12 \"", 1200 },
        { "\"+3\"", 300 },
        { "\"7.\"", 700 },
        { "\".5\"", 50 },
        { "\"000000000000000000000000049.90\"", 4990 },
        { "0", 0 },
        { "\"-0.00\"", 0 },
        // JUCE's exponent form and the exponents the store may write: their exact values.
        { "1500000.5", 150000050 },
        { "2e6", 200000000 },
        { "2000000", 200000000 },
        { "\"1e3\"", 100000 },
        { "\"1E-2\"", 1 },
        { "1.5e-3", 0 },
        { "\"1e-2147483649\"", 0 },
        // Up to the most cents an int64 holds, and not a cent more.
        { "\"92233720368547758.07\"", largestCents },
        { "\"92233720368547758.074\"", largestCents },
        { "\"9223372036854775807e-2\"", largestCents },
        { "\"92233720368547758.075\"", -1 }, // rounds past it
        { "\"92233720368547758.08\"", -1 },
        { "92233720368547758", 9223372036854775800 },
        { "92233720368547759", -1 },
        { "9223372036854775807", -1 },
        { "1.7e308", -1 },
        { "\"1.7e308\"", -1 },
        { "\"1e2147483648\"", -1 },
        { "\"1e99999999999999999999\"", -1 },
        { "99999999999999999999", -1 }, // past an int64: JSON reading makes it null
        { "1e999", -1 },
        // No amount at all.
        { "\"NaN\"", -1 },
        { "\"Infinity\"", -1 },
        { "\"-inf\"", -1 },
        { "\"-5\"", -1 },
        { "-5", -1 },
        { "\"-0.001\"", -1 },
        { "\"\"", -1 },
        { "\"free\"", -1 },
        { "\"\xe2\x82\xac"
          "49\"",
          -1 },
        { "\"49,90\"", -1 },
        { "\"49 EUR\"", -1 },
        { "\"1e\"", -1 },
        { "\"1.2.3\"", -1 },
        { "\"0x10\"", -1 },
        { "\".\"", -1 },
        { "\"--1\"", -1 },
        { "true", -1 },
        { "false", -1 },
        { "null", -1 },
        { "[49]", -1 },
        { "{\"amount\": 49}", -1 },
    };

    for (auto& [json, cents] : cases)
    {
        const auto read = readCents (jsonPrice (json));
        EXPECT_EQ (read.value_or (-1), cents) << json;
    }

    // Doubles that no JSON text makes, and values that are no price.
    EXPECT_EQ (readCents (0.1 + 0.2).value_or (-1), 30);
    EXPECT_FALSE (readCents (std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE (readCents (std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE (readCents (juce::var()).has_value());
    EXPECT_FALSE (readCents (juce::var::undefined()).has_value());

    // A text of a hundred thousand digits is read to its end without growing anything.
    EXPECT_EQ (readCents ("1" + juce::String::repeatedString ("0", 100000) + "e-100000").value_or (-1), 100);
    EXPECT_FALSE (readCents (juce::String::repeatedString ("9", 100000)).has_value());
}

TEST (PriceRules, AmountsShowAsPlainDecimals)
{
    const std::pair<juce::int64, const char*> shown[] = {
        { 4900, "49.00" },
        { 4990, "49.90" },
        { 5, "0.05" },
        { 0, "0.00" },
        { 123456, "1234.56" },
        { 150000050, "1500000.50" },
        { 200000000, "2000000.00" },
        { largestCents, "92233720368547758.07" },
        { -500, "-5.00" },
        { std::numeric_limits<juce::int64>::min(), "-92233720368547758.08" },
    };

    for (auto& [cents, text] : shown)
        EXPECT_EQ (format (cents), euro (text)) << cents;
}
