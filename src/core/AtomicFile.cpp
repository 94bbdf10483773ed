#include "core/AtomicFile.h"

#include "core/FileStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* temporaryMarker = ".tmp-";
constexpr int numRandomCharacters = 6; // mkstemp's XXXXXX
} // namespace

bool isAtomicWriteTemporaryName (const juce::String& name)
{
    const auto marker = name.lastIndexOf (temporaryMarker);

    // A dot, at least one character of the target's name, the marker, six letters or digits.
    return name.startsWithChar ('.') && marker > 1
        && name.length() == marker + (int) std::strlen (temporaryMarker) + numRandomCharacters
        && name.substring (name.length() - numRandomCharacters)
               .containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

int removeStaleTemporaryFiles (const juce::File& folder, juce::int64 olderThanMs)
{
    const auto now = juce::Time::currentTimeMillis();
    int removed = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        if (! isAtomicWriteTemporaryName (file.getFileName()))
            continue;

        // Not following links: a link of that name is not ours to follow, only a regular file is.
        const auto status = FileStatus::of (file, false);

        if (status.kind == FileStatus::Kind::file && now - status.modifiedMs >= olderThanMs
            && ::unlink (file.getFullPathName().toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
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
    const int fd = ::mkstemp (pattern.data());

    if (fd < 0)
        return false;

    const juce::File temporary (juce::String (pattern.c_str()));
    bool ok = ::fchmod (fd, (mode_t) permissions) == 0;

    ok = ok && writeFully (fd, data, numBytes);
    ok = ok && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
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
