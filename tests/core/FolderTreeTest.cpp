#include "core/FolderTree.h"
#include "core/FileDescriptor.h"
#include "support/InstallerFixtures.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The entries of the process's descriptor table. */
int countOpenDescriptors()
{
    return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

/** Counts what a walk visits, and stops it when told. */
struct Counting final : FolderTreeVisitor
{
    bool visitEntry (int, const char*) override
    {
        ++entries;
        return true;
    }

    bool leaveFolder (int, const char*) override
    {
        ++folders;
        return true;
    }

    int entries = 0, folders = 0;
};
} // namespace

TEST (FolderTree, RemovesEveryKindOfEntryAndNeverFollowsALink)
{
    qvxtest::ScratchFolder scratch ("tree");
    const auto tree = scratch / "tree";
    const auto outside = scratch / "outside";
    qvxtest::writeTextFile (outside.getChildFile ("kept.txt"), "kept");

    qvxtest::writeTextFile (tree.getChildFile ("a/b/c.txt"), "c");
    qvxtest::writeTextFile (tree.getChildFile ("a/...").getChildFile ("hidden by JUCE"), "x");
    qvxtest::makeUnusual (qvxtest::Unusual::socket, tree.getChildFile ("a/socket"));
    qvxtest::makeUnusual (qvxtest::Unusual::fifo, tree.getChildFile ("fifo"));
    qvxtest::makeUnusual (qvxtest::Unusual::linkLoop, tree.getChildFile ("loop"));
    ASSERT_TRUE (outside.createSymbolicLink (tree.getChildFile ("a/b/to outside"), true));
    ASSERT_TRUE (outside.getChildFile ("kept.txt").createSymbolicLink (tree.getChildFile ("to a file"), true));

    // A name that is no UTF-8, and a folder of that name holding a file.
    const auto odd = tree.getFullPathName().toStdString() + "/\xc0\xff odd";
    ASSERT_EQ (::mkdir (odd.c_str(), 0700), 0);
    ASSERT_TRUE (FileDescriptor (::open ((odd + "/\xfe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)).isValid());

    EXPECT_EQ (removeTree (tree), WalkOutcome::finished);
    EXPECT_FALSE (tree.exists() || tree.isSymbolicLink());
    EXPECT_EQ (outside.getChildFile ("kept.txt").loadFileAsString(), "kept");

    // Nothing there is nothing left to remove; a link in the tree's place goes as a link.
    EXPECT_EQ (removeTree (tree), WalkOutcome::finished);
    ASSERT_TRUE (outside.createSymbolicLink (tree, true));
    EXPECT_EQ (removeTree (tree), WalkOutcome::finished);
    EXPECT_FALSE (tree.isSymbolicLink());
    EXPECT_EQ (outside.getChildFile ("kept.txt").loadFileAsString(), "kept");
}

TEST (FolderTree, ATreeDeeperThanTheLongestPathGoesWithAFewDescriptorsOpen)
{
    // 600 folders of 12 bytes: paths of over 7 KB, past the longest path the system takes (4 KB).
    qvxtest::ScratchFolder scratch ("deep");
    const auto tree = scratch / "tree";
    ASSERT_TRUE (tree.createDirectory());
    const std::string name (12, 'd');
    const auto made = qvxtest::makeFolderChain (tree, name, 600);

    // The walk holds a few descriptors however deep it goes (macOS gives a program 256).
    struct WatchingDescriptors final : FolderTreeVisitor
    {
        bool visitEntry (int, const char*) override
        {
            ++visited;
            mostOpen = juce::jmax (mostOpen, countOpenDescriptors());
            return true;
        }

        int visited = 0, mostOpen = 0;
    } watching;

    const auto before = countOpenDescriptors();
    const FileDescriptor root (::open (tree.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ (walkFolderTree (root.get(), watching), WalkOutcome::finished);
    EXPECT_EQ (watching.visited, 60) << "the file in every tenth folder";
    EXPECT_LE (watching.mostOpen - before, 24);

    EXPECT_GT (made, 600);
    EXPECT_EQ (removeTree (tree), WalkOutcome::finished);
    EXPECT_FALSE (tree.exists());
    EXPECT_LE (countOpenDescriptors(), before + 1) << "the root's own, and nothing the walks opened";
}

TEST (FolderTree, WorkStopsBetweenEntriesWhenAskedOrWhenTheProgramEndsAndLeavesTheRest)
{
    qvxtest::ScratchFolder scratch ("stopping");
    const auto tree = scratch / "tree";

    for (int i = 0; i < 50; ++i)
        qvxtest::writeTextFile (tree.getChildFile ("folder " + juce::String (i) + "/file"), "x");

    const auto numLeft = [&tree] { return tree.findChildFiles (juce::File::findFilesAndDirectories, true).size(); };

    // Asked before each entry and each name listed: the 80th answer stops it (the top folder's
    // listing takes 50, each folder then three), and what was not reached stays.
    int asked = 0;
    EXPECT_EQ (removeTree (tree, [&asked] { return ++asked > 80; }), WalkOutcome::stopped);
    EXPECT_TRUE (tree.isDirectory());
    EXPECT_GT (numLeft(), 50);
    EXPECT_LT (numLeft(), 100);

    // Once the program ends, every walk stops at once, on any thread.
    ProgramEnding::begin();
    const auto leftBefore = numLeft();
    EXPECT_EQ (removeTree (tree), WalkOutcome::stopped);
    Counting counting;
    const FileDescriptor root (::open (tree.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ (walkFolderTree (root.get(), counting), WalkOutcome::stopped);
    EXPECT_EQ (counting.entries + counting.folders, 0);
    ProgramEnding::reset();
    EXPECT_EQ (numLeft(), leftBefore);

    // The next start finds the rest.
    EXPECT_EQ (removeTree (tree), WalkOutcome::finished);
    EXPECT_FALSE (tree.exists());
}

TEST (FolderTree, AWayBackUpThatLeadsToAnotherFolderEndsTheWalkThere)
{
    // 30 folders deep: the outer ones' descriptors are let go on the way down, and found again
    // through ".." of the inner ones. An inner folder moved elsewhere meanwhile must not lead the
    // removal up into the folder it was moved to.
    qvxtest::ScratchFolder scratch ("moved");
    const auto tree = scratch / "tree";
    const auto elsewhere = scratch / "elsewhere";
    ASSERT_TRUE (tree.createDirectory());
    qvxtest::writeTextFile (elsewhere.getChildFile ("kept.txt"), "kept");

    juce::String path;

    for (int i = 1; i <= 30; ++i)
        path << "/f" << i;

    qvxtest::writeTextFile (juce::File (tree.getFullPathName() + path + "/deepest.txt"), "deep");

    struct MovingAway final : FolderTreeVisitor
    {
        bool visitEntry (int folderFd, const char* name) override
        {
            if (std::string (name) == "deepest.txt")
                moved = std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;

            return ::unlinkat (folderFd, name, 0) == 0;
        }

        bool leaveFolder (int parentFd, const char* name) override
        {
            return ::unlinkat (parentFd, name, AT_REMOVEDIR) == 0;
        }

        juce::String from, to;
        bool moved = false;
    } movingAway;

    movingAway.from = tree.getFullPathName() + "/f1/f2/f3/f4/f5/f6/f7/f8/f9/f10/f11/f12/f13/f14/f15";
    movingAway.to = elsewhere.getFullPathName() + "/f15";

    const FileDescriptor root (::open (tree.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ (walkFolderTree (root.get(), movingAway), WalkOutcome::failed);
    ASSERT_TRUE (movingAway.moved);
    EXPECT_EQ (elsewhere.getChildFile ("kept.txt").loadFileAsString(), "kept");
    EXPECT_TRUE (elsewhere.getChildFile ("f15").isDirectory()) << "the way up from it led elsewhere";
    EXPECT_TRUE (tree.getChildFile ("f1/f2/f3/f4/f5/f6/f7/f8/f9/f10/f11/f12/f13/f14").isDirectory());
}
