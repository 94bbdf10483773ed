#include "installations/TemporaryFolder.h"
#include "support/InstallerFixtures.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST (TemporaryFolder, IsRemovedWithTheObject)
{
    qvxtest::ScratchFolder scratch;
    juce::File made;

    {
        const TemporaryFolder folder ("qvx-install", scratch.getFolder());
        ASSERT_TRUE (folder.exists());
        made = folder.getFolder();
        qvxtest::writeTextFile (made.getChildFile ("a/b.txt"), "b");
        EXPECT_TRUE (made.getFileName().startsWith ("qvx-install-"));
    }

    EXPECT_FALSE (made.exists());
}

TEST (TemporaryFolder, OnlyLeftOversOfOurOwnKindAreRemoved)
{
    qvxtest::ScratchFolder scratch;
    const auto parent = scratch.getFolder();
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // A folder a killed installation left: made like ours, with content, an hour old, locked by nobody.
    const auto makeLeftOver = [&] (const juce::String& name) {
        const auto folder = parent.getChildFile (name);
        qvxtest::writeTextFile (folder.getChildFile ("Echo Tape.pkg"), "package");
        EXPECT_TRUE (folder.setLastModificationTime (hourAgo));
        return folder;
    };

    const auto leftOver = makeLeftOver ("qvx-install-Kd93hX");
    const auto otherKinds = { makeLeftOver ("qvx-update-Kd93hX"), makeLeftOver ("qvx-installer-Kd93hX"),
                              makeLeftOver ("qvx-install-Kd93h"), makeLeftOver ("qvx-install-Kd_3hX"),
                              makeLeftOver ("other-Kd93hX") };

    // One being made just now, which has no lock yet.
    const auto fresh = parent.getChildFile ("qvx-install-Fr35h1");
    fresh.createDirectory();

    // A running installation's, of this process or another copy with another home: locked.
    const TemporaryFolder running ("qvx-install", parent);
    ASSERT_TRUE (running.getFolder().setLastModificationTime (hourAgo));

    // A link with our kind of name leads elsewhere, and a file is no folder of ours.
    const auto elsewhere = makeLeftOver ("elsewhere");
    elsewhere.createSymbolicLink (parent.getChildFile ("qvx-install-L1nk00"), true);
    qvxtest::writeTextFile (parent.getChildFile ("qvx-install-F1le00"), "file");

    // Another user's: only root can make one here.
    juce::File othersFolder;

    if (::geteuid() == 0)
    {
        othersFolder = makeLeftOver ("qvx-install-0thers");
        ASSERT_EQ (::chown (othersFolder.getFullPathName().toRawUTF8(), 4321, 4321), 0);
    }

    EXPECT_EQ (TemporaryFolder::removeLeftOvers ("qvx-install", parent), 1);
    EXPECT_FALSE (leftOver.exists());

    for (auto& kept : otherKinds)
        EXPECT_TRUE (kept.getChildFile ("Echo Tape.pkg").existsAsFile()) << kept.getFileName();

    EXPECT_TRUE (fresh.isDirectory());
    EXPECT_TRUE (running.getFolder().isDirectory());
    EXPECT_TRUE (elsewhere.getChildFile ("Echo Tape.pkg").existsAsFile());
    EXPECT_TRUE (parent.getChildFile ("qvx-install-L1nk00").isSymbolicLink());
    EXPECT_TRUE (parent.getChildFile ("qvx-install-F1le00").existsAsFile());

    if (othersFolder != juce::File())
    {
        EXPECT_TRUE (othersFolder.isDirectory());
    }

    // The other kind goes by its own name.
    EXPECT_EQ (TemporaryFolder::removeLeftOvers ("qvx-update", parent), 1);
}

TEST (TemporaryFolder, ANameThatIsNoUtf8IsLeftAlone)
{
    // Anyone can make such a folder in the system's temporary folder: a byte C0, which JUCE would
    // take for a character that ends the name while it copies all 200 bytes after it.
    qvxtest::ScratchFolder scratch;
    const auto odd = scratch.getFolder().getFullPathName().toStdString() + "/qvx-install-\xc0" + std::string (200, 'A');
    ASSERT_EQ (::mkdir (odd.c_str(), 0700), 0);
    const auto leftOver = scratch / "qvx-install-Kd93hX";
    ASSERT_TRUE (leftOver.createDirectory());

    EXPECT_EQ (TemporaryFolder::removeLeftOvers ("qvx-install", scratch.getFolder(), 0), 1);
    EXPECT_FALSE (leftOver.exists());

    // Removed here, not by JUCE's listing, which the scratch folder's removal would use.
    EXPECT_EQ (::rmdir (odd.c_str()), 0);
}

TEST (TemporaryFolder, WhatNoPathReachesGoesAndAnEndingProgramLeavesTheRestForTheNextStart)
{
    qvxtest::ScratchFolder scratch;
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // A folder whose removal the program's end interrupts stays, locked by nobody once it is gone.
    juce::File left;

    {
        const TemporaryFolder folder ("qvx-install", scratch.getFolder());
        left = folder.getFolder();

        // A socket (JUCE's removal takes it for a folder and fails), and folders deeper than the
        // longest path.
        qvxtest::makeUnusual (qvxtest::Unusual::socket, left.getChildFile ("a/socket"));
        qvxtest::makeFolderChain (left, std::string (12, 'd'), 400);

        ProgramEnding::begin();
    }

    ProgramEnding::reset();
    ASSERT_TRUE (left.isDirectory());
    ASSERT_TRUE (left.setLastModificationTime (hourAgo));

    // At the next start: a removal the program's end stops leaves it again, the next one takes it all.
    ProgramEnding::begin();
    EXPECT_EQ (TemporaryFolder::removeLeftOvers ("qvx-install", scratch.getFolder(), 0), 0);
    ProgramEnding::reset();
    EXPECT_TRUE (left.isDirectory());
    EXPECT_EQ (TemporaryFolder::removeLeftOvers ("qvx-install", scratch.getFolder(), 0), 1);
    EXPECT_FALSE (left.exists());
}
