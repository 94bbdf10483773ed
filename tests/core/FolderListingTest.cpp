/*
 * Checks that FolderListing gives each entry's name as its raw bytes and skips only "." and "..".
 * It also checks that two listings built on one open descriptor each see the whole folder, that a
 * listing can open a folder by path, and that a missing folder gives no entries.
 */
#include "core/FolderListing.h"
#include "core/FileDescriptor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace
{
// Calls next until it returns null; a set makes the result independent of the order the entries
// come in.
std::set<std::string> listAll (FolderListing& listing)
{
    std::set<std::string> names;

    while (const auto* entry = listing.next())
        names.insert (entry->d_name);

    return names;
}
} // namespace

TEST (FolderListing, NamesComeAsTheirBytesWithoutDotAndDotDot)
{
    qvxtest::ScratchFolder scratch ("listing");
    // Names that start with dots show that only "." and ".." are skipped, and the name that is no
    // UTF-8 shows it comes back unconverted.
    const std::set<std::string> names { "\xc0\xff no UTF-8", "...", "..a", ".hidden", "plain", "\xc3\xbc" };

    for (auto& name : names)
        ASSERT_EQ (::mkdir ((scratch.getFolder().getFullPathName().toStdString() + "/" + name).c_str(), 0700), 0);

    // Two listings of one open folder each see all of it: neither moves the other's place.
    const FileDescriptor folder (
        ::open (scratch.getFolder().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FolderListing first (folder.get()), second (folder.get());
    EXPECT_EQ (listAll (first), names);
    EXPECT_EQ (listAll (second), names);
    // failed stays false once the listing runs to its end without an error.
    EXPECT_FALSE (first.failed());

    FolderListing byPath (scratch.getFolder());
    EXPECT_EQ (listAll (byPath), names);

    // A folder that does not exist leaves the listing unopened, and next returns null from the
    // first call.
    FolderListing missing (scratch / "missing");
    EXPECT_FALSE (missing.isOpen());
    EXPECT_EQ (missing.next(), nullptr);
}
