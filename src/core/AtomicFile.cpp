#include "core/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool replaceFileAtomically (const juce::File& source, const juce::File& target)
{
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

namespace
{
juce::String getTemporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".tmp-";
}
} // namespace

void removeLeftoverTemporaryFiles (const juce::File& target, int minimumAgeMs)
{
    const auto prefix = getTemporaryPrefix (target);
    const auto newest = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (minimumAgeMs);

    for (const auto& entry :
         juce::RangedDirectoryIterator (target.getParentDirectory(), false, ".*.tmp-*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();

        // mkstemp's six characters after the prefix, and nothing else.
        if (name.startsWith (prefix) && name.length() == prefix.length() + 6 && entry.getModificationTime() <= newest)
            entry.getFile().deleteFile();
    }
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes, int permissions)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return false;

    auto pattern = folder.getChildFile (getTemporaryPrefix (target) + "XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp (pattern.data());

    if (fd < 0)
        return false;

    const juce::File temporary (juce::String (pattern.c_str()));
    bool ok = ::fchmod (fd, (mode_t) permissions) == 0;

    auto* bytes = static_cast<const char*> (data);
    size_t written = 0;

    while (ok && written < numBytes)
    {
        const auto n = ::write (fd, bytes + written, numBytes - written);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            ok = false;
        else
            written += (size_t) n;
    }

    ok = ok && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    ok = ok && replaceFileAtomically (temporary, target);

    if (! ok)
        temporary.deleteFile();
    else
        removeLeftoverTemporaryFiles (target);

    return ok;
}

bool writeFileAtomically (const juce::File& target, const juce::String& text, int permissions)
{
    const auto* utf8 = text.toRawUTF8();
    return writeFileAtomically (target, utf8, std::strlen (utf8), permissions);
}
