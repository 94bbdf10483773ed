/*
 * Writes files through a temporary sibling that is filled, flushed and then renamed over the
 * target, and clears away such temporaries that a killed program left behind. writeFileAtomically
 * makes the temporary from a name pattern built of temporaryMarker and six X's; writeFully and
 * fsync put the bytes on the disk, and replaceFileAtomically renames. isAtomicWriteTemporaryName
 * recognises that same pattern, and removeStaleTemporaryFiles relies on it while walking a folder
 * tree through open descriptors.
 */
#include "core/AtomicFile.h"

#include "core/FileDescriptor.h"
#include "core/FileStatus.h"
#include "core/FolderTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// This must match the ".tmp-" in the pattern that writeFileAtomically builds, or stale files stop
// being recognised.
constexpr const char* temporaryMarker = ".tmp-";
constexpr int numRandomCharacters = 6; // mkstemp's XXXXXX
} // namespace

// For ".prefs.json.tmp-a1B2c3" the marker is at 11, and 11 + 5 + 6 = 22, the name's length. The
// condition marker > 1 rejects "..tmp-a1B2c3", which has no target name.
bool isAtomicWriteTemporaryName (std::string_view name)
{
    const auto marker = name.rfind (temporaryMarker);
    const auto isLetterOrDigit = [] (char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };

    // A dot, at least one character of the target's name, the marker, six letters or digits.
    return ! name.empty() && name.front() == '.' && marker != std::string_view::npos && marker > 1
        && name.size() == marker + std::strlen (temporaryMarker) + numRandomCharacters
        && std::all_of (name.end() - numRandomCharacters, name.end(), isLetterOrDigit);
}

int removeStaleTemporaryFiles (const juce::File& folder, juce::int64 olderThanMs, const StopCheck& shouldStop)
{
    // Relative to each open folder and by the names' bytes: the data folder holds whatever names
    // the cache was given, and a link is an entry, never a way out of it.
    struct StaleFileRemoval final : FolderTreeVisitor
    {
        bool visitEntry (int folderFd, const char* name) override
        {
            if (! isAtomicWriteTemporaryName (name))
                return true;

            const auto status = FileStatus::at (folderFd, name);

            // now is taken once before the walk. With the default of 600000 ms, a file last
            // modified 660000 ms ago is removed; only successful unlinks are counted.
            if (status.kind == FileStatus::Kind::file && now - status.modifiedMs >= olderThanMs
                && ::unlinkat (folderFd, name, 0) == 0)
                ++removed;

            return true;
        }

        juce::int64 now = 0, olderThanMs = 0;
        int removed = 0;
    };

    // O_NOFOLLOW: when folder itself is a symbolic link, the open fails and 0 is returned.
    FileDescriptor folderFd (
        ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (! folderFd.isValid())
        return 0;

    StaleFileRemoval removal;
    removal.now = juce::Time::currentTimeMillis();
    removal.olderThanMs = olderThanMs;
    walkFolderTree (folderFd.get(), removal, shouldStop);
    return removal.removed;
}

bool replaceFileAtomically (const juce::File& source, const juce::File& target)
{
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool writeFully (int fd, const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);

    for (size_t written = 0; written < numBytes;)
    {
        const auto n = ::write (fd, bytes + written, numBytes - written);

        // An interrupted write is retried with the same offset.
        if (n < 0 && errno == EINTR)
            continue;

        // A write that takes nothing without saying why counts as a full disk.
        if (n == 0)
            errno = ENOSPC;

        if (n <= 0)
            return false;

        written += (size_t) n;
    }

    return true;
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes, int permissions)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return false;

    auto pattern = folder.getChildFile ("." + target.getFileName() + ".tmp-XXXXXX").getFullPathName().toStdString();
    // mkstemp replaces the X's in pattern in place, so pattern then names the created file.
    FileDescriptor fd (::mkstemp (pattern.data()));

    if (! fd.isValid())
        return false;

    const juce::File temporary (juce::String (pattern.c_str()));
    // mkstemp creates the file with mode 0600; fchmod gives it the permissions asked for.
    bool ok = ::fchmod (fd.get(), (mode_t) permissions) == 0;

    ok = ok && writeFully (fd.get(), data, numBytes);
    ok = ok && ::fsync (fd.get()) == 0;
    // The close comes before ok in the expression, so it runs even after an earlier failure.
    ok = fd.close() && ok;
    ok = ok && replaceFileAtomically (temporary, target);

    if (! ok)
        temporary.deleteFile();

    return ok;
}

bool writeFileAtomically (const juce::File& target, const juce::String& text, int permissions)
{
    const auto* utf8 = text.toRawUTF8();
    return writeFileAtomically (target, utf8, std::strlen (utf8), permissions);
}
