/*
 * Checks that ZipReader either reads each archive entry exactly as it was written or refuses it
 * with a message, and never returns wrong bytes. The readAll helper drives the reader over every
 * entry and keeps each result together with the bytes collected. Each test builds archive bytes in
 * memory with qvxtest::makeZipBytes or a HostileStore writer, and saves them to a scratch folder.
 * It then checks the reader's status, entry count, names, read results or messages. The damage
 * covered is random mutation, false entry sizes, name bytes in other encodings, paths that are not
 * regular files, and an entry count that wrapped past 16 bits.
 */
#include "installations/ZipReader.h"
#include "HostileStore.h"
#include "support/DamagedZips.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

namespace
{
/** Each entry of the archive read whole, or why it could not be; an empty list when its directory
    does not read. */
std::vector<std::pair<juce::Result, std::string>> readAll (const juce::File& archive)
{
    ZipReader zip (archive);
    std::vector<std::pair<juce::Result, std::string>> entries;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::string bytes;
        // The callback appends whatever chunk it is given, so the entry's bytes build up however
        // the reader splits them; returning ok lets the read go on.
        const auto result = zip.readEntry (i, [&bytes] (const char* data, size_t size) {
            bytes.append (data, size);
            return juce::Result::ok();
        });
        // The bytes are kept even when the read failed, but callers compare them only when the
        // result is ok.
        entries.emplace_back (result, bytes);
    }

    return entries;
}
} // namespace

TEST (ZipReader, ASeededMutationOfAnArchiveIsReadRightOrRefusedNeverMisread)
{
    juce::MemoryBlock random (1500);
    // A fixed seed gives random, incompressible bytes that are the same on every run.
    juce::Random (17).fillBitsRandomly (random.getData(), random.getSize());
    const std::vector<std::string> contents { juce::String::repeatedString ("deflated text ", 80).toStdString(),
                                              std::string (static_cast<const char*> (random.getData()), 1500), "" };
    // The three entries are repeated text, random bytes and an empty entry, so damage can land in
    // different kinds of entry data.
    const auto good = qvxtest::makeZipBytes (
        { { "a.txt", contents[0], 9 }, { "b/stored.bin", contents[1], 0 }, { "c/empty.txt", contents[2], 6 } });

    qvxtest::ScratchFolder scratch;
    const auto archive = scratch / "mutated.zip";
    // The fixed seed makes all 3000 rounds repeatable, so a round named in a failure can be
    // replayed.
    juce::Random rng (20240601);
    int numRefused = 0;

    for (int round = 0; round < 3000; ++round)
    {
        auto bytes = good;

        // The four kinds of damage take turns, 750 rounds each.
        switch (round % 4)
        {
            case 0: // bits flipped
                // flips starts at 1 to 3 and the pre-decrement runs the body that many times, each
                // time flipping one random bit of one random byte.
                for (int flips = 1 + rng.nextInt (3); --flips >= 0;)
                    bytes[(size_t) rng.nextInt ((int) bytes.size())] ^= (char) (1 << rng.nextInt (8));
                break;

            case 1: // bytes overwritten, often in the directory and its end record
            {
                // Half the time the overwritten byte falls anywhere, otherwise in the last 200
                // bytes; this relies on the archive being longer than 200 bytes, which the 1500
                // random bytes ensure.
                const auto from = rng.nextBool() ? 0 : (int) bytes.size() - 200;
                bytes[(size_t) (from + rng.nextInt ((int) bytes.size() - from))] = (char) rng.nextInt (256);
                break;
            }

            // nextInt (size) is below size, so at least the last byte is always cut off.
            case 2: bytes.resize ((size_t) rng.nextInt ((int) bytes.size())); break;

            default: // bytes inserted
                // This inserts 1 to 40 copies of one random byte at a random offset, which shifts
                // every offset the directory records after that point.
                bytes.insert ((size_t) rng.nextInt ((int) bytes.size()), (size_t) (1 + rng.nextInt (40)),
                              (char) rng.nextInt (256));
                break;
        }

        {
            juce::FileOutputStream out (archive);
            // Seeking to 0 and truncating matters because a shorter mutation would otherwise leave
            // the previous round's tail in the file.
            ASSERT_TRUE (out.setPosition (0) && out.truncate().wasOk() && out.write (bytes.data(), bytes.size()));
        }

        const auto entries = readAll (archive);

        // What reads, reads as it was written, at its place.
        for (size_t i = 0; i < entries.size() && i < contents.size(); ++i)
        {
            // A refusal is allowed; only an ok result with bytes other than the written content at
            // the same index fails the test.
            if (entries[i].first.wasOk())
                ASSERT_EQ (entries[i].second, contents[i]) << "round " << round << ", entry " << i;
            else
                ++numRefused;
        }

        // An archive whose directory does not read counts as one refusal.
        if (entries.empty())
            ++numRefused;
    }

    // Refusals are counted per entry, so the total can pass 3000. The threshold shows that most
    // mutations reach a check rather than landing in bytes the reader ignores.
    EXPECT_GT (numRefused, 2000) << "the mutations reach the reader's checks";
}

