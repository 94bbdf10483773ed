#include "fuzz/FuzzSupport.h"

#include "core/JsonText.h"

namespace
{
bool isCleanText (const juce::String& text)
{
    for (auto c : text)
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;

    return true;
}

/** What the parser made of the text: its values (at every depth), the deepest nesting of arrays
    and objects, and whether every text and key is free of surrogates. */
struct Made
{
    juce::int64 values = 0;
    int depth = 0;
    bool cleanTexts = true;
};

void measure (const juce::var& value, int depth, Made& made)
{
    ++made.values;

    if (value.isString())
        made.cleanTexts = made.cleanTexts && isCleanText (value.toString());

    if (auto* array = value.getArray())
    {
        made.depth = juce::jmax (made.depth, depth + 1);

        for (auto& element : *array)
            measure (element, depth + 1, made);
    }
    else if (auto* object = value.getDynamicObject())
    {
        made.depth = juce::jmax (made.depth, depth + 1);

        for (auto& property : object->getProperties())
        {
            made.cleanTexts = made.cleanTexts && isCleanText (property.name.toString());
            measure (property.value, depth + 1, made);
        }
    }
}
} // namespace

int fuzzJson (const uint8_t* data, size_t size)
{
    const auto text = Fuzzing::textOf (data, size);
    juce::var result;
    const auto parsed = parseJsonText (text, result);

    if (parsed.failed())
    {
        FUZZ_EXPECT (result.isVoid());
        return 0;
    }

    // Within the bounds the text was judged by before it was parsed, and the texts made are
    // characters (an escaped surrogate without its other half is U+FFFD).
    Made made;
    measure (result, 0, made);
    FUZZ_EXPECT (made.depth <= maxJsonNestingDepth);
    // (Empty text parses too, to nothing, which counts one here.)
    FUZZ_EXPECT (made.values <= juce::jmax ((juce::int64) 1, countJsonValues (text)));
    FUZZ_EXPECT (made.cleanTexts);
    return 0;
}

QVX_FUZZ_ENTRY (fuzzJson)
