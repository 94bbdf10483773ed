#include "installations/ZipExtraction.h"
#include "HostileStore.h"
#include "core/FolderTree.h"
#include "installations/ZipReader.h"
#include "support/DamagedZips.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

namespace
{
/** Makes the entries of the zip whose names end with nameEnd claim size bytes, whatever their
    data holds. */
void claimSizes (const juce::File& zip, juce::uint32 size, const juce::String& nameEnd = {})
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (zip.loadFileAsData (bytes));
    const auto lying =
        qvxfixture::HostileStore::claimEntrySize (std::string (static_cast<const char*> (bytes.getData()),
                                                               bytes.getSize()),
                                                  nameEnd, size);
    ASSERT_TRUE (zip.replaceWithData (lying.data(), lying.size()));
}

class ZipExtraction : public ::testing::Test
{
protected:
    qvxtest::ScratchFolder scratch;
    juce::File source = scratch / "source", target = scratch / "target", zip = scratch / "archive.zip";
};
} // namespace

TEST_F (ZipExtraction, ExtractsFilesAndMakesScriptsExecutable)
{
    qvxtest::writeTextFile (source.getChildFile ("Vol/.scripts/install.sh"), "#!/bin/bash\necho hi\n");
    qvxtest::writeTextFile (source.getChildFile ("Vol/readme.txt"), juce::String::repeatedString ("text ", 5000));
    qvxtest::writeTextFile (juce::File (source.getFullPathName() + "/~Tilde Verb/readme.txt"), "tilde");
    qvxtest::writeZip (zip, source);

    int numEntries = 0;
    ASSERT_TRUE (extractZipArchive (zip, target, numEntries).wasOk());
    EXPECT_EQ (numEntries, 3);
    EXPECT_EQ (juce::File (target.getFullPathName() + "/~Tilde Verb/readme.txt").loadFileAsString(), "tilde");
    EXPECT_EQ (target.getChildFile ("Vol/readme.txt").loadFileAsString(),
               source.getChildFile ("Vol/readme.txt").loadFileAsString());
    EXPECT_TRUE (qvxtest::isExecutable (target.getChildFile ("Vol/.scripts/install.sh")));
    EXPECT_FALSE (qvxtest::isExecutable (target.getChildFile ("Vol/readme.txt")));
}

TEST_F (ZipExtraction, SymbolicLinksAndDamagedArchivesFail)
{
    qvxtest::writeTextFile (source.getChildFile ("real.txt"), "real");
    source.getChildFile ("real.txt").createSymbolicLink (source.getChildFile ("link.txt"), true);
    qvxtest::writeZip (zip, source);

    int numEntries = 0;
    const auto withLink = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (withLink.failed());
    EXPECT_TRUE (withLink.getErrorMessage().contains ("symbolic link"));

    // Garbage in the middle of a compressed entry: it inflates to less than the archive says.
    source.getChildFile ("link.txt").deleteFile();
    qvxtest::writeTextFile (source.getChildFile ("real.txt"), juce::String::repeatedString ("0123456789abcdef", 20000));
    qvxtest::writeZip (zip, source);
    juce::MemoryBlock bytes;
    zip.loadFileAsData (bytes);
    for (size_t i = 200; i < 400; ++i)
        static_cast<char*> (bytes.getData())[i] = (char) 0xff;
    zip.replaceWithData (bytes.getData(), bytes.getSize());

    EXPECT_TRUE (extractZipArchive (zip, target, numEntries).failed());

    // An entry that climbs out of the folder writes nothing there.
    qvxtest::writeTextFile (source.getChildFile ("real.txt"), "real");
    qvxtest::writeZip (zip, source, "../");
    const auto result = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("outside")) << result.getErrorMessage();
    EXPECT_FALSE ((scratch / "real.txt").exists());

    // Not an archive at all: nothing in it, which the caller decides about.
    qvxtest::writeTextFile (zip, "not a zip");
    EXPECT_TRUE (extractZipArchive (zip, target, numEntries).wasOk());
    EXPECT_EQ (numEntries, 0);

    EXPECT_TRUE (extractZipArchive (scratch / "missing.zip", target, numEntries).failed());
}