TEST (ZipReader, AnEntryThatUnpacksToOtherThanItsSizeIsRefusedAndTheOthersRead)
{
    juce::MemoryBlock random (1500);
    juce::Random (23).fillBitsRandomly (random.getData(), random.getSize());
    const std::vector<std::string> contents { juce::String::repeatedString ("deflated text ", 800).toStdString(),
                                              std::string (static_cast<const char*> (random.getData()), 1500) };
    const auto good = qvxtest::makeZipBytes ({ { "deflated.txt", contents[0], 9 }, { "stored.bin", contents[1], 0 } });

    const struct
    {
        int entry, sizeChange;
        const char* error;
    } cases[] = {
        { 0, +1, "The archive is damaged: deflated.txt holds less than it claims" },
        { 0, -1, "The archive is damaged: deflated.txt holds more than it claims" },
        { 1, +1, "The archive is damaged: stored.bin" },
        { 1, -1, "The archive is damaged: stored.bin holds more than it claims" },
    };

    qvxtest::ScratchFolder scratch;
    const auto archive = scratch / "lying.zip";

    for (auto& c : cases)
    {
        const juce::String name (c.entry == 0 ? "deflated.txt" : "stored.bin");
        SCOPED_TRACE (name + " claiming " + juce::String (c.sizeChange));
        // The sum is in uint32, so a change of -1 wraps around: 1500 + 4294967295 is 1499 modulo
        // 2^32.
        const auto size = (juce::uint32) contents[(size_t) c.entry].size() + (juce::uint32) c.sizeChange;
        qvxtest::saveBytes (archive, qvxfixture::HostileStore::claimEntrySize (good, name, size));

        const auto entries = readAll (archive);
        ASSERT_EQ (entries.size(), 2u);
        EXPECT_TRUE (entries[(size_t) c.entry].first.getErrorMessage().startsWith (c.error))
            << entries[(size_t) c.entry].first.getErrorMessage();

        // 1 - entry maps 0 to 1 and 1 to 0, the undamaged entry, which must still read whole.
        const auto other = (size_t) (1 - c.entry);
        EXPECT_TRUE (entries[other].first.wasOk());
        EXPECT_EQ (entries[other].second, contents[other]);
    }
}

