#include "installations/TemporaryFolder.h"

#include "core/FileStatus.h"
#include "core/FolderListing.h"
#include "core/FolderTree.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace
{
/** The folder name in parentFd opened and locked, or none. The lock goes with the process, however
    it ends. */
FileDescriptor openLocked (int parentFd, const char* name, int operation)
{
    FileDescriptor folder (::openat (parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (folder.isValid() && ::flock (folder.get(), operation) != 0)
        folder.reset();

    return folder;
}

/** True when name is prefix, "-" and the six letters or digits of mkdtemp. On the name's bytes:
    anyone can name a folder in the system's temporary folder, and JUCE takes a name's bytes for
    UTF-8 unchecked (one that is none overruns its copy). */
bool isLeftOverName (std::string_view name, const std::string& prefix)
{
    return name.size() == prefix.size() + 7 && name.compare (0, prefix.size(), prefix) == 0
        && name[prefix.size()] == '-'
        && std::all_of (name.begin() + (std::ptrdiff_t) prefix.size() + 1, name.end(), [] (char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}
} // namespace

TemporaryFolder::TemporaryFolder (const juce::String& prefix, const juce::File& parent)
{
    auto pattern = parent.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) != nullptr)
    {
        folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
        lock = openLocked (AT_FDCWD, pattern.c_str(), LOCK_EX);
    }
}

TemporaryFolder::~TemporaryFolder()
{
    // A thread that is asked to stop still removes its folder; only an ending program leaves it.
    if (exists())
        removeTree (folder, [] { return ProgramEnding::hasBegun(); });
}

int TemporaryFolder::removeLeftOvers (const juce::String& prefix, const juce::File& parent, juce::int64 olderThanMs,
                                      const StopCheck& shouldStop)
{
    const auto now = juce::Time::currentTimeMillis();
    const auto prefixBytes = prefix.toStdString();
    const FileDescriptor parentFd (::open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FolderListing listing (parentFd.get());
    int removed = 0;

    // Listed without JUCE's folder listing, which makes text of every name that matches its wildcard.
    while (const auto* entry = listing.next())
    {
        if (shouldStop())
            break;

        const auto* name = entry->d_name;

        if (! isLeftOverName (name, prefixBytes))
            continue;

        // Not following links: a link of that name is nobody's folder to follow.
        const auto status = FileStatus::at (parentFd.get(), name);

        if (status.kind != FileStatus::Kind::folder || status.owner != ::geteuid()
            || now - status.modifiedMs < olderThanMs)
            continue;

        // Removed while locked, so no copy can take it up meanwhile.
        const auto locked = openLocked (parentFd.get(), name, LOCK_EX | LOCK_NB);

        if (locked.isValid() && removeTreeAt (parentFd.get(), name, shouldStop) == WalkOutcome::finished)
            ++removed;
    }

    return removed;
}
