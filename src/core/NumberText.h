#pragma once

#include <juce_core/juce_core.h>

/** A decimal number read as JUCE reads one (juce::CharacterFunctions::readDoubleValue, behind
    juce::String::getDoubleValue and the fractions and exponents of JUCE's JSON parser): digits, an
    optional "." and digits, an optional "e" or "E" with a sign and digits. JUCE gathers the
    exponent in an int that nothing guards, so "1e2147483648" is signed overflow; this reads the same
    characters without computing anything that could overflow. */
struct DecimalText
{
    /** Reads the number whose first digit (after any sign) is at digits. */
    explicit DecimalText (const char* digits) noexcept;

    /** The whole digits without their leading zeros: from significantWhole to wholeEnd. */
    const char* significantWhole = nullptr;
    const char* wholeEnd = nullptr;

    /** Where JUCE's reading of the number stops. */
    const char* end = nullptr;

    /** JUCE's int exponent (the one written, plus one for every whole digit beyond the 18th that it
        drops) would overflow. */
    bool exponentOverflows = false;

    /** The whole digits' value is more than an int64 holds. */
    bool isWholeBeyondInt64() const noexcept;
};

/** text.getDoubleValue() when that is a finite number; 0, as for text that is no number, when JUCE
    would overflow reading it ("1e2147483648") or its value is not finite ("1e999", "inf", "nan"). */
double readFiniteDouble (const juce::String& text);