TEST (ZipReader, EntryNamesAreUtf8TextWhateverBytesTheArchiveHolds)
{
    // Names without the UTF-8 flag are code page 437 (one character for each byte) unless they are
    // UTF-8, as `zip` and macOS write them; names with the flag must be UTF-8.
    const std::string manyA (200, 'A');
    const struct
    {
        const char* what;
        std::string raw;
        bool utf8Flag;
        // The expected name is compared after juce::String::fromUTF8, so these are the UTF-8 bytes
        // the reader must produce.
        std::string name; // UTF-8; empty when the archive is refused with error
        const char* error;
    } cases[] = {
        // C0 and C1 are "└" and "┴" in code page 437.
        { "a lead byte C0 that starts nothing", "\xc0" + manyA + ".pkg", false, "\xe2\x94\x94" + manyA + ".pkg", "" },
        { "a lead byte C1", "\xc1" + manyA + ".pkg", false, "\xe2\x94\xb4" + manyA + ".pkg", "" },
        { "a name in a Windows code page", "Caf\xe9.pkg", false, "Caf\xce\x98.pkg", "" },
        { "an overlong form, which looks like UTF-8", "\xc0\x80.pkg", false, "\xe2\x94\x94\xc3\x87.pkg", "" },
        { "a surrogate, which looks like UTF-8", "\xed\xa0\x80.pkg", false, "\xcf\x86\xc3\xa1\xc3\x87.pkg", "" },
        { "UTF-8 without the flag", "\xc3\x84ther.pkg", false, "\xc3\x84ther.pkg", "" },
        { "UTF-8 with the flag", "\xc3\x84ther.pkg", true, "\xc3\x84ther.pkg", "" },
        { "a lead byte C0 with the flag", "\xc0" + manyA + ".pkg", true, "", "directory is damaged" },
        { "an overlong form with the flag", "\xc0\x80.pkg", true, "", "is no UTF-8 text" },
    };

    qvxtest::ScratchFolder scratch;
    const auto archive = scratch / "names.zip";

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        qvxtest::saveBytes (archive,
                            qvxfixture::HostileStore::writeZipOfRawNames ({ { c.raw, "content", c.utf8Flag } }));
        ZipReader zip (archive);

        // An empty expected name marks a case where the whole archive is refused and no entry is
        // listed.
        if (c.name.empty())
        {
            EXPECT_TRUE (zip.getStatus().getErrorMessage().contains (c.error)) << zip.getStatus().getErrorMessage();
            EXPECT_EQ (zip.getNumEntries(), 0);
            continue;
        }

        ASSERT_TRUE (zip.getStatus().wasOk()) << zip.getStatus().getErrorMessage();
        ASSERT_EQ (zip.getNumEntries(), 1);
        EXPECT_EQ (zip.getEntries()[0].name, juce::String::fromUTF8 (c.name.data(), (int) c.name.size()));
        // The entry must also read under the decoded name, not only be listed.
        EXPECT_TRUE (zip.readEntry (0, [] (const char*, size_t) { return juce::Result::ok(); }).wasOk());
    }
}

TEST (ZipReader, APathThatIsNoRegularFileIsRefusedAtOnce)
{
    // Opening a FIFO to read waits for a writer, for ever.
    qvxtest::ScratchFolder scratch;
    const auto fifo = scratch / "installer.zip";
    qvxtest::makeUnusual (qvxtest::Unusual::fifo, fifo);

    juce::String message;
    // readsPromptly runs the construction, so a reader that blocked opening the FIFO fails the
    // test instead of hanging it.
    ASSERT_TRUE (qvxtest::readsPromptly (qvxtest::Unusual::fifo, fifo,
                                         [&] { message = ZipReader (fifo).getStatus().getErrorMessage(); }));
    EXPECT_EQ (message, "Cannot read " + fifo.getFullPathName() + ": it is not a regular file.");

    // A directory, a device and a missing path must each be refused with a message naming the
    // path; only that prefix is checked because the reason differs by path.
    for (auto& path : { scratch.getFolder(), juce::File ("/dev/zero"), scratch / "missing.zip" })
    {
        SCOPED_TRACE (path.getFullPathName());
        const ZipReader zip (path);
        EXPECT_TRUE (zip.getStatus().getErrorMessage().startsWith ("Cannot read " + path.getFullPathName() + ": "))
            << zip.getStatus().getErrorMessage();
    }
}

TEST (ZipReader, AnEntryCountThatWrappedPastSixteenBitsIsRefused)
{
    // Some writers let the end record's 16-bit count wrap instead of writing ZIP64, and libzip reads
    // on through the directory: 65,536 entries counted as 0, 70,000 as 4,464. The most an archive
    // without ZIP64 holds (65,534) still reads.
    qvxtest::ScratchFolder scratch;
    const auto archive = scratch / "many.zip";

    for (const auto numEntries : { 65536, 70000, 65534 })
    {
        SCOPED_TRACE (numEntries);
        std::vector<qvxfixture::HostileStore::RawEntry> entries;

        // Entries have empty contents, so even 70,000 of them keep the archive small.
        for (int i = 0; i < numEntries; ++i)
            entries.push_back ({ "f" + std::to_string (i), {} });

        qvxtest::saveBytes (archive, qvxfixture::HostileStore::writeZipOfRawNames (entries));
        const ZipReader zip (archive);

        if (numEntries <= 65534)
        {
            EXPECT_TRUE (zip.getStatus().wasOk()) << zip.getStatus().getErrorMessage();
            EXPECT_EQ (zip.getNumEntries(), numEntries);
            continue;
        }

        EXPECT_EQ (zip.getStatus().getErrorMessage(),
                   "The archive holds " + juce::String (numEntries) + " entries where its end record counts "
                       + juce::String (numEntries % 65536)
                       + ": more than 65,534 entries need the ZIP64 format, which is not supported.");
        EXPECT_EQ (zip.getNumEntries(), 0);
    }
}
