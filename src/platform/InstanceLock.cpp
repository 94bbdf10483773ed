#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock (const juce::File& file)
{
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (descriptor < 0)
        return;

    int result;

    do
        result = ::flock (descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result == 0)
    {
        state = State::held;
        return;
    }

    state = errno == EWOULDBLOCK ? State::heldElsewhere : State::unavailable;
    ::close (descriptor);
    descriptor = -1;
}

InstanceLock::~InstanceLock()
{
    // Closing the only descriptor of the file's open description releases the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}
