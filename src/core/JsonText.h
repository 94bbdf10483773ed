#pragma once

#include <juce_core/juce_core.h>

/** The deepest nesting of arrays and objects that JSON text from outside the program may have. Our
    deepest real text (a catalog: object, product list, product, link list, link) is five levels
    deep; a reader descends one call per level, so text nested tens of thousands deep would
    overflow the stack if nothing stopped it. */
constexpr int maxJsonNestingDepth = 64;

/** The failure of parseJsonText for text nested deeper than maxJsonNestingDepth. */
inline constexpr const char* jsonTooDeepMessage = "JSON nested too deeply";

/** JSON text from outside the program (a store's answer, a file on disk) read as juce::JSON::parse
    (text, result) reads it: the same values of the same types, and a failure for the same texts,
    with three differences. An array or object nested deeper than maxJsonNestingDepth fails with
    jsonTooDeepMessage before the reader descends into it. An escaped NUL or surrogate without its
    other half becomes U+FFFD (JUCE failed the whole text for the one, and made text that is no
    UTF-8 of the other), and an escaped surrogate pair becomes its character. A minus that no digit
    follows is a syntax error (JUCE made some number of it). On failure, result is void. */
juce::Result parseJsonText (const juce::String& text, juce::var& result);
