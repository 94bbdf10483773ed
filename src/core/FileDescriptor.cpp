#include "core/FileDescriptor.h"

#include <unistd.h>

int FileDescriptor::release() noexcept
{
    const auto handedOn = fd;
    fd = -1;
    return handedOn;
}

void FileDescriptor::reset (int descriptor) noexcept
{
    close();
    fd = descriptor;
}

bool FileDescriptor::close() noexcept
{
    if (fd < 0)
        return true;

    // Not again after EINTR: on Linux the descriptor is gone whatever close() answers.
    return ::close (release()) == 0;
}
