#include "core/BoundedFileRead.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using Outcome = FileReadOutcome;
using qvxtest::Unusual;

TEST (BoundedFileRead, ReadsARegularFileUpToTheLimitAndTellsWhatElseStandsThere)
{
    qvxtest::ScratchFolder scratch;
    constexpr size_t limit = 1000;

    const auto written = [] (size_t length) {
        return [length] (const juce::File& file) {
            ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", (int) length)));
        };
    };

    const struct
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        Outcome outcome;
        size_t length;
    } cases[] = {
        { "empty", written (0), Outcome::read, 0 },
        { "at the limit", written (limit), Outcome::read, limit },
        { "one byte more", written (limit + 1), Outcome::damaged, 0 },
        { "far more", written (100 * limit), Outcome::damaged, 0 },
        { "missing", [] (const juce::File&) {}, Outcome::missing, 0 },
        { "a link to nothing",
          [] (const juce::File& file) { ASSERT_EQ (::symlink ("nowhere", file.getFullPathName().toRawUTF8()), 0); },
          Outcome::missing, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = scratch / juce::String (c.name).removeCharacters (" ");
        c.make (file);

        const auto data = readFileUpTo (file, limit);
        EXPECT_EQ (data.outcome, c.outcome);
        EXPECT_EQ (data.content.getSize(), c.length);
        EXPECT_EQ (readTextFileUpTo (file, limit).outcome, c.outcome);
    }

    // A path through a file has nothing at its end.
    ASSERT_TRUE ((scratch / "plain").replaceWithText ("x"));
    EXPECT_EQ (readFileUpTo (scratch / "plain/inside", limit).outcome, Outcome::missing);
}

TEST (BoundedFileRead, WhatIsNoRegularFileIsDamagedAndAFileThatCannotBeOpenedIsUnreadable)
{
    // Each is met at once: the FIFO's open does not wait for a writer, the endless device is not
    // read. A file that is there but may not be opened now is told apart from a damaged one: its
    // reader must leave it as it is.
    const struct
    {
        Unusual kind;
        Outcome outcome;
    } cases[] = {
        { Unusual::fifo, Outcome::damaged },
        { Unusual::endlessLink, Outcome::damaged },
        { Unusual::linkLoop, Outcome::damaged },
        { Unusual::folder, Outcome::damaged },
        { Unusual::socket, Outcome::damaged },
        { Unusual::unreadable, Outcome::unreadable },
        { Unusual::noDescriptor, Outcome::noDescriptor },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.kind));
        qvxtest::ScratchFolder scratch;
        const auto file = scratch / "file.conf";
        makeUnusual (c.kind, file);

        FileRead<juce::MemoryBlock> bytes;
        FileRead<juce::String> text;
        ASSERT_TRUE (qvxtest::readsPromptly (c.kind, file, [&] {
            bytes = readFileUpTo (file, 1000);
            text = readTextFileUpTo (file, 1000);
        }));

        EXPECT_EQ (bytes.outcome, c.outcome);
        EXPECT_EQ (bytes.content.getSize(), 0u);
        EXPECT_EQ (text.outcome, c.outcome);
        EXPECT_TRUE (text.content.isEmpty());
    }
}

TEST (BoundedFileRead, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
    // A sparse file of a gigabyte, refused for its size alone: reading it up to a limit of 64 MB
    // first would cost every start a quarter of a second and 64 MB.
    qvxtest::ScratchFolder scratch;
    const auto file = scratch / "sparse";
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, (off_t) 1 << 30), 0);
        ::close (fd);
    }

    const auto before = qvxtest::bytesReadByThisThread();
    EXPECT_EQ (readFileUpTo (file, (size_t) 64 << 20).outcome, Outcome::damaged);
    EXPECT_LT (qvxtest::bytesReadByThisThread() - before, 4096);
}

TEST (BoundedFileRead, TextIsUtf8AfterAnyByteOrderMarkAndAnythingElseIsDamaged)
{
    // The program writes its text files as UTF-8 and never a zero byte in them: any other byte is
    // damage (a disk's, or an edit in another encoding), and the text read is always the file's.
    qvxtest::ScratchFolder scratch;
    const auto file = scratch / "text";

    const struct
    {
        const char* name;
        std::string bytes;
        Outcome outcome;
        juce::String text;
    } cases[] = {
        { "UTF-8", "{ \"a\": \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\" }", Outcome::read,
          juce::String::fromUTF8 ("{ \"a\": \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\" }") },
        { "UTF-8 after its mark", "\xef\xbb\xbf{}", Outcome::read, "{}" },
        // JUCE's own decoding read the byte after such a file's three.
        { "the mark alone", "\xef\xbb\xbf", Outcome::read, "" },
        { "a mark cut short", "\xef\xbb", Outcome::damaged, "" },
        { "a byte that starts no sequence", "a\xff(", Outcome::damaged, "" },
        { "a Latin-1 letter", "{ \"path\": \"/Users/Jos\xe9\" }", Outcome::damaged, "" },
        { "a sequence cut short at the end", "ok\xe2\x82", Outcome::damaged, "" },
        { "an overlong form", "\xc0\xaf", Outcome::damaged, "" },
        { "a surrogate", "\xed\xa0\x80", Outcome::damaged, "" },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", Outcome::damaged, "" },
        // A zero byte would end the text there: "{}" would be read, and the rest lost unseen.
        { "a zero byte", std::string ("{}\0{ \"a\": \"1\" }", 15), Outcome::damaged, "" },
        { "zeros alone, as a crash may leave a file", std::string (64, '\0'), Outcome::damaged, "" },
        // The program never writes UTF-16; JUCE's decoding of it drops an odd last byte and takes
        // lone surrogates in.
        { "UTF-16 little-endian", std::string ("\xff\xfe{\0}\0", 6), Outcome::damaged, "" },
        { "UTF-16 big-endian", std::string ("\xfe\xff\0{\0}", 6), Outcome::damaged, "" },
        { "a UTF-16 mark alone", "\xff\xfe", Outcome::damaged, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        const auto read = readTextFileUpTo (file, 1000);
        EXPECT_EQ (read.outcome, c.outcome);
        EXPECT_EQ (read.content, c.text);

        // The bytes themselves are read as they are.
        EXPECT_EQ (readFileUpTo (file, 1000).content.getSize(), c.bytes.size());
    }
}
