/*
 * Checks that shortenForDisplay keeps a text of up to the limit's characters whole and cuts a
 * longer one to the limit followed by three dots.
 */
#include "core/DisplayText.h"

#include <gtest/gtest.h>

TEST (DisplayText, LongTextsAreCutWithAnEllipsisAndShortOnesKept)
{
    const struct
    {
        juce::String text;
        int limit;
        juce::String shown;
    } cases[] = {
        { "", 5, "" },
        { "Verb", 5, "Verb" },
        { "Verbs", 5, "Verbs" },
        { "Verbose", 5, "Verbo..." },
        { juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 3,
          juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9...") }, // characters, not bytes
        { "abc", 0, "..." },
        { "abc", -1, "..." },
    };

    // For example "Verbose" with limit 5 keeps its first five characters, "Verbo", and adds "...";
    // a limit of 0 or below leaves only the dots.
    for (const auto& c : cases)
        EXPECT_EQ (shortenForDisplay (c.text, c.limit), c.shown) << c.text << " / " << c.limit;

    const auto huge = juce::String::repeatedString ("x", 1000000);
    // Without a limit, maxDisplayCharacters applies, so a million characters come back as that
    // many plus the three dots.
    EXPECT_EQ (shortenForDisplay (huge).length(), maxDisplayCharacters + 3);
}
