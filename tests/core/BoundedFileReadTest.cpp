#include "core/BoundedFileRead.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (BoundedFileRead, ReadsAFileUpToTheLimitAndNothingOfALongerOrEndlessOne)
{
    qvxtest::ScratchFolder scratch;
    constexpr size_t limit = 1000;
    const auto endless = scratch / "endless";
    ASSERT_EQ (::symlink ("/dev/zero", endless.getFullPathName().toRawUTF8()), 0);

    const struct
    {
        const char* name;
        juce::File file;
        bool written;
        size_t length;
        bool read;
    } cases[] = {
        { "empty", scratch / "empty", true, 0, true },
        { "at the limit", scratch / "atLimit", true, limit, true },
        { "one byte more", scratch / "over", true, limit + 1, false },
        { "far more", scratch / "farOver", true, 100 * limit, false },
        // A device that never ends claims a size of 0.
        { "a link to an endless device", endless, false, 0, false },
        { "missing", scratch / "missing", false, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.written)
        {
            ASSERT_TRUE (c.file.replaceWithText (juce::String::repeatedString ("x", (int) c.length)));
        }

        const auto data = readFileUpTo (c.file, limit);
        ASSERT_EQ (data.has_value(), c.read);

        if (c.read)
        {
            EXPECT_EQ (data->getSize(), c.length);
        }

        EXPECT_EQ (readTextFileUpTo (c.file, limit).has_value(), c.read);
    }
}

TEST (BoundedFileRead, TextIsDecodedAsJuceDecodesAFilesText)
{
    qvxtest::ScratchFolder scratch;
    const auto file = scratch / "text";

    // UTF-8 with and without its byte-order mark, and UTF-16 after its mark.
    const juce::String text = juce::String::fromUTF8 ("{ \"a\": \"\xc3\xa9\xe2\x82\xac\" }");

    for (const auto& [asUtf16, withMark] :
         { std::pair (false, false), std::pair (false, true), std::pair (true, true) })
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText (text, asUtf16, withMark, nullptr);
        out.flush();

        const auto read = readTextFileUpTo (file, 1000);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (*read, file.loadFileAsString());
        EXPECT_EQ (*read, text);
    }
}
