#include "core/JsonText.h"

bool isJsonNestingWithin (const juce::String& text, int maxDepth)
{
    // The text is held as UTF-8: every byte of a character beyond ASCII is 0x80 or more, so none of
    // them can be taken for a bracket, a quote or a backslash.
    int depth = 0;
    char quote = 0;

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (*++p == 0)
                    break;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }

    return true;
}

juce::Result parseJsonText (const juce::String& text, juce::var& result)
{
    result = juce::var();

    if (! isJsonNestingWithin (text))
        return juce::Result::fail (jsonTooDeepMessage);

    return juce::JSON::parse (text, result);
}
