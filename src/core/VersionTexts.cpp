/*
 * Compares dotted version texts number by number, and both public functions are built on that one
 * comparison: one returns the higher text, the other gives a strict greater-than answer.
 */
#include "core/VersionTexts.h"

namespace
{
/** Negative when a is lower than b, 0 when equal, positive when higher. */
int compareVersionTexts (const juce::String& a, const juce::String& b)
{
    juce::StringArray partsA, partsB;
    partsA.addTokens (a, ".", "");
    partsB.addTokens (b, ".", "");

    // The loop runs to the longer text's count, and StringArray gives an empty string past its
    // end, which reads as 0; so "1.0" equals "1", and "1.10" beats "1.9" because 10 > 9.
    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto componentA = partsA[i].getLargeIntValue();
        const auto componentB = partsB[i].getLargeIntValue();

        if (componentA != componentB)
            return componentA > componentB ? 1 : -1;
    }

    return 0;
}
} // namespace

juce::String compareVersions (const juce::String& a, const juce::String& b)
{
    return compareVersionTexts (a, b) >= 0 ? a : b;
}

bool compareVersionNumbers (const juce::String& a, const juce::String& b)
{
    return compareVersionTexts (a, b) > 0;
}
