#include "core/JsonText.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
/** Reads JSON text as juce::JSON::parse reads it (the same values, types and leniencies: single-
    quoted strings, unknown escapes taken as the character, commas before a closing bracket, text
    after the top value ignored), in one pass and without its costs: JUCE's parser writes every
    string through a stream of its own and looks every property name up in the global string pool
    under its lock, which made a large catalog's parse more than twice as slow as this one.

    It also reads what JUCE's parser gets wrong: an escaped NUL (which ended JUCE's whole parse, as
    a juce::String cannot hold one) and a surrogate without its other half become U+FFFD, and an
    escaped surrogate pair becomes its character (JUCE read each half as a character of its own,
    which leaves text that is no UTF-8; stores that escape everything beyond ASCII send every
    emoji that way). And it refuses text nested deeper than maxJsonNestingDepth before descending
    further, so no text can overflow the stack. */
class JsonReader
{
public:
    explicit JsonReader (const char* text)
        : start (text)
        , position (text)
    {
    }

    juce::Result read (juce::var& result)
    {
        try
        {
            result = readTopValue();
        }
        catch (const TooDeep&)
        {
            result = juce::var();
            return juce::Result::fail (jsonTooDeepMessage);
        }
        catch (const Failure& failure)
        {
            result = juce::var();
            return juce::Result::fail (describe (failure));
        }

        return juce::Result::ok();
    }

private:
    struct Failure
    {
        const char* message;
        const char* where;
    };

    struct TooDeep
    {
    };

    [[noreturn]] static void fail (const char* message, const char* where) { throw Failure { message, where }; }

    /** "line:column: error: message", as JUCE's parser words its failures. */
    juce::String describe (const Failure& failure) const
    {
        int line = 1, column = 1;

        for (juce::CharPointer_UTF8 p (start); p.getAddress() < failure.where && ! p.isEmpty();)
        {
            ++column;

            if (p.getAndAdvance() == '\n')
            {
                column = 1;
                ++line;
            }
        }

        return juce::String (line) + ":" + juce::String (column) + ": error: " + failure.message;
    }

    /** One character of UTF-8 text from p on, decoded as JUCE decodes it (lenient with broken
        sequences), and p moved past it. */
    static juce::juce_wchar decodeAndAdvance (const char*& p)
    {
        juce::CharPointer_UTF8 character (p);
        const auto c = character.getAndAdvance();
        p = character.getAddress();
        return c;
    }

    static void appendUtf8 (std::string& text, juce::juce_wchar c)
    {
        char encoded[8] = {};
        juce::CharPointer_UTF8 out (encoded);
        out.write (c);
        text.append (encoded, (size_t) (out.getAddress() - encoded));
    }

