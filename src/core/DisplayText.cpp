#include "core/DisplayText.h"

juce::String shortenForDisplay (const juce::String& text, int maxCharacters)
{
    maxCharacters = juce::jmax (0, maxCharacters);

    // Counting the characters of a huge text costs as much as the cut: look only as far as needed.
    auto end = text.getCharPointer();

    for (int i = 0; i < maxCharacters; ++i)
        if (end.getAndAdvance() == 0)
            return text;

    if (end.isEmpty())
        return text;

    return juce::String (text.getCharPointer(), end) + "...";
}
