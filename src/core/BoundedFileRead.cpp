#include "core/BoundedFileRead.h"

#include "core/Utf8Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** What a failed open means: a path through something that is no folder has nothing at its end
    either; a loop of links, and anything else that stands there and is no regular file, is
    damaged, however it failed to open (a socket's open fails as no device); what remains may be a
    file of the user's, which the lack of a descriptor says nothing about. */
FileReadOutcome classifyOpenFailure (const char* path, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return FileReadOutcome::missing;

    if (error == ELOOP)
        return FileReadOutcome::damaged;

    struct stat info
    {
    };

    if (::stat (path, &info) == 0 && ! S_ISREG (info.st_mode))
        return FileReadOutcome::damaged;

    if (error == EMFILE || error == ENFILE)
        return FileReadOutcome::noDescriptor;

    return FileReadOutcome::unreadable;
}

FileRead<juce::MemoryBlock> readOpenedFile (int fd, juce::int64 size, size_t maxBytes)
{
    if ((juce::uint64) size > (juce::uint64) maxBytes)
        return { FileReadOutcome::damaged, {} };

    // Room for what the file claims and one byte more; a file that grows while it is read (or one
    // of the kernel's, which claim 0) gets more room, up to one byte over the limit, which tells a
    // file that is too long from one exactly at the limit.
    juce::MemoryBlock data ((size_t) size + 1);
    size_t total = 0;

    for (;;)
    {
        if (total == data.getSize())
        {
            if (total > maxBytes)
                return { FileReadOutcome::damaged, {} };

            data.setSize (juce::jmin (total * 2, maxBytes + 1));
        }

        const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (n == 0)
            break;

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return { FileReadOutcome::unreadable, {} };
        }

        total += (size_t) n;
    }

    data.setSize (total);
    return { FileReadOutcome::read, std::move (data) };
}
} // namespace

int openRegularFile (const juce::File& file, FileReadOutcome& whyNot, juce::int64* size)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    int fd = -1;

    // O_NONBLOCK: a FIFO's open does not wait for a writer (and no read of a regular file waits
    // anyway); O_NOCTTY: a terminal linked here never becomes the program's.
    do
        fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
    {
        const auto error = errno;
        whyNot = classifyOpenFailure (path, error);
        errno = error;
        return -1;
    }

    struct stat info
    {
    };

    const auto lookedAt = ::fstat (fd, &info) == 0;

    if (lookedAt && S_ISREG (info.st_mode))
    {
        if (size != nullptr)
            *size = (juce::int64) info.st_size;

        return fd;
    }

    const auto error = errno;
    whyNot = lookedAt ? FileReadOutcome::damaged : FileReadOutcome::unreadable;
    ::close (fd);
    errno = error;
    return -1;
}

FileRead<juce::MemoryBlock> readFileUpTo (const juce::File& file, size_t maxBytes)
{
    jassert (maxBytes < std::numeric_limits<size_t>::max() / 2);

    FileReadOutcome whyNot {};
    juce::int64 size = 0;
    const auto fd = openRegularFile (file, whyNot, &size);

    if (fd < 0)
        return { whyNot, {} };

    auto result = readOpenedFile (fd, size, maxBytes);
    ::close (fd);
    return result;
}

FileRead<juce::String> readTextFileUpTo (const juce::File& file, size_t maxBytes)
{
    const auto bytes = readFileUpTo (file, maxBytes);

    if (! bytes.wasRead())
        return { bytes.outcome, {} };

    const auto* data = static_cast<const unsigned char*> (bytes.content.getData());
    auto size = bytes.content.getSize();

    // FF and FE never occur in UTF-8, so neither mark starts a file of ours.
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return { FileReadOutcome::damaged, {} };

    if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }

    const auto* text = reinterpret_cast<const char*> (data);

    if (! isUtf8Text (text, size))
        return { FileReadOutcome::damaged, {} };

    return { FileReadOutcome::read, decodeUtf8 (text, size) };
}
