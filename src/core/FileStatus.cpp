/*
 * Turns one stat, lstat or fstatat answer into a FileStatus, compares two paths by device and
 * inode, and deletes one entry by its kind. Every lookup that fails yields the default status:
 * missing, with modifiedMs -1.
 */
#include "core/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FileStatus statusOf (const struct stat& info)
{
    FileStatus status;
    status.kind = S_ISREG (info.st_mode) ? FileStatus::Kind::file
        : S_ISDIR (info.st_mode)         ? FileStatus::Kind::folder
                                         : FileStatus::Kind::other;
    status.owner = info.st_uid;
    status.device = info.st_dev;
    status.inode = info.st_ino;
    // Nanoseconds are cut, not rounded: tv_sec 5 and tv_nsec 123999999 give 5123.
    status.modifiedMs = (juce::int64) info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000;
    return status;
}
} // namespace

FileStatus FileStatus::of (const juce::File& file, bool followLinks)
{
    struct stat info
    {
    };

    const auto* path = file.getFullPathName().toRawUTF8();

    if ((followLinks ? ::stat (path, &info) : ::lstat (path, &info)) != 0)
        return {};

    return statusOf (info);
}

FileStatus FileStatus::at (int folderFd, const char* name)
{
    struct stat info
    {
    };

    if (::fstatat (folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};

    return statusOf (info);
}

bool FileStatus::isSameFile (const juce::File& a, const juce::File& b)
{
    const auto first = of (a, true);
    const auto second = of (b, true);
    // Two missing statuses both hold device 0 and inode 0; without the kind checks they would
    // count as one file.
    return first.kind != Kind::missing && second.kind != Kind::missing && first.device == second.device
        && first.inode == second.inode;
}

bool deleteFileEntry (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();

    // lstat, so a link is unlinked itself and never its target.
    switch (FileStatus::of (file, false).kind)
    {
        // Nothing there already counts as success.
        case FileStatus::Kind::missing: return true;
        case FileStatus::Kind::folder: return ::rmdir (path) == 0;
        case FileStatus::Kind::file:
        case FileStatus::Kind::other: break;
    }

    return ::unlink (path) == 0;
}
