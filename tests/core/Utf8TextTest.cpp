#include "core/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
/** The text's UTF-8 bytes, for comparing without JUCE's own decoding in the way. */
std::string bytesOf (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TEST (Utf8Text, EverySequenceThatIsNoUtf8BecomesOneReplacementAndTheBytesAfterItStay)
{
    const std::string r = "\xef\xbf\xbd"; // U+FFFD

    const struct
    {
        const char* name;
        std::string bytes, text;
    } cases[] = {
        { "plain ASCII", "Ferrule 1.2", "Ferrule 1.2" },
        { "two, three and four bytes", "Zo\xc3\xab \xe2\x82\xac \xf0\x9f\x8e\xb9",
          "Zo\xc3\xab \xe2\x82\xac \xf0\x9f\x8e\xb9" },
        { "highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf" },
        { "bytes that never occur",
          "a\xff\xfe"
          "b",
          "a" + r + r + "b" },
        { "stray continuation bytes", "\x80\x80\x80", r + r + r },
        { "overlong slash", "\xc0\xaf", r + r },
        { "overlong three bytes", "\xe0\x80\xaf", r + r + r },
        { "surrogate", "\xed\xa0\x80", r + r + r },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r },
        { "two bytes cut before a space", "\xc3 x", r + " x" },
        { "three bytes cut at the end", "x\xe2\x82", "x" + r },
        { "four bytes cut before the closing quote", "\"\xf0\x9f\x98\"}", "\"" + r + "\"}" },
        { "a new start inside a sequence", "\xe2\xc3\xa9", r + "\xc3\xa9" },
        { "ends at the first zero byte", std::string ("ab\0\xff", 4), "ab" },
        { "nothing", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto text = decodeUtf8 (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (bytesOf (text), c.text) << c.name;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()))
            << c.name;
        EXPECT_EQ (isUtf8Text (c.bytes.data(), c.bytes.size()), c.text == c.bytes) << c.name;
    }

    EXPECT_EQ (decodeUtf8 (nullptr, 5), juce::String());
}

TEST (Utf8Text, ACatalogWithBadBytesStillParsesWithItsQuotesAndBracketsInPlace)
{
    // The quote after a sequence cut short must end the string: JUCE's own conversion took it as
    // the sequence's last byte, and the whole answer stopped being JSON.
    const std::string answer = "{\"software\": [{\"title\": \"Bad \xf0\x9f\x98\", \"miniDesc\": \"\xc3\"}]}\n\xf0";
    const auto parsed = juce::JSON::parse (decodeUtf8 (answer.data(), answer.size()));

    ASSERT_TRUE (parsed["software"].isArray());
    EXPECT_EQ (bytesOf (parsed["software"][0]["title"]), "Bad \xef\xbf\xbd");
    EXPECT_EQ (bytesOf (parsed["software"][0]["miniDesc"]), "\xef\xbf\xbd");
}

TEST (Utf8Text, NoByteBeyondTheGivenOnesIsRead)
{
    // The bytes end where a page without access begins: a look beyond them ends the process. A text
    // file of a byte-order mark alone leaves no bytes to decode after it, at the end of its data.
    const auto pageSize = (size_t)::sysconf (_SC_PAGESIZE);
    auto* pages =
        static_cast<char*> (::mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (pages, MAP_FAILED);
    ASSERT_EQ (::mprotect (pages + pageSize, pageSize, PROT_NONE), 0);
    auto* end = pages + pageSize;
    std::memcpy (end - 3, "a\xc3\xa9", 3);

    EXPECT_EQ (decodeUtf8 (end, 0), juce::String());
    EXPECT_EQ (decodeUtf8 (end - 3, 3), juce::String::fromUTF8 ("a\xc3\xa9"));
    EXPECT_EQ (decodeUtf8 (end - 2, 1), juce::String::charToString (utf8ReplacementCharacter));
    EXPECT_TRUE (isUtf8Text (end - 3, 3));
    EXPECT_FALSE (isUtf8Text (end - 2, 1));
    EXPECT_TRUE (isUtf8Text (end, 0));

    ::munmap (pages, 2 * pageSize);
}
