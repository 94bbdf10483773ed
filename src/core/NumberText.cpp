#include "core/NumberText.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** JUCE keeps this many significant whole digits and counts the ones beyond in its exponent. */
constexpr juce::int64 digitsJuceKeeps = 18;

constexpr juce::int64 largestInt = std::numeric_limits<int>::max();
} // namespace

DecimalText::DecimalText (const char* digits) noexcept
{
    auto* p = digits;

    while (*p == '0')
        ++p;

    significantWhole = p;

    while (isDigit (*p))
        ++p;

    wholeEnd = p;

    if (*p == '.')
        for (++p; isDigit (*p);)
            ++p;

    end = p;

    if (*p != 'e' && *p != 'E')
        return;

    const auto negative = *++p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // "1e" and "1e+" end before the "e", as JUCE reads them.
    if (! isDigit (*p))
        return;

    // JUCE skips the exponent's leading zeros, then adds digit after digit; one past an int's range
    // is far enough to tell.
    juce::int64 exponent = 0;

    for (; isDigit (*p); ++p)
        exponent = juce::jmin (exponent * 10 + (*p - '0'), largestInt + 1);

    end = p;

    const auto droppedDigits =
        juce::jmax ((juce::int64) 0, (juce::int64) (wholeEnd - significantWhole) - digitsJuceKeeps);
    exponentOverflows = exponent > largestInt || (! negative && exponent + droppedDigits > largestInt);
}

bool DecimalText::isWholeBeyondInt64() const noexcept
{
    static constexpr char largest[] = "9223372036854775807";
    const auto length = (size_t) (wholeEnd - significantWhole);
    const auto largestLength = sizeof (largest) - 1;

    return length > largestLength || (length == largestLength && std::memcmp (significantWhole, largest, length) > 0);
}

double readFiniteDouble (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    if (DecimalText (p.getAddress()).exponentOverflows)
        return 0.0;

    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}
