#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/** The number a text begins with, as the stored filter and scroll step are read: white
    space, then one optional sign, then decimal digits (none give 0). The whole part stops growing at
    limit, so no text can overflow it; position is where the digits end. It keeps its own copy of
    the text: position points into it, and callers pass temporaries (a var's toString()). */
struct LeadingNumber
{
    LeadingNumber (const juce::String& textToRead, juce::int64 limit)
        : text (textToRead)
        , position (text.getCharPointer().findEndOfWhitespace())
    {
        negative = (*position == '-');

        if (*position == '-' || *position == '+')
            ++position;

        for (; *position >= '0' && *position <= '9'; ++position)
            whole = juce::jmin (whole * 10 + (*position - '0'), limit);
    }

    juce::int64 getSigned (juce::int64 magnitude) const noexcept { return negative ? -magnitude : magnitude; }

    const juce::String text;
    juce::String::CharPointerType position;
    bool negative = false;
    juce::int64 whole = 0;
};

/** The whole number a text begins with, read as LeadingNumber reads it ("20px" is 20, " -3" is -3,
    "+4" is 4, "x" is 0), within an int's range: a longer number stays at the limit. */
inline int readLeadingInt (const juce::String& text)
{
    const LeadingNumber number (text, std::numeric_limits<int>::max());
    return static_cast<int> (number.getSigned (number.whole));
}