    static bool isPlainSpace (unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    /** Whether the character at p is space as JUCE's parser counts it (whatever the C library
        counts as space), and if so p moved past it. */
    static bool skipSpace (const char*& p)
    {
        if (isPlainSpace ((unsigned char) *p))
        {
            ++p;
            return true;
        }

        auto after = p;

        if (! juce::CharacterFunctions::isWhitespace (decodeAndAdvance (after)))
            return false;

        p = after;
        return true;
    }

    void skipWhitespace()
    {
        while (skipSpace (position))
        {
        }
    }

    juce::var readTopValue()
    {
        skipWhitespace();

        if (*position == '{')
        {
            ++position;
            return readObject();
        }

        if (*position == '[')
        {
            ++position;
            return readArray();
        }

        if (*position != 0)
            fail ("Expected '{' or '['", position);

        return {};
    }

    juce::var readValue()
    {
        skipWhitespace();
        const auto* const valueStart = position;

        switch (*position)
        {
            case '{': ++position; return readObject();
            case '[': ++position; return readArray();
            case '"':
            case '\'':
            {
                const auto quote = *position++;
                readString (quote);
                return makeString();
            }

            case '-':
                ++position;
                skipWhitespace();
                return readNumber (true);

            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': return readNumber (false);

            case 't':
                if (readWord ("true"))
                    return true;
                break;
            case 'f':
                if (readWord ("false"))
                    return false;
                break;
            case 'n':
                if (readWord ("null"))
                    return {};
                break;
            default: break;
        }

        fail ("Syntax error", valueStart);
    }

    bool readWord (const char* word)
    {
        const auto length = std::strlen (word);

        if (std::strncmp (position, word, length) != 0)
            return false;

        position += length;
        return true;
    }

    /** A number as JUCE reads one: digits alone make an int, or an int64 when the int cannot hold
        them; a point or an exponent makes a double read by JUCE's own reader. */
    juce::var readNumber (bool negative)
    {
        const auto* const numberStart = position;

        // (JUCE's parser took any character after a minus for a digit and made a number of it.)
        if (! juce::CharacterFunctions::isDigit (*position))
            fail ("Syntax error in number", position);

        juce::uint64 magnitude = (juce::uint64) (*position++ - '0');

        for (;;)
        {
            const auto c = (unsigned char) *position;

            if (c >= '0' && c <= '9')
            {
                magnitude = magnitude * 10 + (juce::uint64) (c - '0');
                ++position;
                continue;
            }

            if (c == 'e' || c == 'E' || c == '.')
            {
                juce::CharPointer_UTF8 number (numberStart);
                const auto value = juce::CharacterFunctions::readDoubleValue (number);
                position = number.getAddress();
                return negative ? -value : value;
            }

            if (c == ',' || c == '}' || c == ']' || c == 0)
                break;

            if (auto after = position; skipSpace (after))
                break;

            fail ("Syntax error in number", position);
        }

        // The digits wrap around as JUCE's 64-bit sum does; its test for an int is the same.
        const auto value = (juce::int64) (negative ? (juce::uint64) 0 - magnitude : magnitude);

        if (((juce::int64) magnitude >> 31) != 0)
            return value;

        return (int) value;
    }

    /** The string after its opening quote into the buffer, up to and past its closing quote. */
    void readString (char quote)
    {
        buffer.clear();

        for (;;)
        {
            // Plain ASCII goes across in runs.
            const auto* const run = position;

            for (;;)
            {
                const auto c = (unsigned char) *position;

                if (c == (unsigned char) quote || c == '\\' || c == 0 || c >= 0x80)
                    break;

                ++position;
            }

            buffer.append (run, (size_t) (position - run));
            const auto c = *position;

            if (c == quote)
            {
                ++position;
                return;
            }

            if (c == 0)
                fail ("Unexpected EOF in string constant", position);

            if (c == '\\')
            {
                ++position;
                appendEscape();
                continue;
            }

            // A character beyond ASCII, decoded and written again as JUCE's parser does, which
            // leaves proper UTF-8 as it is.
            const auto character = decodeAndAdvance (position);

            if (character == 0)
                fail ("Unexpected EOF in string constant", position);

            appendUtf8 (buffer, character);
        }
    }

    void appendEscape()
    {
        const auto* const escapeStart = position;

        if (*position == 0)
            fail ("Unexpected EOF in string constant", position);

        if (*position != 'u')
        {
            auto character = decodeAndAdvance (position);

            switch (character)
            {
                case 'a': character = '\a'; break;
                case 'b': character = '\b'; break;
                case 'f': character = '\f'; break;
                case 'n': character = '\n'; break;
                case 'r': character = '\r'; break;
                case 't': character = '\t'; break;
                default: break; // a quote, a backslash, a slash or anything else: itself
            }

            if (character == 0)
                fail ("Unexpected EOF in string constant", position);

            appendUtf8 (buffer, character);
            return;
        }

        ++position;
        auto value = readHexDigits (escapeStart);

        if (isHighSurrogate (value) && position[0] == '\\' && position[1] == 'u')
        {
            auto second = position + 2;
            const auto low = peekHexDigits (second);

            if (isLowSurrogate (low))
            {
                position = second;
                appendUtf8 (buffer, (juce::juce_wchar) (0x10000 + ((value - 0xd800) << 10) + (low - 0xdc00)));
                return;
            }
        }

        if (value == 0 || isHighSurrogate (value) || isLowSurrogate (value))
            value = 0xfffd;

        appendUtf8 (buffer, (juce::juce_wchar) value);
    }

    /** Four hex digits at p, or -1; p moves past them only when they are there. */
    static int peekHexDigits (const char*& p)
    {
        int value = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[i]);

            if (digit < 0)
                return -1;

            value = (value << 4) | digit;
        }

