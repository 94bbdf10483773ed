#include "core/JsonText.h"
#include "CatalogGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (JsonText, NestingIsCountedOutsideStringsOnly)
{
    const struct
    {
        const char* text;
        int maxDepth;
        bool within;
    } cases[] = {
        { "[]", 1, true },
        { "[[]]", 1, false },
        { "[[]]", 2, true },
        { R"({"a": {"b": []}})", 2, false },
        { R"({"a": {"b": []}})", 3, true },
        { "[[], [], {}]", 2, true }, // siblings do not add up
        { R"(["[[[", "{{{"])", 1, true },
        { "['[[[', '{{{']", 1, true },       // JUCE reads single-quoted strings too
        { R"(["\"[[[", "'{{{"])", 1, true }, // an escaped quote does not end the string
        { R"(["\\", [[1]]])", 2, false },    // an escaped backslash does
        { "]]]] [[", 2, true },              // closing brackets never go below the top
        { "\"an unterminated [[[[", 0, true },
        { "\xc3\xa9[\xc3\xa9[\xc3\xa9[", 2, false }, // UTF-8 text around the brackets
        { "", 0, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isJsonNestingWithin (juce::String::fromUTF8 (c.text), c.maxDepth), c.within)
            << c.text << " / " << c.maxDepth;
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

TEST (JsonText, AMinusThatNoDigitFollowsIsASyntaxError)
{
    // JUCE's parser took the character after a minus for a digit ("[-x]" gave -72), and read past
    // the end of a text that ended there.
    for (const auto* text : { "[-]", "[-x]", "[- ]", "[1, -", R"({"a": -})", "[-\n" })
    {
        juce::var parsed ("left over");
        EXPECT_TRUE (parseJsonText (text, parsed).failed()) << text;
        EXPECT_TRUE (parsed.isVoid()) << text;
    }

    // Numbers and minus signs inside strings read as before.
    juce::var parsed;
    ASSERT_TRUE (parseJsonText (R"([-1, - 2, -0.5, "-", '-x', {"a-b": -3}])", parsed).wasOk());
    EXPECT_EQ (juce::JSON::toString (parsed, true), R"([-1, -2, -0.5, "-", "-x", {"a-b": -3}])");
}

TEST (JsonText, ValuesAreCountedAtEveryDepthAsTheParserFindsThem)
{
    const struct
    {
        const char* text;
        juce::int64 values;
    } cases[] = {
        { "[]", 1 },
        { "{}", 1 },
        { "[1, \"two\", true, false, null, -3.5e2, - 4]", 8 },
        { R"({"a": 1, "b": [2, {"c": {}}]})", 6 }, // keys are no values
        { "[[], {}, [[]], {\"a\": []}, [{}]]", 9 },
        { R"(["a, [b]: {c}", 'd, ]e', "\"f, g\\", 'it\'s, ]'])", 5 },
        { R"({"k,[": "v:]", "x'": ["'"]})", 4 },
        { " [ 1 ,\t2 ,\r\n[ ] ] ", 4 },
        { "[1, 2] [3, 4], 5", 3 }, // the parser reads no further than the top value
        { "\xc3\xa9[\"\xc3\xa9\", {\"\xc3\xa9\": 1}]", 4 },
        { "", 0 },
        { "   ", 0 },
    };

    for (auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (countJsonValues (text), c.values) << c.text;

        juce::var parsed;

        if (juce::JSON::parse (text, parsed).wasOk() && ! parsed.isVoid())
        {
            EXPECT_EQ (qvxfixture::CatalogGenerator::countValues (parsed), c.values) << c.text;
        }
    }

    // Text the parser refuses is never counted short of what it made before it stopped.
    const struct
    {
        const char* text;
        juce::int64 made; // by the parser before it stopped
    } refused[] = {
        { "[{}, {}, {}, oops]", 4 },
        { "[[0], [0] [0]]", 5 },
        { R"({"a": [1, 2], "b" 3})", 4 },
        { "[1, 2, 3", 4 },
    };

    for (auto& c : refused)
    {
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (c.text, parsed).failed()) << c.text;
        EXPECT_GE (countJsonValues (c.text), c.made) << c.text;
    }

    // The costliest values for the parser: arrays and objects of one member, nested.
    const auto deep = juce::String::repeatedString (R"({"a": [)", 30) + "0" + juce::String::repeatedString ("]}", 30);
    juce::var parsed;
    ASSERT_TRUE (parseJsonText (qvxtest::jsonArrayOfValues (deep, 61, 1000), parsed).wasOk());
    EXPECT_EQ (qvxfixture::CatalogGenerator::countValues (parsed), 1000);
    EXPECT_EQ (countJsonValues (qvxtest::jsonArrayOfValues (deep, 61, 1000)), 1000);
}

TEST (JsonText, TextOfTooManyValuesFailsBeforeTheParserSeesIt)
{
    // 20 million "{}" in 57 MB took 4 GB once parsed; a parser's object of one member takes the
    // most, some 250 bytes.
    const auto oneMember = qvxtest::nestedJsonObjects (40);

    for (const auto& [item, itemValues] : { std::pair<juce::String, int> { "0", 1 }, { "{}", 1 }, { oneMember, 41 } })
    {
        SCOPED_TRACE (item);
        juce::var parsed;
        ASSERT_TRUE (parseJsonText (qvxtest::jsonArrayOfValues (item, itemValues, maxJsonValues), parsed).wasOk());
        EXPECT_EQ (parsed.size(), (int) ((maxJsonValues - 1) / itemValues + (maxJsonValues - 1) % itemValues));

        parsed = juce::var ("left over");
        const auto result = parseJsonText (qvxtest::jsonArrayOfValues (item, itemValues, maxJsonValues + 1), parsed);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), jsonTooManyValuesMessage);
        EXPECT_TRUE (parsed.isVoid());
    }
}
