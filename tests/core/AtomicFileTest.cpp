/*
 * Tests the helpers that recognise and clear away temporary files left by interrupted atomic
 * writes. The first test pins down the name rule: a leading dot, a target name, then ".tmp-" and
 * exactly six letters or digits, judged on the last such suffix. The second builds a tree of
 * half-written files with old and fresh modification times, plus two symbolic links, and expects
 * removeStaleTemporaryFiles to delete only the old ones of that exact form inside the folder and
 * return how many it removed. The third stops a walk through its callback and checks that
 * ProgramEnding turns the walk into a no-op.
 */
#include "core/AtomicFile.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (AtomicFile, TemporaryNamesAreOursOnlyInTheirExactForm)
{
    const struct
    {
        const char* name;
        bool ours;
    } cases[] = {
        { ".library.conf.tmp-Ab12Cd", true },
        { ".user.conf.tmp-000000", true },
        { ".a.tmp-zzzzzz", true },
        { ".x.tmp-abc.tmp-Ab12Cd", true },
        { "library.conf.tmp-Ab12Cd", false },   // no leading dot
        { ".library.conf.tmp-Ab12C", false },   // five
        { ".library.conf.tmp-Ab12Cd7", false }, // seven
        { ".library.conf.tmp-Ab_2Cd", false },
        { ".tmp-Ab12Cd", false }, // no target name
        { ".library.conf", false },
        { ".library.conf.part", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (isAtomicWriteTemporaryName (c.name), c.ours) << c.name;
}

TEST (AtomicFile, StaleTemporaryFilesLeftByAKillAreRemovedAndNothingElse)
{
    qvxtest::ScratchFolder scratch ("atomic");
    const auto data = scratch / "data";
    const auto outside = scratch / "outside";
    // An hour old is past the age at which a temporary file counts as stale, while a file stamped
    // now is treated as a write still under way.
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // Writes truncated JSON, as an interrupted write would leave it, and sets the modification
    // time; it returns the file so the case table can hold it.
    const auto makeFile = [] (const juce::File& file, juce::Time modified) {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("{ \"half\": "));
        EXPECT_TRUE (file.setLastModificationTime (modified));
        return file;
    };

    const struct
    {
        const char* what;
        juce::File file;
        bool removed;
    } cases[] = {
        { "the cache's, left by a kill", makeFile (data.getChildFile ("cache/.library.conf.tmp-Ab12Cd"), hourAgo),
          true },
        { "the preferences'", makeFile (data.getChildFile (".preferences.conf.tmp-Xy7890"), hourAgo), true },
        { "deep in the installer cache",
          makeFile (data.getChildFile ("cache/installers/Q/1.0/.Q.zip.tmp-qwErty"), hourAgo), true },
        { "a write under way", makeFile (data.getChildFile (".user.conf.tmp-abcdef"), juce::Time::getCurrentTime()),
          false },
        { "the file itself", makeFile (data.getChildFile ("cache/library.conf"), hourAgo), false },
        { "another program's", makeFile (data.getChildFile (".library.conf.tmp-Ab12C"), hourAgo), false },
        { "a download's part", makeFile (data.getChildFile ("cache/installers/Q.zip.part"), hourAgo), false },
        { "outside the folder", makeFile (outside.getChildFile (".library.conf.tmp-Ab12Cd"), hourAgo), false },
    };

    // Links are neither followed nor removed: one to a folder outside, one of our name to a file.
    ASSERT_TRUE (outside.createSymbolicLink (data.getChildFile ("cache/linked"), true));
    // A link with our temporary name, pointing at a stale-looking file outside; the count of 3
    // below shows that neither the link nor its target is removed.
    ASSERT_EQ (::symlink ((outside.getChildFile (".library.conf.tmp-Ab12Cd")).getFullPathName().toRawUTF8(),
                          (data.getChildFile (".link.conf.tmp-Ab12Cd")).getFullPathName().toRawUTF8()),
               0);

    // The three removed are the cache's, the preferences' and the installer cache's files; the
    // fresh, misnamed, ".part" and outside files are not counted.
    EXPECT_EQ (removeStaleTemporaryFiles (data), 3);

    for (auto& c : cases)
        EXPECT_EQ (c.file.existsAsFile(), ! c.removed) << c.what;

    EXPECT_TRUE (data.getChildFile (".link.conf.tmp-Ab12Cd").isSymbolicLink());
    // A folder that does not exist yields 0 rather than an error.
    EXPECT_EQ (removeStaleTemporaryFiles (scratch / "missing"), 0);
}

TEST (AtomicFile, TheWalkForStaleFilesStopsWhenToldAndTheNextStartFindsTheRest)
{
    qvxtest::ScratchFolder scratch ("stale");
    const auto data = scratch / "data";
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // A hundred stale files spread over ten subfolders, cache/0 to cache/9, so the walk has
    // several folders to visit.
    for (int i = 0; i < 100; ++i)
    {
        const auto file =
            data.getChildFile ("cache/" + juce::String (i % 10) + "/.f" + juce::String (i) + ".tmp-Ab12Cd");
        qvxtest::writeTextFile (file, "half");
        ASSERT_TRUE (file.setLastModificationTime (hourAgo));
    }

    int asked = 0;
    // The callback returns true from its 61st call on, which stops the walk part way; the test
    // then expects some files removed, but not all of them.
    const auto first = removeStaleTemporaryFiles (data, staleTemporaryFileAgeMs, [&asked] { return ++asked > 60; });
    EXPECT_GT (first, 0);
    EXPECT_LT (first, 100);

    // While ProgramEnding is begun, the walk removes nothing; reset restores normal behaviour for
    // the next call.
    ProgramEnding::begin();
    EXPECT_EQ (removeStaleTemporaryFiles (data), 0) << "nothing once the program ends";
    ProgramEnding::reset();

    // A fresh walk removes exactly what the stopped one left, so the stopped walk's count matched
    // what it deleted.
    EXPECT_EQ (removeStaleTemporaryFiles (data), 100 - first);
}
