#include "installations/TemporaryFolder.h"

#include "core/FileStatus.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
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

/** The names in folder that isLeftOverName takes, listed without JUCE's folder listing, which
    makes text of every name that matches its wildcard. */
juce::StringArray findLeftOverNames (const juce::File& folder, const juce::String& prefix)
{
    juce::StringArray names;
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (folder.getFullPathName().toRawUTF8()), ::closedir);

    if (listing == nullptr)
        return names;

    while (const auto* entry = ::readdir (listing.get()))
        if (isLeftOverName (entry->d_name, prefix.toStdString()))
            names.add (entry->d_name);

    return names;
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

    for (auto& name : findLeftOverNames (parent, prefix))
    {
        const auto candidate = parent.getChildFile (name);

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
