#include "core/JsonText.h"

#include "core/NumberText.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
int readHexEscape (const char* p)
{
    int value = 0;

    for (int i = 0; i < 4; ++i)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[i]);

        if (digit < 0)
            return -1;

        value = (value << 4) | digit;
    }

    return value;
}

bool isHighSurrogate (int c)
{
    return c >= 0xd800 && c <= 0xdbff;
}
bool isLowSurrogate (int c)
{
    return c >= 0xdc00 && c <= 0xdfff;
}

/** The text with the "\u" escapes that JUCE's parser gets wrong put right. It ends the whole parse
    at an escaped NUL (a juce::String cannot hold one), and it reads each half of a surrogate pair
    as a character of its own, which leaves text that is no UTF-8 (stores that escape everything
    beyond ASCII send every emoji that way). A pair becomes its character, and a NUL or a surrogate
    without its other half becomes U+FFFD. Text without such escapes comes back as it is. */
juce::String repairUnicodeEscapes (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    std::string repaired;
    const char* copiedUpTo = start;
    char quote = 0;

    // As in isJsonNestingWithin: only ASCII bytes matter, and escapes only inside strings.
    for (auto* p = start; *p != 0; ++p)
    {
        const auto c = *p;

        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;

            continue;
        }

        if (c == quote)
        {
            quote = 0;
            continue;
        }

        if (c != '\\')
            continue;

        if (p[1] != 'u')
        {
            if (*++p == 0)
                break;

            continue;
        }

        const auto value = readHexEscape (p + 2);
        auto length = 6;
        juce::juce_wchar replacement = 0;

        if (value == 0)
            replacement = 0xfffd;
        else if (isHighSurrogate (value) && p[6] == '\\' && p[7] == 'u' && isLowSurrogate (readHexEscape (p + 8)))
        {
            replacement = (juce::juce_wchar) (0x10000 + ((value - 0xd800) << 10) + (readHexEscape (p + 8) - 0xdc00));
            length = 12;
        }
        else if (isHighSurrogate (value) || isLowSurrogate (value))
            replacement = 0xfffd;

        if (replacement == 0)
            continue;

        repaired.append (copiedUpTo, p);
        juce::CharPointer_UTF8::CharType encoded[8] = {};
        juce::CharPointer_UTF8 out (encoded);
        out.write (replacement);
        repaired.append (encoded, (size_t) (out.getAddress() - encoded));
        p += length - 1;
        copiedUpTo = p + 1;
    }

    if (copiedUpTo == start)
        return text;

    repaired.append (copiedUpTo);
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}
} // namespace

namespace
{
/** Calls visit (p) for every byte p outside strings (double- or single-quoted, as JUCE's parser
    reads them) until it answers false; false then. The text is held as UTF-8: every byte of a
    character beyond ASCII is 0x80 or more, so none of them can be taken for a bracket, a quote or a
    backslash. */
template <typename Visit>
bool visitOutsideStrings (const juce::String& text, Visit&& visit)
{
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
        else if (! visit (p))
        {
            return false;
        }
    }

    return true;
}

/** The text with every number that JUCE's parser cannot read made null, as a value that is no
    number reads: a whole part beyond an int64 (JUCE gathers it in one, unguarded: signed overflow,
    and 9223372036854775808 would come out negative), an exponent beyond an int (1e2147483648, see
    DecimalText), or a value beyond a double's range (1e999, which JUCE reads as infinite). One such
    price leaves the rest of a catalog as it is. No value when a minus has no digit after it:
    JUCE's parser takes the character after a minus for a digit whatever it is, and reads past the
    end of a text that ends there. Text whose numbers JUCE reads comes back as it is. */
std::optional<juce::String> withUnreadableNumbersNulled (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    std::string repaired;
    const char* copiedUpTo = start;
    const char* numberEnd = start;

    const auto minusesHaveDigits = visitOutsideStrings (text, [&] (const char* p) {
        if (p < numberEnd || (*p != '-' && (*p < '0' || *p > '9')))
            return true;

        auto* digits = p;

        // As the parser reads it: white space may come between a minus and its digits.
        if (*digits == '-')
            while (juce::CharacterFunctions::isWhitespace (*++digits))
            {
            }

        if (*digits < '0' || *digits > '9')
            return false;

        // The parser gathers the whole digits in an int64 first, and reads a fraction or an
        // exponent only after them.
        const DecimalText number (digits);
        numberEnd = number.end;

        auto readable = ! number.isWholeBeyondInt64();

        if (readable && number.end != number.wholeEnd)
        {
            auto at = juce::String::CharPointerType (digits);
            readable = ! number.exponentOverflows && std::isfinite (juce::CharacterFunctions::readDoubleValue (at));
        }

        if (! readable)
        {
            repaired.append (copiedUpTo, p);
            repaired.append ("null");
            copiedUpTo = numberEnd;
        }

        return true;
    });

    if (! minusesHaveDigits)
        return {};

    if (copiedUpTo == start)
        return text;

    repaired.append (copiedUpTo);
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}
} // namespace

bool isJsonNestingWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;

    return visitOutsideStrings (text, [&depth, maxDepth] (const char* p) {
        if (*p == '[' || *p == '{')
            return ++depth <= maxDepth;

        if ((*p == ']' || *p == '}') && depth > 0)
            --depth;

        return true;
    });
}

juce::int64 countJsonValues (const juce::String& text)
{
    juce::int64 count = 0;
    std::vector<char> openArrays (64); // for each container the text is inside, outermost first: 1 for an array
    size_t depth = 0;
    auto valueNext = true; // at the start, after '[', ':' and a comma inside an array

    // A plain loop, as in visitOutsideStrings: this one reads answers of tens of megabytes.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;

        if (c == ']' || c == '}')
        {
            // The top value ends here, or ended before: the parser reads no further.
            if (depth <= 1)
                break;

            --depth;
            valueNext = false;
            continue;
        }

        // The first byte where a value is due starts one, whatever it is: a value that the parser
        // would refuse ends the parse there.
        if (valueNext)
            ++count;

        valueNext = false;

        if (c == '"' || c == '\'')
        {
            while (*++p != c)
                if (*p == 0 || (*p == '\\' && *++p == 0))
                    return count;
        }
        else if (c == '[' || c == '{')
        {
            if (depth == openArrays.size())
                openArrays.resize (depth * 2);

            openArrays[depth++] = c == '[' ? 1 : 0;
            valueNext = c == '[';
        }
        else if (c == ',')
        {
            // Inside an object a comma is followed by a key, which is no value.
            valueNext = depth > 0 && openArrays[depth - 1] != 0;
        }
        else if (c == ':')
        {
            valueNext = true;
        }
    }

    return count;
}

juce::Result parseJsonText (const juce::String& text, juce::var& result)
{
    result = juce::var();

    if (! isJsonNestingWithin (text))
        return juce::Result::fail (jsonTooDeepMessage);

    // Counted before the parser makes anything: it makes an object of each value, and a text of a
    // few megabytes can hold millions of them.
    if (countJsonValues (text) > maxJsonValues)
        return juce::Result::fail (jsonTooManyValuesMessage);

    const auto numbersChecked = withUnreadableNumbersNulled (text);

    if (! numbersChecked.has_value())
        return juce::Result::fail ("Syntax error in number");

    return juce::JSON::parse (repairUnicodeEscapes (*numbersChecked), result);
}