TEST_F (ZipExtraction, ArchivesThatClaimTooMuchWriteNothing)
{
    // Three entries that claim 3.75 GB each (11 GB together): a zip bomb, refused before the
    // first byte, although the first entry's own data is harmless.
    for (auto& name : { "a.bin", "b.bin", "c.bin" })
        qvxtest::writeTextFile (source.getChildFile (name), "small");

    qvxtest::writeZip (zip, source);
    claimSizes (zip, 0xf0000000u);

    int numEntries = 0;
    const auto result = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("more than the 8.0 GB")) << result.getErrorMessage();
    EXPECT_TRUE (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());

    // Small entries whose paths lead through 66,040 folders: a first harmless entry, then 130
    // names 508 folders deep, each under its own first folder ("\\" counts as "/").
    std::vector<qvxfixture::HostileStore::RawEntry> deep { { "first.txt", "first" } };

    for (int i = 0; i < 130; ++i)
    {
        std::string name = std::to_string (i);

        for (int j = 0; j < 507; ++j)
            name += (j % 2 == 0 ? "/a" : "\\a");

        deep.push_back ({ name + "/x", "x" });
    }

    qvxtest::saveBytes (zip, qvxfixture::HostileStore::writeZipOfRawNames (deep));
    const auto folders = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (folders.getErrorMessage().contains ("lead through 66040 folders, more than the 65536"))
        << folders.getErrorMessage();
    EXPECT_TRUE (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());

    // Files and folders made, each folder once however many entries lead through it: 2,047 files in
    // one folder are the most; one file more, or five chains of 500 folders in five entries, are
    // too many.
    using Entries = std::vector<qvxfixture::HostileStore::RawEntry>;
    Entries atTheBound, oneMore, chains;

    for (int i = 0; i < maxArchiveItems - 1; ++i)
        atTheBound.push_back ({ "d/" + std::to_string (i), {} });

    oneMore = atTheBound;
    oneMore.push_back ({ "one more", {} });
    std::string chain;

    for (int i = 0; i < 499; ++i)
        chain += "a\\";

    for (int i = 0; i < 5; ++i)
        chains.push_back ({ std::to_string (i) + "/" + chain, {} });

    const struct
    {
        const char* what;
        const Entries& entries;
        const char* error;
    } cases[] = {
        { "at the bound", atTheBound, "" },
        { "one file more", oneMore, "makes 2049 files and folders, more than the 2048" },
        { "five chains", chains, "makes 2500 files and folders, more than the 2048" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        qvxtest::saveBytes (zip, qvxfixture::HostileStore::writeZipOfRawNames (c.entries));
        const auto made = extractZipArchive (zip, target, numEntries);
        EXPECT_TRUE (made.getErrorMessage().contains (c.error)) << made.getErrorMessage();
        EXPECT_EQ (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(),
                   made.wasOk() ? maxArchiveItems : 0);
        removeTree (target);
    }
}

TEST_F (ZipExtraction, AnEntryStopsAtTheSizeItClaimsAndWhatWasWrittenGoes)
{
    // 8 MB of zeros that claim to be 1000 bytes, after an honest entry in a folder of its own.
    qvxtest::writeTextFile (source.getChildFile ("Vol/a/first.txt"), "first");
    juce::MemoryBlock zeros (8 * 1024 * 1024, true);
    source.getChildFile ("Vol/b").createDirectory();
    ASSERT_TRUE (source.getChildFile ("Vol/b/bomb.bin").replaceWithData (zeros.getData(), zeros.getSize()));
    qvxtest::writeZip (zip, source);
    claimSizes (zip, 1000, "bomb.bin");

    // On a disk of 1 MB, where writing on would run into its end instead.
    const auto disk = qvxtest::ScratchMount::smallDisk (target, 1024);
    const auto onSmallDisk = disk->isMounted();

    int numEntries = 0;
    const auto result = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("holds more than it claims")) << result.getErrorMessage();
    EXPECT_TRUE (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());

    if (! onSmallDisk)
        GTEST_SKIP() << "the rest needs a small disk: " << disk->whyNot();

    // More than the disk holds: refused before anything is written.
    qvxtest::writeZip (zip, source);
    const auto tooBig = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (tooBig.getErrorMessage().startsWith ("Not enough free space to unpack the archive in "
                                                      + target.getFullPathName()))
        << tooBig.getErrorMessage();
    EXPECT_TRUE (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
}

