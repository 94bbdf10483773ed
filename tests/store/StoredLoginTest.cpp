#include "store/StoredLogin.h"
#include "settings/DataFolders.h"
#include "store/StoreEndpoints.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

namespace
{
class StoredLoginTest : public ::testing::Test
{
protected:
    void SetUp() override { qvxtest::resetProgramData(); }
    void TearDown() override { qvxtest::resetProgramData(); }
};
} // namespace

TEST_F (StoredLoginTest, WritesAnOwnerOnlyFileOfHexPairsThatReadsBack)
{
    const StoredLogin::Credentials written { " ann smith ", juce::String::fromUTF8 ("p\xc3\xa4ss word") };
    ASSERT_TRUE (StoredLogin::write (written));

    const juce::File file (getUserConfigFile());
    const auto text = file.loadFileAsString();

    juce::StringArray pairs;
    pairs.addTokens (text, " ", "");
    EXPECT_EQ (pairs.size() % 8, 0);
    EXPECT_GE (pairs.size(), 8);
    EXPECT_EQ (pairs.joinIntoString (" "), text) << "single blanks, nothing before or after";

    for (auto& pair : pairs)
        EXPECT_TRUE (pair.length() == 2 && pair.containsOnly ("0123456789abcdef")) << pair;

    struct stat info
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    StoredLogin::Credentials read;
    ASSERT_EQ (StoredLogin::read (read), StoredLogin::ReadResult::ok);
    EXPECT_EQ (read.username, written.username);
    EXPECT_EQ (read.password, written.password);

    // A write cut off by a crash left its temporary file, which holds the enciphered password:
    // forgetting the login takes it too, however young it is.
    const auto leftover = file.getSiblingFile ("." + file.getFileName() + ".tmp-Ab12Cd");
    ASSERT_TRUE (leftover.replaceWithText (text));

    StoredLogin::remove();
    EXPECT_EQ (StoredLogin::read (read), StoredLogin::ReadResult::noFile);
    EXPECT_FALSE (leftover.exists());
    StoredLogin::remove();
}

TEST_F (StoredLoginTest, FilesThatDoNotDecipherToALoginAreNotValid)
{
    const StoredLogin::Credentials credentials { "ann", "secret" };
    const auto key = getMachineIdentifier();
    const auto good = StoredLogin::encode (credentials, key);
    ASSERT_TRUE (good.isNotEmpty());

    StoredLogin::Credentials out;
    EXPECT_TRUE (StoredLogin::decode (good, key, out));

    struct Row
    {
        const char* description;
        juce::String text;
        juce::String key;
    };

    // What this machine's key makes of other bytes: a file whose padding checks out but whose text
    // is no UTF-8 (a file of another key can decipher to that).
    const auto encipher = [&key] (const void* bytes, size_t numBytes) {
        juce::MemoryBlock block (bytes, numBytes);
        juce::BlowFish (key.toRawUTF8(), (int) key.getNumBytesAsUTF8()).encrypt (block);
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 1);
    };

    const char notUtf8[] = "ann\n\xf0\xff\x80\nQVXStackardStoredLogin";
    // Forms JUCE's own check of UTF-8 takes: a surrogate, an overlong slash, a zero byte.
    const char surrogate[] = "ann\xed\xa0\x80\nsecret\nQVXStackardStoredLogin";
    const char overlong[] = "ann\nsecret\xc0\xaf\nQVXStackardStoredLogin";
    const char zero[] = "ann\nsec\0ret\nQVXStackardStoredLogin";

    const Row rows[] = {
        { "another machine's key", good, key + "x" },
        { "a text that is no UTF-8", encipher (notUtf8, sizeof (notUtf8) - 1), key },
        { "a surrogate in the name", encipher (surrogate, sizeof (surrogate) - 1), key },
        { "an overlong slash in the password", encipher (overlong, sizeof (overlong) - 1), key },
        { "a zero byte in the password", encipher (zero, sizeof (zero) - 1), key },
        // The cipher works block by block: a change in the last block breaks the marker or the padding.
        { "a byte of the last block changed",
          good.dropLastCharacters (2) + (good.getLastCharacters (2) == "00" ? "01" : "00"), key },
        { "cut short", good.dropLastCharacters (3), key },
        // JUCE reads any letter as a digit; letters past "f" change every block (a first block
        // changed alone is garbage that is UTF-8 with some keys).
        { "not hexadecimal", good.replaceCharacters ("0123456789abcdef", "ghijklmnopqrstuv"), key },
        { "empty", "", key },
        { "the plain text", "ann\nsecret\nQVXStackardStoredLogin", key },
        { "no key at all", good, "" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        StoredLogin::Credentials result;
        EXPECT_FALSE (StoredLogin::decode (row.text, row.key, result));
        EXPECT_TRUE (result.username.isEmpty());
    }

    // A file another machine wrote is recognised as such.
    juce::File (getClientDataFolder()).createDirectory();
    juce::File (getUserConfigFile()).replaceWithText (StoredLogin::encode (credentials, "someone else"));
    EXPECT_EQ (StoredLogin::read (out), StoredLogin::ReadResult::notValid);

    // Blanks between the pairs are read past, but a file longer than any login is not read at all.
    const auto paddedTo = [&good] (size_t length) {
        return good + juce::String::repeatedString (" ", (int) (length - (size_t) good.length()));
    };

    juce::File (getUserConfigFile()).replaceWithText (paddedTo (StoredLogin::maxFileBytes));
    EXPECT_EQ (StoredLogin::read (out), StoredLogin::ReadResult::ok);
    juce::File (getUserConfigFile()).replaceWithText (paddedTo (StoredLogin::maxFileBytes + 1));
    EXPECT_EQ (StoredLogin::read (out), StoredLogin::ReadResult::notValid);
}

