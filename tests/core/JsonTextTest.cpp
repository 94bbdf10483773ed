#include "core/JsonText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
/** The value with every type told apart (int, int64 and double; the bits of a double) and the
    properties in their order, so two readings compare whole. */
std::string describe (const juce::var& value)
{
    if (value.isVoid())
        return "null";
    if (value.isUndefined())
        return "undefined";
    if (value.isBool())
        return (bool) value ? "true" : "false";
    if (value.isInt())
        return "i" + std::to_string ((int) value);
    if (value.isInt64())
        return "I" + std::to_string ((juce::int64) value);

    if (value.isDouble())
    {
        const auto d = (double) value;
        juce::uint64 bits = 0;
        std::memcpy (&bits, &d, sizeof (bits));
        return "d" + std::to_string (bits);
    }

    if (value.isString())
        return "'" + value.toString().toStdString() + "'";

    std::string text;

    if (const auto* items = value.getArray())
    {
        text = "[";

        for (const auto& item : *items)
            text += describe (item) + ",";

        return text + "]";
    }

    if (auto* object = value.getDynamicObject())
    {
        text = "{";

        for (const auto& property : object->getProperties())
            text += property.name.toString().toStdString() + "=" + describe (property.value) + ",";

        return text + "}";
    }

    return "?";
}

/** JUCE's parser takes whatever follows a minus for a digit (reading past the end of the text
    when nothing does); such texts are left out of the comparison. */
bool hasMinusWithoutDigit (const juce::String& text)
{
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        if (*p != '-')
            continue;

        auto* next = p + 1;

        while (*next == ' ' || (*next >= '\t' && *next <= '\r'))
            ++next;

        if (*next < '0' || *next > '9')
            return true;
    }

    return false;
}

void expectReadAsJuceReads (const juce::String& text)
{
    juce::var ours, juces;
    const auto ourResult = parseJsonText (text, ours);
    const auto juceResult = juce::JSON::parse (text, juces);
    ASSERT_EQ (ourResult.wasOk(), juceResult.wasOk()) << text << "\n" << ourResult.getErrorMessage();

    if (ourResult.wasOk())
        EXPECT_EQ (describe (ours), describe (juces)) << text;
    else
        EXPECT_TRUE (ours.isVoid()) << text;
}

/** Random JSON as stores and JUCE write it, and the odd things JUCE's parser accepts. */
class JsonMaker
{
public:
    explicit JsonMaker (juce::int64 seed)
        : random (seed)
    {
    }

    juce::String make()
    {
        juce::String text;
        space (text);
        value (text, 0, true);
        space (text);
        return text;
    }

private:
    void space (juce::String& text)
    {
        static const char* const spaces[] = { "", "", "", " ", "\n  ", "\t", "\r\n", "\v\f " };
        text << spaces[random.nextInt (juce::numElementsInArray (spaces))];
    }

    void string (juce::String& text, bool isName)
    {
        static const char* const pieces[] = {
            "title",
            "Ferrule",
            " ",
            "2.1.0",
            "\\\"",
            "\\\\",
            "\\/",
            "\\n",
            "\\t",
            "\\b\\f\\r",
            "\\a",
            "\\q",
            "\\u00e9",
            "\\u20AC",
            "caf\xc3\xa9",
            "\xe2\x82\xac",
            "\xf0\x9f\x8e\xb9",
            "\xc2\xa0",
            "[{",
            "}]",
            ":,",
            "'",
            "\t",
            "\n",
            "\x01",
        };
        const auto quote = (! isName && random.nextInt (8) == 0) ? "'" : "\"";
        text << quote;

        for (int n = random.nextInt (isName ? 3 : 6) + (isName ? 1 : 0); --n >= 0;)
        {
            const juce::String piece =
                juce::CharPointer_UTF8 (pieces[random.nextInt (juce::numElementsInArray (pieces))]);
            text << (piece == quote ? juce::String ("x") : piece);
        }

        text << quote;
    }

    void number (juce::String& text)
    {
        static const char* const numbers[] = { "0",
                                               "7",
                                               "-1",
                                               "- 3",
                                               "42",
                                               "2147483647",
                                               "2147483648",
                                               "-2147483648",
                                               "-2147483649",
                                               "9007199254740993",
                                               "-9223372036854775807",
                                               "1.5",
                                               "-0.25",
                                               "1e3",
                                               "2E-2",
                                               "6.02e+23",
                                               "1.7976931348623157e308",
                                               "1e-400",
                                               "0.1",
                                               "00012",
                                               "-0",
                                               "3.",
                                               "12345678.9" };
        text << numbers[random.nextInt (juce::numElementsInArray (numbers))];
    }