namespace
{
/** Three entries, the middle one stored: 64 KB of random bytes, which no compression shrinks. */
std::string makeArchiveWithAStoredEntry()
{
    juce::MemoryBlock random (65536);
    juce::Random (11).fillBitsRandomly (random.getData(), random.getSize());
    return qvxtest::makeZipBytes (
        { { "Vol/a.txt", juce::String::repeatedString ("first ", 2000).toStdString(), 6 },
          { "Vol/b/stored.bin", std::string (static_cast<const char*> (random.getData()), random.getSize()), 0 },
          { "Vol/c.txt", juce::String::repeatedString ("last ", 2000).toStdString(), 6 } });
}
} // namespace

TEST_F (ZipExtraction, ArchivesReadOnlyAsTheirEndRecordDescribesThemAndEveryEntryByItsChecksum)
{
    const auto good = makeArchiveWithAStoredEntry();
    qvxtest::saveBytes (zip, good);
    int numEntries = 0;
    ASSERT_TRUE (extractZipArchive (zip, source, numEntries).wasOk());
    ASSERT_EQ (numEntries, 3);

    for (auto& c : qvxtest::makeDamagedZips (good, "stored.bin"))
    {
        SCOPED_TRACE (c.what);
        target.deleteRecursively();
        qvxtest::saveBytes (zip, c.bytes);
        const auto result = extractZipArchive (zip, target, numEntries);

        if (c.error.isEmpty())
        {
            EXPECT_TRUE (result.wasOk());
            EXPECT_EQ (numEntries, 0);
        }
        else
        {
            EXPECT_TRUE (result.getErrorMessage().contains (c.error)) << result.getErrorMessage();
        }

        // What an entry before the damaged one wrote is gone again.
        EXPECT_TRUE (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
    }
}

TEST_F (ZipExtraction, DeflatedEntriesExtractWholeWhereverTheirEndFalls)
{
    // Random bytes, which inflate about one to one, then a run of one letter, which a few bytes of
    // deflate data unpack to: the reader's 64 KB steps end anywhere in such an entry, also after
    // the last compressed byte is in while the run still has bytes to give.
    juce::Random random (1);
    const auto halfRandom = [&random] (int size) {
        std::string bytes ((size_t) size, 'z');

        for (int i = 0; i < size / 2; ++i)
            bytes[(size_t) i] = (char) random.nextInt (256);

        return bytes;
    };

    std::vector<std::tuple<juce::String, std::string, int>> entries;
    entries.emplace_back ("large.bin", halfRandom (3 << 20), 6);

    for (int size = 65536 - 8; size <= 65536 + 64; ++size)
        entries.emplace_back ("edge/" + juce::String (size) + ".bin", halfRandom (size), 9);

    qvxtest::saveBytes (zip, qvxtest::makeZipBytes (entries));

    int numEntries = 0;
    const auto result = extractZipArchive (zip, target, numEntries);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_EQ (numEntries, (int) entries.size());

    for (auto& [name, bytes, level] : entries)
        EXPECT_TRUE (qvxtest::loadBytes (target.getChildFile (name)) == bytes) << name;
}

TEST_F (ZipExtraction, ArchivesMadeByZipExtractWhole)
{
    // What `zip` writes: deflated and stored entries with its extra fields, folder entries, an
    // archive comment, and data descriptors after the entries when it writes to a pipe.
    juce::MemoryBlock random (200000);
    juce::Random (5).fillBitsRandomly (random.getData(), random.getSize());
    ASSERT_TRUE (source.getChildFile ("Vol/Bundle.vst3/Contents/MacOS").createDirectory());
    ASSERT_TRUE (source.getChildFile ("Vol/Bundle.vst3/Contents/MacOS/Bundle")
                     .replaceWithData (random.getData(), random.getSize()));
    qvxtest::writeTextFile (source.getChildFile ("Vol/Bundle.vst3/Contents/Info.plist"),
                            juce::String::repeatedString ("<key>k</key>\n", 3000));
    qvxtest::writeTextFile (source.getChildFile ("Vol/empty.txt"), {});

    const struct
    {
        const char* what;
        juce::String command;
    } cases[] = {
        { "deflated", "zip -q -r \"$1\" Vol" },
        { "stored", "zip -q -0 -r \"$1\" Vol" },
        { "with a comment", "echo 'Made by zip' | zip -q -z -r \"$1\" Vol" },
        { "through a pipe", "zip -q -r - Vol | cat > \"$1\"" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zip.deleteFile();
        juce::ChildProcess zipTool;
        ASSERT_TRUE (zipTool.start (juce::StringArray { "/bin/bash", "-c", "cd \"$0\" && " + c.command,
                                                        source.getFullPathName(), zip.getFullPathName() }));
        zipTool.waitForProcessToFinish (30000);
        ASSERT_EQ (zipTool.getExitCode(), 0u);

        int numEntries = 0;
        target.deleteRecursively();
        const auto result = extractZipArchive (zip, target, numEntries);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (numEntries, 7); // four folders and three files

        for (auto& file : source.findChildFiles (juce::File::findFiles, true, "*"))
            EXPECT_TRUE (target.getChildFile (file.getRelativePathFrom (source)).hasIdenticalContentTo (file))
                << file.getRelativePathFrom (source);
    }
}

TEST_F (ZipExtraction, EntryNamesThatAreNoPlainPathsAreRefusedAndTouchNothing)
{
    // The target in a folder of other files, as the program's temporary folders are; the archive
    // holds a good entry first, so a failure has something to take back.
    const auto parent = scratch / "parent";
    const auto folder = parent.getChildFile ("target");
    ASSERT_TRUE (folder.createDirectory());

    for (int i = 0; i < 30; ++i)
        qvxtest::writeTextFile (parent.getChildFile ("beside " + juce::String (i)), "keep");

    // One ".." for each folder of the target's path and one more: JUCE's parse leaves "~r..."
    // without any "/", which juce::File's isAChildOf would follow round for ever.
    std::string climb;

    for (int i = folder.getFullPathName().retainCharacters ("/").length(); i >= 0; --i)
        climb += "../";

    const struct
    {
        std::string name;
        juce::int64 claimedSize;
    } refused[] = {
        { "..", -1 },
        { ".", -1 },
        { climb + "~" + std::string (400, 'r'), -1 },
        { "a\\...\\.\\b", 1 },
        { "a/.../b", -1 },
        { "../beside 0", -1 },
        { "Vol/../../beside 1", -1 },
        { "/tmp/x", -1 },
        { "\\tmp\\x", -1 },
        { "a//b", -1 },
        { "./a", -1 },
        { "a/./b/", -1 },
        { "a/../", -1 },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        qvxtest::saveBytes (zip,
                            qvxfixture::HostileStore::writeZipOfRawNames (
                                { { "Vol/first.txt", "first" }, { c.name, {}, false, c.claimedSize } }));

        int numEntries = 0;
        const auto result = extractZipArchive (zip, folder, numEntries);
        EXPECT_TRUE (result.getErrorMessage().contains ("could lead outside its folder")) << result.getErrorMessage();
        EXPECT_TRUE (folder.isDirectory());
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
        ASSERT_EQ (parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 31);

        for (int i = 0; i < 30; ++i)
            EXPECT_EQ (parent.getChildFile ("beside " + juce::String (i)).loadFileAsString(), "keep");
    }

    // Names that only look odd: a leading "~" is a name here, never a home folder.
    const char* plain[] = { "~Tilde Verb/readme.txt", "a\\b.txt", ".hidden", "a..b/c.", "Vol/", "...x/y" };

    for (auto* name : plain)
    {
        SCOPED_TRACE (name);
        folder.deleteRecursively();
        qvxtest::saveBytes (zip, qvxfixture::HostileStore::writeZipOfRawNames ({ { name, "plain" } }));

        int numEntries = 0;
        const auto result = extractZipArchive (zip, folder, numEntries);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto path = juce::String (name).replaceCharacter ('\\', '/');
        const auto written = juce::File (folder.getFullPathName() + "/" + path);
        EXPECT_TRUE (path.endsWithChar ('/') ? written.isDirectory() : written.loadFileAsString() == "plain");
    }
}

TEST_F (ZipExtraction, NothingThereIsReplacedAndAFailureRemovesAllItMade)
{
    // What is in the folder already stays, whatever the archive holds of that name; so does a
    // first entry whose name a later one repeats ("\\" is "/" here).
    const auto folder = scratch / "target";
    qvxtest::writeTextFile (folder.getChildFile ("Vol/keep.txt"), "mine");

    const struct
    {
        const char* what;
        std::vector<qvxfixture::HostileStore::RawEntry> entries;
        juce::String file, content;
    } cases[] = {
        { "a file that is there", { { "Vol/new.txt", "new" }, { "Vol/keep.txt", "theirs" } }, "Vol/keep.txt", "mine" },
        { "an entry twice", { { "Vol/a/twice.txt", "first" }, { "Vol/a/twice.txt", "second" } }, {}, {} },
        { "an entry twice, once with \"\\\"",
          { { "Vol/b/twice.txt", "first" }, { "Vol\\b\\twice.txt", "second" } },
          {},
          {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        qvxtest::saveBytes (zip, qvxfixture::HostileStore::writeZipOfRawNames (c.entries));

        int numEntries = 0;
        const auto result = extractZipArchive (zip, folder, numEntries);
        EXPECT_TRUE (result.getErrorMessage().contains ("which is there already")) << result.getErrorMessage();
        EXPECT_EQ (folder.getChildFile ("Vol/keep.txt").loadFileAsString(), "mine");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 2)
            << "Vol and Vol/keep.txt, nothing the archive wrote";
    }

    // A folder the extraction makes goes again when it fails, with all its folders.
    const auto deep = scratch / "made/by/extraction";
    qvxtest::saveBytes (zip,
                        qvxfixture::HostileStore::writeZipOfRawNames (
                            { { "Vol/a.txt", "a" }, { "Vol/b.txt", "b", false, 0 } }));

    int numEntries = 0;
    EXPECT_TRUE (extractZipArchive (zip, deep, numEntries).getErrorMessage().contains ("holds more than it claims"));
    EXPECT_FALSE ((scratch / "made").exists());

    // A folder of the target that is a link to elsewhere is not written through, nor is a file
    // where a folder of the entry's path would be.
    const auto elsewhere = scratch / "elsewhere";
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("Linked"), true));

    for (auto* name : { "Linked/x.txt", "Linked/deeper/x.txt", "Vol/keep.txt/x.txt" })
    {
        SCOPED_TRACE (name);
        qvxtest::saveBytes (zip,
                            qvxfixture::HostileStore::writeZipOfRawNames ({ { "Vol/c.txt", "c" }, { name, "x" } }));
        const auto result = extractZipArchive (zip, folder, numEntries);
        EXPECT_TRUE (result.getErrorMessage().contains ("lies outside its folder")) << result.getErrorMessage();
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE (folder.getChildFile ("Vol/c.txt").exists());
        EXPECT_EQ (folder.getChildFile ("Vol/keep.txt").loadFileAsString(), "mine");
    }
}

TEST_F (ZipExtraction, NamesAsLongAsTheLongestPathExtractAndLongerOnesAreRefused)
{
    // 511 folders deep, the deepest a name of the longest length can go; a name of 65,535 bytes
    // would be some 30,000 deep.
    std::string deepest;

    for (int i = 0; i < 511; ++i)
        deepest += "a/";

    const auto longest = deepest + "bb";
    ASSERT_EQ ((int) longest.size(), maxZipEntryNameBytes);

    qvxtest::saveBytes (zip, qvxfixture::HostileStore::writeZipOfRawNames ({ { longest, "deep" } }));
    int numEntries = 0;
    const auto extracted = extractZipArchive (zip, target, numEntries);
    ASSERT_TRUE (extracted.wasOk()) << extracted.getErrorMessage();
    EXPECT_EQ (juce::File (target.getFullPathName() + "/" + longest).loadFileAsString(), "deep");

    for (auto& name : { longest + "c", deepest + deepest + "b" })
    {
        qvxtest::saveBytes (zip,
                            qvxfixture::HostileStore::writeZipOfRawNames (
                                { { "first.txt", "first" }, { name, "deep" } }));
        const auto other = scratch / "other";
        const auto refused = extractZipArchive (zip, other, numEntries);
        EXPECT_TRUE (refused.getErrorMessage().contains ("more than the 1024 a path may have"))
            << refused.getErrorMessage();
        EXPECT_FALSE (other.exists());
    }
}

TEST_F (ZipExtraction, AFailureUnderAPathLongerThanTheSystemTakesRemovesAllItMade)
{
    // A target path of 3.2 KB and an entry 480 folders deep (965 bytes): its folders lie past the
    // longest path the system takes (4 KB; 1 KB on macOS), reachable only one folder at a time.
    // The archive then fails at its second entry, which holds more than it claims.
    juce::String deepTarget (target.getFullPathName());

    for (int i = 0; i < 16; ++i)
        deepTarget << "/" << juce::String::repeatedString ("t", 200);

    std::string name;

    for (int i = 0; i < 480; ++i)
        name += "a/";

    name += "bbbbb";
    ASSERT_EQ (name.size(), 965u);
    qvxtest::saveBytes (zip,
                        qvxfixture::HostileStore::writeZipOfRawNames (
                            { { name, "deep" }, { "c.txt", "c", false, 0 } }));

    // Into a folder that is there (whose own file stays), and into one the extraction makes.
    const juce::File there (deepTarget), made (deepTarget + "/made");
    qvxtest::writeTextFile (there.getChildFile ("keep.txt"), "keep");

    for (auto& folder : { there, made })
    {
        SCOPED_TRACE (folder == there ? "a folder that is there" : "a folder the extraction makes");
        int numEntries = 0;
        const auto result = extractZipArchive (zip, folder, numEntries);
        EXPECT_TRUE (result.getErrorMessage().contains ("holds more than it claims")) << result.getErrorMessage();
        EXPECT_FALSE (made.exists());
        EXPECT_EQ (there.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "keep.txt alone";
        EXPECT_EQ (there.getChildFile ("keep.txt").loadFileAsString(), "keep");
    }
}

TEST_F (ZipExtraction, AStopBetweenEntriesOrWithinOneFailsItAndWhatWasMadeGoes)
{
    std::vector<qvxfixture::HostileStore::RawEntry> many;

    for (int i = 0; i < 300; ++i)
        many.push_back ({ "d" + std::to_string (i) + "/f", "f" });

    const struct
    {
        const char* what;
        std::vector<qvxfixture::HostileStore::RawEntry> entries;
        int stopAt; // the answer of shouldStop that says to stop; all others say to go on
    } cases[] = {
        { "between entries", many, 100 },
        { "within an entry's bytes", { { "big.bin", std::string (8 << 20, 'b') } }, 3 },
    };

    ASSERT_TRUE (target.createDirectory());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        qvxtest::saveBytes (zip, qvxfixture::HostileStore::writeZipOfRawNames (c.entries));
        int asked = 0, numEntries = 0;
        const auto result = extractZipArchive (zip, target, numEntries, [&] { return ++asked == c.stopAt; });
        EXPECT_EQ (result.getErrorMessage(), "The extraction was stopped: the program is ending.");
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    // Once the program ends, no extraction writes anything.
    ProgramEnding::begin();
    int numEntries = 0;
    const auto result = extractZipArchive (zip, target, numEntries);
    ProgramEnding::reset();
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
