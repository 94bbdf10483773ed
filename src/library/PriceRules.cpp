#include "library/PriceRules.h"

#include <charconv>
#include <limits>
#include <string>

namespace PriceRules
{
namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** value * 10 + digit, false when that passes what an int64 holds. */
bool appendDigit (juce::int64& value, char digit)
{
    juce::int64 result = 0;

    if (__builtin_mul_overflow (value, (juce::int64) 10, &result)
        || __builtin_add_overflow (result, (juce::int64) (digit - '0'), &result))
        return false;

    value = result;
    return true;
}

/** The cents of a decimal number's text (see readCents), computed from its digits alone: no
    floating point, and nothing that can overflow however long the digits or the exponent. */
std::optional<juce::int64> readDecimalCents (const std::string& text)
{
    auto p = text.c_str();
    const auto negative = (*p == '-');

    if (*p == '-' || *p == '+')
        ++p;

    // The digits of the whole part and of the fraction as one run: the value is that run's integer
    // times ten to the power (exponent - number of fraction digits).
    std::string digits;
    juce::int64 fractionDigits = 0;

    for (; isDigit (*p); ++p)
        digits += *p;

    if (*p == '.')
    {
        for (++p; isDigit (*p); ++p, ++fractionDigits)
            digits += *p;
    }

    if (digits.empty())
        return std::nullopt;

    // The exponent stops growing long before an int64 could overflow: any exponent beyond the
    // number's own length decides alike.
    juce::int64 exponent = 0;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        const auto negativeExponent = (*p == '-');

        if (*p == '-' || *p == '+')
            ++p;

        if (! isDigit (*p))
            return std::nullopt;

        constexpr juce::int64 exponentCap = 1'000'000'000'000LL;

        for (; isDigit (*p); ++p)
            exponent = juce::jmin (exponent * 10 + (*p - '0'), exponentCap);

        if (negativeExponent)
            exponent = -exponent;
    }

    if (*p != '\0')
        return std::nullopt;

    const auto first = digits.find_first_not_of ('0');

    if (first == std::string::npos)
        return 0; // zero, whatever its sign and exponent

    if (negative)
        return std::nullopt;

    digits.erase (0, first);

    // The number of the digits that make whole cents; the one after them rounds.
    const auto length = (juce::int64) digits.size();
    const auto wholeCentDigits = length + exponent - fractionDigits + 2;

    if (wholeCentDigits > std::numeric_limits<juce::int64>::digits10 + 1)
        return std::nullopt;

    juce::int64 cents = 0;

    for (juce::int64 i = 0; i < wholeCentDigits; ++i)
        if (! appendDigit (cents, i < length ? digits[(size_t) i] : '0'))
            return std::nullopt;

    if (wholeCentDigits >= 0 && wholeCentDigits < length && digits[(size_t) wholeCentDigits] >= '5'
        && __builtin_add_overflow (cents, (juce::int64) 1, &cents))
        return std::nullopt;

    return cents;
}
} // namespace

std::optional<juce::int64> readCents (const juce::var& price)
{
    if (price.isString())
        return readDecimalCents (price.toString().trim().toStdString());

    if (price.isInt() || price.isInt64())
        return readDecimalCents (std::to_string ((juce::int64) price));

    if (price.isDouble())
    {
        // The shortest text that reads back as the same double: what the store wrote, for every
        // number it could write that a double holds.
        char text[64] = {};
        const auto written = std::to_chars (text, text + sizeof (text) - 1, (double) price);

        if (written.ec != std::errc())
            return std::nullopt;

        return readDecimalCents (std::string (text, written.ptr));
    }

    return std::nullopt;
}

juce::String format (juce::int64 cents)
{
    // The magnitude as unsigned: the lowest int64 has no positive twin.
    const auto magnitude = cents < 0 ? 0 - (juce::uint64) cents : (juce::uint64) cents;
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + (cents < 0 ? "-" : "")
        + juce::String (magnitude / 100) + "." + juce::String ((int) (magnitude % 100)).paddedLeft ('0', 2);
}
} // namespace PriceRules
