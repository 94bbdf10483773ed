#pragma once

#include <juce_core/juce_core.h>

/** The deepest nesting of arrays and objects that JSON text from outside the program may have. Our
    deepest real text (a catalog: object, product list, product, link list, link) is five levels
    deep; JUCE's parser descends one call per level, so text nested tens of thousands deep would
    overflow the stack before the parser could refuse it. */
constexpr int maxJsonNestingDepth = 64;

/** The failure of parseJsonText for text nested deeper than maxJsonNestingDepth. */
inline constexpr const char* jsonTooDeepMessage = "JSON nested too deeply";

/** True when no array or object in text opens more than maxDepth levels deep. Brackets inside
    strings (double- or single-quoted, as JUCE's parser reads them) do not count. Only the nesting is
    looked at: text that is no JSON at all may pass, the parser judges that. */
bool isJsonNestingWithin (const juce::String& text, int maxDepth = maxJsonNestingDepth);

/** juce::JSON::parse (text, result) for text that came from outside the program (a store's answer,
    a file on disk), with what JUCE's parser gets wrong put right before it sees the text: text
    nested deeper than maxJsonNestingDepth fails with jsonTooDeepMessage, and a minus that no digit
    follows is a syntax error (on failure result is left void); an escaped NUL or a surrogate
    without its other half becomes U+FFFD, and an escaped surrogate pair becomes its character. */
juce::Result parseJsonText (const juce::String& text, juce::var& result);
