#pragma once

#include <juce_core/juce_core.h>

/** The longest text the program hands to a label, a row or the overlay. Catalog texts come from
    the store and can be of any length; laying out a text of megabytes (or one "word" of a hundred
    thousand characters) freezes the window, while no real title or description comes near this. */
constexpr int maxDisplayCharacters = 2000;

/** The text as it may be shown: unchanged when it has at most maxCharacters characters, otherwise
    its first maxCharacters characters followed by "...". The data itself is never shortened; only
    what is shown. */
juce::String shortenForDisplay (const juce::String& text, int maxCharacters = maxDisplayCharacters);
