#include "installations/TemporaryFolder.h"

#include "core/FileStatus.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
/** The folder opened and locked, or -1. The lock goes with the process, however it ends. */
int openLocked (const juce::File& folder, int operation)
{
    const int handle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (handle >= 0 && ::flock (handle, operation) != 0)
    {
        ::close (handle);
        return -1;
    }

    return handle;
}

bool isLeftOverName (const juce::String& name, const juce::String& prefix)
{
    const auto start = prefix + "-";
    return name.startsWith (start) && name.length() == start.length() + 6
        && name.substring (start.length())
               .containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace

TemporaryFolder::TemporaryFolder (const juce::String& prefix, const juce::File& parent)
{
    auto pattern = parent.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) != nullptr)
    {
        folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
        lockHandle = openLocked (folder, LOCK_EX);
    }
}

TemporaryFolder::~TemporaryFolder()
{
    if (exists())
        folder.deleteRecursively();

    if (lockHandle >= 0)
        ::close (lockHandle);
}

int TemporaryFolder::removeLeftOvers (const juce::String& prefix, const juce::File& parent, juce::int64 olderThanMs)
{
    const auto now = juce::Time::currentTimeMillis();
    int removed = 0;

    for (auto& candidate : parent.findChildFiles (juce::File::findDirectories, false, prefix + "-*"))
    {
        if (! isLeftOverName (candidate.getFileName(), prefix))
            continue;

        // Not following links: a link of that name is nobody's folder to follow.
        const auto status = FileStatus::of (candidate, false);

        if (status.kind != FileStatus::Kind::folder || status.owner != ::geteuid()
            || now - status.modifiedMs < olderThanMs)
            continue;

        const int handle = openLocked (candidate, LOCK_EX | LOCK_NB);

        if (handle < 0)
            continue;

        // Removed while locked, so no copy can take it up meanwhile.
        if (candidate.deleteRecursively())
            ++removed;

        ::close (handle);
    }

    return removed;
}