    void value (juce::String& text, int depth, bool top)
    {
        const auto kind = top ? random.nextInt (2) : random.nextInt (depth > 4 ? 5 : 7);

        switch (kind)
        {
            case 0: list (text, depth); break;
            case 1: object (text, depth); break;
            case 2: string (text, false); break;
            case 3: number (text); break;
            case 4: text << (random.nextBool() ? "true" : random.nextBool() ? "false" : "null"); break;
            default: (random.nextBool() ? list (text, depth) : object (text, depth)); break;
        }
    }

    void list (juce::String& text, int depth)
    {
        text << "[";

        for (int n = random.nextInt (5); --n >= 0;)
        {
            space (text);
            value (text, depth + 1, false);
            space (text);

            if (n > 0 || random.nextInt (6) == 0)
                text << ",";
        }

        text << "]";
    }

    void object (juce::String& text, int depth)
    {
        text << "{";

        for (int n = random.nextInt (5); --n >= 0;)
        {
            space (text);
            string (text, true);
            space (text);
            text << ":";
            space (text);
            value (text, depth + 1, false);
            space (text);

            if (n > 0 || random.nextInt (6) == 0)
                text << ",";
        }

        text << "}";
    }

    juce::Random random;
};
} // namespace

TEST (JsonText, ReadsWhatJuceReadsAsJuceReadsIt)
{
    // Values, their types (int against int64 against double) and the leniencies of JUCE's parser.
    for (const auto* text :
         { "{}", "[]", "", "   ", "\n[]\n", "[] trailing text is not read", "[1, 2, ]", R"({"a": 1, })",
           R"({"a": 1, "b": 2, "a": 3})", R"(['single', "dou'ble", 'dou"ble'])", R"(["\q\/\a\'", "\u00e9\u20ac"])",
           "[0, -0, 7, 2147483647, 2147483648, -2147483648, -2147483649, 9223372036854775807]",
           "[1.5, -1.5e3, 1E2, 1e-400, 1e400, 3., 0.1, 00012, - 5, -\n5]", "[true, false, null]",
           "[\"raw\ncontrol\tcharacters\x01\"]", "{\"caf\xc3\xa9\": \"\xe2\x82\xac \xf0\x9f\x8e\xb9\"}",
           "[\xc2\xa0 1 \xc2\xa0]", "[1\xe2\x80\x83]",
           // And what it refuses.
           "x", "5", "\"top\"", "[", "[1", "[1 2]", "[1,,2]", "{", R"({"a")", R"({"a" 1})", R"({"a": })", "{a: 1}",
           "{'a': 1}", "{,}", R"(["abc)", R"(["abc\)", "[tru]", "[nul]", "[falsey]", "[1x]", "[1.5x]", "[.5]", "[+5]",
           "[\"\\u12G4\"]", "[\"\\u12\"]", "[0x10]" })
        expectReadAsJuceReads (juce::String::fromUTF8 (text));

    // Broken UTF-8 (a juce::String can hold it when it comes from a file): read alike.
    for (const auto* bytes : { "[\"a\xc3\"]", "[\"\xe2\x82\"]", "[\"\x80\"]", "[\"\xff\xfe\"]", "{\"\xc3\": 1}" })
        expectReadAsJuceReads (
            juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes))));

    // A thousand random texts, and each cut short and with a character taken out.
    JsonMaker maker (20261215);
    int wholeTextsRead = 0;

    for (int i = 0; i < 1000; ++i)
    {
        const auto text = maker.make();
        const auto length = text.length();
        juce::Random cuts (i);
        const auto cut = cuts.nextInt (juce::jmax (1, length));

        for (const auto& variant :
             { text, text.substring (0, cut), text.substring (0, cut) + text.substring (cut + 1) })
            if (! hasMinusWithoutDigit (variant))
                expectReadAsJuceReads (variant);

        juce::var parsed;
        wholeTextsRead += parseJsonText (text, parsed).wasOk() ? 1 : 0;
    }

    // The made texts are JSON (a few hold "- 3" and are left out above).
    EXPECT_GT (wholeTextsRead, 900);
}

TEST (JsonText, NumbersBeyondJucesReachMinusSignsAndNamelessProperties)
{
    // Digits that overflow 64 bits wrap around as JUCE's sum does (which the comparison with JUCE
    // cannot show: its sum overflows a signed integer), and a minus needs a digit after it.
    juce::var parsed;
    ASSERT_TRUE (parseJsonText ("[99999999999999999999, -99999999999999999999]", parsed).wasOk());
    EXPECT_EQ (describe (parsed), "[I7766279631452241919,I-7766279631452241919,]");

    // (And a property without a name, which JUCE refuses only after asserting.)
    for (const auto* text : { "[-]", "[-x]", "[- ]", "[1, -", R"({"a": -})", R"({"": 1})" })
    {
        parsed = juce::var ("left over");
        EXPECT_TRUE (parseJsonText (text, parsed).failed()) << text;
        EXPECT_TRUE (parsed.isVoid()) << text;
    }
}