        p += 4;
        return value;
    }

    int readHexDigits (const char* escapeStart)
    {
        const auto value = peekHexDigits (position);

        if (value < 0)
            fail ("Syntax error in unicode escape sequence", escapeStart);

        return value;
    }

    static bool isHighSurrogate (int c) { return c >= 0xd800 && c <= 0xdbff; }
    static bool isLowSurrogate (int c) { return c >= 0xdc00 && c <= 0xdfff; }

    juce::String makeString() const
    {
        return juce::String (juce::CharPointer_UTF8 (buffer.data()),
                             juce::CharPointer_UTF8 (buffer.data() + buffer.size()));
    }

    /** The name just read as an identifier; each name is looked up in JUCE's pool once per text. */
    juce::Identifier makePropertyName()
    {
        const auto found = names.find (buffer);

        if (found != names.end())
            return found->second;

        return names.emplace (buffer, juce::Identifier (makeString())).first->second;
    }

    void descend()
    {
        if (++depth > maxJsonNestingDepth)
            throw TooDeep {};
    }

    juce::var readObject()
    {
        descend();
        const auto* const objectStart = position;
        auto* object = new juce::DynamicObject();
        juce::var result (object);
        auto& properties = object->getProperties();

        for (;;)
        {
            skipWhitespace();
            const auto* const nameStart = position;
            const auto c = *position;

            if (c == '}')
            {
                ++position;
                break;
            }

            if (c == 0)
                fail ("Unexpected EOF in object declaration", objectStart);

            if (c != '"')
                fail ("Expected a property name in double-quotes", nameStart);

            ++position;
            readString ('"');

            if (buffer.empty())
                fail ("Invalid property name", nameStart + 1);

            const auto name = makePropertyName();
            skipWhitespace();

            if (*position != ':')
                fail ("Expected ':'", position);

            ++position;
            properties.set (name, readValue());
            skipWhitespace();

            if (*position == ',')
            {
                ++position;
                continue;
            }

            if (*position == '}')
            {
                ++position;
                break;
            }

            fail ("Expected ',' or '}'", position);
        }

        --depth;
        return result;
    }

    juce::var readArray()
    {
        descend();
        const auto* const arrayStart = position;
        juce::Array<juce::var> emptyList;
        juce::var result (std::move (emptyList));
        auto* items = result.getArray();

        for (;;)
        {
            skipWhitespace();

            if (*position == ']')
            {
                ++position;
                break;
            }

            if (*position == 0)
                fail ("Unexpected EOF in array declaration", arrayStart);

            items->add (readValue());
            skipWhitespace();

            if (*position == ',')
            {
                ++position;
                continue;
            }

            if (*position == ']')
            {
                ++position;
                break;
            }

            fail ("Expected ',' or ']'", position);
        }

        --depth;
        return result;
    }

    const char* const start;
    const char* position;
    int depth = 0;
    std::string buffer;
    std::unordered_map<std::string, juce::Identifier> names;
};
} // namespace

juce::Result parseJsonText (const juce::String& text, juce::var& result)
{
    return JsonReader (text.toRawUTF8()).read (result);
}
