#include "core/FolderTree.h"

#include "core/FileDescriptor.h"
#include "core/FolderListing.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
/** The most descriptors a walk keeps open on the folders it is in, beside the caller's: deeper, the
    outermost is let go and opened again from the one below it on the way back up. */
constexpr size_t maxOpenFolders = 16;

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Name
{
    std::string bytes;
    unsigned char type;
};

/** A folder the walk is in, and the names in it still to visit. */
struct Frame
{
    int get() const noexcept { return own.isValid() ? own.get() : borrowed; }
    bool isOpen() const noexcept { return get() >= 0; }

    FileDescriptor own; // none for the caller's folder, and while let go
    int borrowed = -1;  // the caller's folder
    dev_t device = 0;   // which folder it is, kept while it is let go
    ino_t inode = 0;
    std::string name; // its name in the folder it is in
    std::vector<Name> entries;
    size_t next = 0;
};

/** Reads the names in the open folder fd into names; false when shouldStop said to stop. A folder
    that cannot be read (or not to its end) sets failed. */
bool readNames (int fd, std::vector<Name>& names, const StopCheck& shouldStop, bool& failed)
{
    FolderListing listing (fd);

    if (! listing.isOpen())
    {
        failed = true;
        return true;
    }

    while (const auto* entry = listing.next())
    {
        if (shouldStop())
            return false;

        names.push_back ({ entry->d_name, entry->d_type });
    }

    failed = failed || listing.failed();
    return true;
}

bool isFolder (int folderFd, const Name& entry)
{
    if (entry.type != DT_UNKNOWN)
        return entry.type == DT_DIR;

    struct stat info;
    return ::fstatat (folderFd, entry.bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode);
}

/** Lets go of the outermost open folder once more than maxOpenFolders are open; the open ones are
    always the innermost, so that is the one maxOpenFolders above the newest. */
void letGoOfOuterFolders (std::vector<Frame>& frames)
{
    if (frames.size() <= maxOpenFolders + 1)
        return;

    auto& outer = frames[frames.size() - 1 - maxOpenFolders];
    struct stat info;

    if (outer.own.isValid() && ::fstat (outer.own.get(), &info) == 0)
    {
        outer.device = info.st_dev;
        outer.inode = info.st_ino;
        outer.own.reset();
    }
}

/** Opens the folder that was let go again as ".." of the one it holds, and only when that is still
    the very folder (it could have been moved away meanwhile). */
bool openAgain (Frame& outer, const Frame& inner)
{
    FileDescriptor up (::openat (inner.get(), "..", folderFlags));
    struct stat info;

    if (! up.isValid() || ::fstat (up.get(), &info) != 0 || info.st_dev != outer.device || info.st_ino != outer.inode)
        return false;

    outer.own = std::move (up);
    return true;
}

/** Removes every entry it visits. */
struct Removal final : FolderTreeVisitor
{
    bool visitEntry (int folderFd, const char* name) override
    {
        return ::unlinkat (folderFd, name, 0) == 0 || errno == ENOENT;
    }

    bool leaveFolder (int parentFd, const char* name) override
    {
        return ::unlinkat (parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
    }
};
} // namespace

WalkOutcome walkFolderTree (int folderFd, FolderTreeVisitor& visitor, const StopCheck& shouldStop)
{
    bool failed = false;
    std::vector<Frame> frames (1);
    frames.back().borrowed = folderFd;

    if (! readNames (folderFd, frames.back().entries, shouldStop, failed))
        return WalkOutcome::stopped;

    for (;;)
    {
        auto& top = frames.back();

        if (top.next == top.entries.size())
        {
            if (frames.size() == 1)
                break;

            auto& outer = frames[frames.size() - 2];

            if (! outer.isOpen() && ! openAgain (outer, top))
                return WalkOutcome::failed;

            const auto name = std::move (top.name);
            frames.pop_back();

            if (! visitor.leaveFolder (frames.back().get(), name.c_str()))
                failed = true;

            continue;
        }

        if (shouldStop())
            return WalkOutcome::stopped;

        const auto& entry = top.entries[top.next++];

        if (! isFolder (top.get(), entry))
        {
            failed = ! visitor.visitEntry (top.get(), entry.bytes.c_str()) || failed;
            continue;
        }

        FileDescriptor inner (::openat (top.get(), entry.bytes.c_str(), folderFlags));

        if (! inner.isValid())
        {
            // No folder any more (a link or a file took its place): an entry like any other.
            if (errno == ENOTDIR || errno == ELOOP)
                failed = ! visitor.visitEntry (top.get(), entry.bytes.c_str()) || failed;
            else if (errno != ENOENT)
                failed = true;

            continue;
        }

        Frame frame;
        frame.own = std::move (inner);
        frame.name = entry.bytes;

        if (! readNames (frame.get(), frame.entries, shouldStop, failed))
            return WalkOutcome::stopped;

        frames.push_back (std::move (frame));
        letGoOfOuterFolders (frames);
    }

    return failed ? WalkOutcome::failed : WalkOutcome::finished;
}

WalkOutcome removeTreeAt (int parentFd, const char* name, const StopCheck& shouldStop)
{
    Removal removal;
    struct stat info;

    if (::fstatat (parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? WalkOutcome::finished : WalkOutcome::failed;

    if (! S_ISDIR (info.st_mode))
        return removal.visitEntry (parentFd, name) ? WalkOutcome::finished : WalkOutcome::failed;

    FileDescriptor folder (::openat (parentFd, name, folderFlags));

    if (! folder.isValid())
        return errno == ENOENT ? WalkOutcome::finished : WalkOutcome::failed;

    const auto outcome = walkFolderTree (folder.get(), removal, shouldStop);
    folder.close();

    if (outcome != WalkOutcome::finished)
        return outcome;

    return removal.leaveFolder (parentFd, name) ? WalkOutcome::finished : WalkOutcome::failed;
}

WalkOutcome removeTree (const juce::File& path, const StopCheck& shouldStop)
{
    const auto name = path.getFileName();
    const auto parent = path.getParentDirectory();

    // "/" and a path that is none have no name in a folder; "." and ".." are no entry of their own.
    if (name.isEmpty() || name == "." || name == ".." || parent == path)
        return WalkOutcome::failed;

    FileDescriptor parentFd (::open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (! parentFd.isValid())
        return errno == ENOENT ? WalkOutcome::finished : WalkOutcome::failed;

    return removeTreeAt (parentFd.get(), name.toRawUTF8(), shouldStop);
}