TEST_F (StoredLoginTest, ReadsWhatEveryReaderOfTheFileReads)
{
    const auto key = getMachineIdentifier();
    const auto good = StoredLogin::encode ({ "ann smith", "pass word" }, key);
    juce::StringArray pairs;
    pairs.addTokens (good, " ", "");

    // The plain text enciphered in blocks as they stand, without padding of its own.
    const auto encipherBlocks = [&key] (juce::MemoryBlock block) {
        EXPECT_EQ (block.getSize() % 8, 0u);
        auto* words = static_cast<juce::uint32*> (block.getData());
        const juce::BlowFish cipher (key.toRawUTF8(), (int) key.getNumBytesAsUTF8());

        for (size_t i = 0; i < block.getSize() / 4; i += 2)
            cipher.encrypt (words[i], words[i + 1]);

        return juce::String::toHexString (block.getData(), (int) block.getSize(), 1);
    };

    const auto withEnd = [] (const char* plain, const char* end) {
        juce::MemoryBlock block (plain, strlen (plain));
        block.append (end, strlen (end));
        return block;
    };

    const struct
    {
        const char* description;
        juce::String text;
    } readable[] = {
        { "as written", good },
        { "an odd last digit", good + "7" },
        { "upper case", good.toUpperCase() },
        { "no blanks", pairs.joinIntoString ("") },
        { "a pair on each line, a line end after the last", pairs.joinIntoString ("\r\n") + "\r\n" },
        { "other separators", pairs.joinIntoString (":-") },
        // Only the last byte of the padding says how long it is.
        { "padding bytes that differ",
          encipherBlocks (withEnd ("ann smith\npass word\nQVXStackardStoredLogin", "\x01\x02\x03\x04\x05\x06")) },
        { "lines ended by CR LF",
          encipherBlocks (withEnd ("ann smith\r\npass word\r\nQVXStackardStoredLogin", "\x04\x04\x04\x04")) },
    };

    for (auto& row : readable)
    {
        SCOPED_TRACE (row.description);
        StoredLogin::Credentials read;
        ASSERT_TRUE (StoredLogin::decode (row.text, key, read));
        EXPECT_EQ (read.username, "ann smith");
        EXPECT_EQ (read.password, "pass word");
    }

    // A file the program wrote reads as it was written, whatever the login holds.
    for (auto& login : { StoredLogin::Credentials { "", " " }, StoredLogin::Credentials { " a\tb ", "\"q\" \\ $x" },
                         StoredLogin::Credentials { juce::String::fromUTF8 ("\xef\xbb\xbf"
                                                                            "ann"),
                                                    juce::String::repeatedString ("p", 64) } })
    {
        StoredLogin::Credentials read;
        ASSERT_TRUE (StoredLogin::decode (StoredLogin::encode (login, key), key, read)) << login.username;
        EXPECT_EQ (read.username, login.username);
        EXPECT_EQ (read.password, login.password);
    }
}

TEST_F (StoredLoginTest, WhatIsNoRegularFileIsNotValidAndAFileThatCannotBeReadIsLeft)
{
    // A FIFO would keep the start waiting for a writer for ever. A stored login that cannot be read now
    // is the user's still: the program starts without it and leaves it, for a later start.
    using qvxtest::Unusual;
    const auto stored = StoredLogin::encode ({ "ann", "secret" }, getMachineIdentifier());

    const struct
    {
        Unusual kind;
        StoredLogin::ReadResult result;
    } cases[] = {
        { Unusual::fifo, StoredLogin::ReadResult::notValid },
        { Unusual::endlessLink, StoredLogin::ReadResult::notValid },
        { Unusual::socket, StoredLogin::ReadResult::notValid },
        { Unusual::unreadable, StoredLogin::ReadResult::unreadable },
        { Unusual::noDescriptor, StoredLogin::ReadResult::unreadable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (qvxtest::describe (c.kind));
        qvxtest::resetProgramData();
        const juce::File file (getUserConfigFile());
        qvxtest::makeUnusual (c.kind, file, stored.toStdString());

        StoredLogin::Credentials read;
        auto result = StoredLogin::ReadResult::ok;
        ASSERT_TRUE (qvxtest::readsPromptly (c.kind, file, [&] { result = StoredLogin::read (read); }));
        EXPECT_EQ (result, c.result);
        EXPECT_TRUE (read.username.isEmpty());

        if (result == StoredLogin::ReadResult::notValid)
        {
            // What the login page does with it.
            StoredLogin::remove();
            EXPECT_EQ (StoredLogin::read (read), StoredLogin::ReadResult::noFile);
        }
        else
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
            EXPECT_EQ (StoredLogin::read (read), StoredLogin::ReadResult::ok);
            EXPECT_EQ (read.password, "secret");
        }
    }
}