TEST (JsonText, BracketsInsideStringsDoNotCountAsNesting)
{
    // As deep as allowed, with brackets in strings of both quotes, escaped quotes and backslashes.
    const auto inner = juce::String (R"(["[[[", '{{{', "\"[[", "\\", '\'{{'])");
    juce::var parsed;
    ASSERT_TRUE (parseJsonText (qvxtest::nestedJsonArrays (maxJsonNestingDepth - 1, inner), parsed).wasOk());

    for (int level = 1; level < maxJsonNestingDepth; ++level)
    {
        const auto inside = parsed[0];
        parsed = inside;
    }

    EXPECT_EQ (describe (parsed), R"(['[[[','{{{','"[[','\',''{{',])");

    const auto result = parseJsonText (qvxtest::nestedJsonArrays (maxJsonNestingDepth, inner), parsed);
    EXPECT_EQ (result.getErrorMessage(), jsonTooDeepMessage);
}

TEST (JsonText, TextNestedTooDeeplyFailsBeforeTheParserSeesIt)
{
    const auto deepObjects = [] (int depth) {
        return juce::String::repeatedString (R"({"a": )", depth) + "1" + juce::String::repeatedString ("}", depth);
    };

    // As deep as allowed: parsed as JUCE parses it.
    juce::var parsed;
    ASSERT_TRUE (parseJsonText (qvxtest::nestedJsonArrays (maxJsonNestingDepth), parsed).wasOk());
    EXPECT_TRUE (parsed.isArray());
    ASSERT_TRUE (parseJsonText (deepObjects (maxJsonNestingDepth), parsed).wasOk());
    EXPECT_TRUE (parsed.isObject());

    // One level more, and the 80 KB answer nested 40,000 deep that overflowed the parser's stack.
    for (const auto& text : { qvxtest::nestedJsonArrays (maxJsonNestingDepth + 1), qvxtest::nestedJsonArrays (40000),
                              deepObjects (40000) })
    {
        parsed = juce::var ("left over");
        const auto result = parseJsonText (text, parsed);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), jsonTooDeepMessage);
        EXPECT_TRUE (parsed.isVoid());
    }

    // Everything else is JUCE's own reading.
    for (const auto* text : { R"({"a": [1, 'x', {"b": null}]})", "not json", "[1, 2", "", "  " })
    {
        juce::var ours, juces;
        EXPECT_EQ (parseJsonText (text, ours).wasOk(), juce::JSON::parse (text, juces).wasOk()) << text;
        EXPECT_EQ (juce::JSON::toString (ours), juce::JSON::toString (juces)) << text;
    }
}

TEST (JsonText, UnicodeEscapesJuceGetsWrongAreRepairedBeforeParsing)
{
    // JUCE's parser refuses a whole answer for one escaped NUL, and turns each half of an escaped
    // surrogate pair into a character of its own (text that is no UTF-8).
    const struct
    {
        const char* json;
        const char* text; // UTF-8
    } cases[] = {
        { R"(["caf\u00e9"])", "caf\xc3\xa9" },
        { R"(["a\u0000b"])",
          "a\xef\xbf\xbd"
          "b" },
        { R"(["\ud83c\udfb9 keys"])", "\xf0\x9f\x8e\xb9 keys" },
        { R"(["\uD83C\uDFB9"])", "\xf0\x9f\x8e\xb9" },
        { R"(["\ud800"])", "\xef\xbf\xbd" },
        { R"(["\ud800x"])", "\xef\xbf\xbdx" },
        { R"(["\udfff\ud800"])", "\xef\xbf\xbd\xef\xbf\xbd" },
        { R"(["\ud800\u0041"])",
          "\xef\xbf\xbd"
          "A" },
        { R"(['\u0000'])", "\xef\xbf\xbd" }, // JUCE reads single-quoted strings too
        { R"(["\\u0000"])", "\\u0000" },     // an escaped backslash, then plain text
        { R"(["\"\u0000"])", "\"\xef\xbf\xbd" },
    };

    for (const auto& c : cases)
    {
        juce::var parsed;
        ASSERT_TRUE (parseJsonText (juce::String::fromUTF8 (c.json), parsed).wasOk()) << c.json;
        EXPECT_EQ (parsed[0].toString().toStdString(), std::string (c.text)) << c.json;
    }

    // Keys are strings too, and a catalog that holds such escapes still parses whole.
    juce::var catalog;
    ASSERT_TRUE (parseJsonText (R"({"software": [{"title": "Bad \u0000", "t\u0000": 1}], "n": 2})", catalog).wasOk());
    EXPECT_EQ (catalog["n"], juce::var (2));
    EXPECT_EQ (catalog["software"][0]["title"].toString(), juce::String::fromUTF8 ("Bad \xef\xbf\xbd"));
}
