#include "core/JsonText.h"
#include "CatalogGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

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

TEST (JsonText, NumbersTheProgramCannotHoldReadAsNullAndTheRestAsJuceReadsThem)
{
    // JUCE's parser gathers a number's whole digits in an int64 and its exponent in an int, neither
    // guarded: 20 digits are signed overflow (9223372036854775808 comes out negative), and so is an
    // exponent of ten digits.
    const auto manyDigits = [] (const char* head, const char* digit, int count, const char* tail = "") {
        return juce::String (head) + juce::String::repeatedString (digit, count) + tail;
    };

    const auto null = juce::var();
    const auto int64 = [] (juce::int64 value) { return juce::var (value); };

    const std::pair<juce::String, juce::var> cases[] = {
        // null: whole digits beyond an int64, with and without a fraction or an exponent
        { "9223372036854775808", null },
        { "-9223372036854775808", null }, // gathered as 9223372036854775808 before the minus
        { "-9223372036854775809", null },
        { "99999999999999999999", null },
        { manyDigits ("", "9", 30), null },
        { "- 99999999999999999999", null },
        { "99999999999999999999.5", null },
        { "99999999999999999999e-5", null },
        // exponents beyond an int
        { "1e2147483648", null },
        { "1e-2147483649", null },
        { "0e99999999999", null },
        { "1.5E+2147483648", null },
        { "1234567890123456789e2147483647", null }, // the 19th whole digit adds one to the exponent
        // values beyond a double
        { "1e2147483647", null },
        { "1e309", null },
        { "-1e309", null },
        { "1.8e308", null },
        { "17976931348623159.0e292", null },

        // read as JUCE reads them
        { "9223372036854775807", int64 (std::numeric_limits<juce::int64>::max()) },
        { "-9223372036854775807", int64 (-std::numeric_limits<juce::int64>::max()) },
        { "2147483648", int64 (2147483648) },
        { "2147483647", juce::var (2147483647) },
        { manyDigits ("", "0", 40, "42"), juce::var (42) },
        { manyDigits ("-", "0", 40, "9223372036854775807"), int64 (-std::numeric_limits<juce::int64>::max()) },
        { "-0", juce::var (0) },
        { "12.5e3", juce::var (12500.0) },
        { "1E+0005", juce::var (100000.0) },
        { manyDigits ("1e", "0", 30, "2"), juce::var (100.0) },
        { "1.7976931348623157e308", juce::var (std::numeric_limits<double>::max()) },
        { "1e-400", juce::var (0.0) },
        { "1e-2147483647", juce::var (0.0) },
        { "1234567890123456789e-2147483647", juce::var (0.0) },
        { manyDigits ("0.5", "0", 10000), juce::var (0.5) },
        { manyDigits ("49.", "9", 10000), juce::var (50.0) },
    };

    for (auto& [number, value] : cases)
    {
        SCOPED_TRACE (number.substring (0, 60));
        juce::var parsed;
        ASSERT_TRUE (parseJsonText ("[" + number + ", 7]", parsed).wasOk());
        EXPECT_TRUE (parsed[0].equalsWithSameType (value)) << juce::JSON::toString (parsed[0]);
        EXPECT_EQ (parsed[1], juce::var (7));

        if (! value.isVoid())
        {
            juce::var juces;
            ASSERT_TRUE (juce::JSON::parse ("[" + number + "]", juces).wasOk());
            EXPECT_TRUE (juces[0].equalsWithSameType (parsed[0]));
        }
    }

    // Only the number goes: around it, and inside strings, everything reads as it stood.
    juce::var parsed;
    ASSERT_TRUE (parseJsonText (R"({"a": [1e2147483648,"99999999999999999999", -9223372036854775809],
                                    "b": {"c": 99999999999999999999}, "d": '1e2147483648', "e": -2.5})",
                                parsed)
                     .wasOk());
    EXPECT_EQ (juce::JSON::toString (parsed, true),
               R"({"a": [null, "99999999999999999999", null], "b": {"c": null}, "d": "1e2147483648", "e": -2.5})");

    // What follows such a number is judged as any text is: text that is no JSON stays no JSON.
    for (const auto* text : { "[99999999999999999999x]", "[1e2147483648 2]", "{\"a\" 99999999999999999999}",
                              "99999999999999999999", "[-99999999999999999999-]" })
    {
        parsed = juce::var ("left over");
        EXPECT_TRUE (parseJsonText (text, parsed).failed()) << text;
        EXPECT_TRUE (parsed.isVoid()) << text;
    }
}
