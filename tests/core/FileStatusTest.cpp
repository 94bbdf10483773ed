/*
 * Checks FileStatus against real entries in a scratch folder: the kind of an entry with links
 * followed or not, its modification time to the millisecond, its owner, and whether two paths lead
 * to one file. It also checks that deleteFileEntry removes every unusual kind of entry but a
 * folder that holds something, and treats a missing entry as removed.
 */
#include "core/FileStatus.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST (FileStatus, TellsTheKindWithOrWithoutFollowingLinks)
{
    qvxtest::ScratchFolder scratch;
    const auto file = scratch / "file";
    const auto folder = scratch / "folder";
    ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_TRUE (folder.createDirectory());
    // Three links are made: one to the file, one to the folder, and one to "gone", which is never
    // created, so it dangles.
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), (scratch / "toFile").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (folder.getFullPathName().toRawUTF8(), (scratch / "toFolder").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink ((scratch / "gone").getFullPathName().toRawUTF8(),
                          (scratch / "dangling").getFullPathName().toRawUTF8()),
               0);

    using Kind = FileStatus::Kind;

    const struct
    {
        const char* name;
        // followed is the kind seen through links, notFollowed the kind of the entry itself.
        Kind followed, notFollowed;
    } cases[] = {
        { "file", Kind::file, Kind::file },         { "folder", Kind::folder, Kind::folder },
        { "toFile", Kind::file, Kind::other },      { "toFolder", Kind::folder, Kind::other },
        { "dangling", Kind::missing, Kind::other }, { "gone", Kind::missing, Kind::missing },
    };

    // Unfollowed, every link is other whatever it leads to; followed, the dangling link is missing
    // like "gone" itself.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (FileStatus::of (scratch / c.name, true).kind, c.followed);
        EXPECT_EQ (FileStatus::of (scratch / c.name, false).kind, c.notFollowed);
    }

    // A missing entry has no time, and modifiedMs says so with -1.
    EXPECT_EQ (FileStatus::of (scratch / "gone", true).modifiedMs, -1);
    // The file was made by this process, so its owner is the effective user id.
    EXPECT_EQ (FileStatus::of (file, false).owner, ::geteuid());

    // One file however its path is spelt; nothing is the same as a missing file, not even itself.
    const auto copy = scratch / "copy";
    ASSERT_TRUE (file.copyFileTo (copy));
    EXPECT_TRUE (FileStatus::isSameFile (file, scratch / "toFile"));
    // Putting "/" before a full path gives a doubled leading slash: another spelling of the same
    // folder.
    EXPECT_TRUE (FileStatus::isSameFile (folder, juce::File ("/" + folder.getFullPathName())));
    EXPECT_TRUE (FileStatus::isSameFile ((scratch / "toFolder").getChildFile ("."), folder));
    // The copy has the same contents but is a separate file, so it does not count as the same.
    EXPECT_FALSE (FileStatus::isSameFile (file, copy));
    EXPECT_FALSE (FileStatus::isSameFile (file, folder));
    EXPECT_FALSE (FileStatus::isSameFile (scratch / "gone", scratch / "gone"));
    EXPECT_FALSE (FileStatus::isSameFile (scratch / "dangling", scratch / "gone"));
}

TEST (FileStatus, TheModificationTimeKeepsItsMilliseconds)
{
    qvxtest::ScratchFolder scratch;
    const auto file = scratch / "file";
    ASSERT_TRUE (file.replaceWithText ("x"));

    // 2020-09-13 12:26:40.123456789: JUCE's own file time would say .000.
    const timespec times[2] = { { 1600000000, 123456789 }, { 1600000000, 123456789 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);

    // 1600000000 seconds and 123456789 nanoseconds give 1600000000 × 1000 + 123 = 1600000000123
    // milliseconds; the nanoseconds below a millisecond are dropped.
    EXPECT_EQ (FileStatus::of (file, true).modifiedMs, 1600000000123);
}

TEST (FileStatus, DeletesWhateverStandsThereButAFolderThatHoldsSomething)
{
    // JUCE takes a socket for a folder (its mode has the folder's bit) and cannot delete it.
    using qvxtest::Unusual;

    const struct
    {
        Unusual kind;
        // deleted is both what deleteFileEntry returns and whether nothing stands at the path
        // afterwards.
        bool deleted;
    } cases[] = {
        { Unusual::fifo, true },    { Unusual::endlessLink, true }, { Unusual::socket, true },
        { Unusual::folder, false }, { Unusual::unreadable, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (qvxtest::describe (c.kind));
        // Each case gets its own scratch folder, so an entry left by one case cannot affect the
        // next.
        qvxtest::ScratchFolder scratch;
        const auto file = scratch / "entry";
        qvxtest::makeUnusual (c.kind, file);

        EXPECT_EQ (deleteFileEntry (file), c.deleted);
        // Links are not followed here, so a link counts as gone only when the link itself is
        // removed.
        EXPECT_EQ (FileStatus::of (file, false).kind == FileStatus::Kind::missing, c.deleted);
    }

    qvxtest::ScratchFolder scratch;
    ASSERT_TRUE ((scratch / "empty").createDirectory());
    EXPECT_TRUE (deleteFileEntry (scratch / "empty"));
    EXPECT_FALSE ((scratch / "empty").exists());
    // Nothing to remove counts as success.
    EXPECT_TRUE (deleteFileEntry (scratch / "missing"));
    EXPECT_TRUE (juce::File ("/dev/zero").exists()) << "a link goes, not what it leads to";
}
