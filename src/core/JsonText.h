#pragma once

#include <juce_core/juce_core.h>

/** The deepest nesting of arrays and objects that JSON text from outside the program may have. Our
    deepest real text (a catalog: object, product list, product, link list, link) is five levels
    deep; JUCE's parser descends one call per level, so text nested tens of thousands deep would
    overflow the stack before the parser could refuse it. */
constexpr int maxJsonNestingDepth = 64;

/** The failure of parseJsonText for text nested deeper than maxJsonNestingDepth. */
inline constexpr const char* jsonTooDeepMessage = "JSON nested too deeply";

/** The most values (objects, arrays, texts, numbers, true, false and null, at every depth) that
    JSON text from outside the program may hold. The parser makes an object of each, and an object
    or array of one member takes some 250 bytes: 20 million values in a 57 MB answer take 4 GB. The
    largest such text is a catalog, and this holds 2.7 times the largest we measure the program with
    (5000 products, 111,841 values; the built-in catalog has 346), while a whole answer of the
    costliest values, up to every other limit, keeps the program under 600 MB. */
constexpr juce::int64 maxJsonValues = 300000;

/** The failure of parseJsonText for text of more than maxJsonValues values. */
inline constexpr const char* jsonTooManyValuesMessage = "JSON of too many values";

/** True when no array or object in text opens more than maxDepth levels deep. Brackets inside
    strings (double- or single-quoted, as JUCE's parser reads them) do not count. Only the nesting is
    looked at: text that is no JSON at all may pass, the parser judges that. */
bool isJsonNestingWithin (const juce::String& text, int maxDepth = maxJsonNestingDepth);

/** The number of values in JSON text, at every depth, as JUCE's parser finds them (object keys are
    no values), read from the text's brackets, commas, colons and quotes without parsing it: one
    linear pass that makes nothing. What follows the top value is not read, as the parser does not
    read it. For text that does not parse it is never less than the values the parser makes before
    it fails. */
juce::int64 countJsonValues (const juce::String& text);

/** juce::JSON::parse (text, result) for text that came from outside the program (a store's answer,
    a file on disk), with what JUCE's parser gets wrong put right before it sees the text: text
    nested deeper than maxJsonNestingDepth fails with jsonTooDeepMessage, text of more than
    maxJsonValues values with jsonTooManyValuesMessage, and a minus that no digit follows is a
    syntax error (on failure result is left void); a number the program cannot hold (a whole part
    beyond an int64, an exponent beyond an int, a value beyond a double's range) reads as null, the
    rest of the text as it is; an escaped NUL or a surrogate without its other half becomes U+FFFD,
    and an escaped surrogate pair becomes its character. */
juce::Result parseJsonText (const juce::String& text, juce::var& result);
