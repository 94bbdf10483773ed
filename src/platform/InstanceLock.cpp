#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char closingMark[] = "closing\n";
constexpr auto closingMarkLength = sizeof (closingMark) - 1;
constexpr int pollIntervalMs = 50;

bool isOwnRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_uid == ::geteuid();
}

bool isOwnPrivateFolder (const struct stat& info)
{
    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

/** A regular file of this user's at path, opened for reading and writing and made when missing;
    whatever else stands there, but a folder, is replaced first. -1 when none can be had. */
int openLockFile (const char* path)
{
    struct stat info
    {
    };

    // A link is removed, never followed; a folder may hold anything of the user's, so it stays.
    if (::lstat (path, &info) == 0 && ! isOwnRegularFile (info) && (S_ISDIR (info.st_mode) || ::unlink (path) != 0))
        return -1;

    const auto descriptor = ::open (path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (descriptor >= 0 && (::fstat (descriptor, &info) != 0 || ! isOwnRegularFile (info)))
    {
        ::close (descriptor);
        return -1;
    }

    return descriptor;
}

/** Whether path still names the open file. */
bool isNamedBy (int descriptor, const char* path)
{
    struct stat open
    {
    }, named {};

    return ::fstat (descriptor, &open) == 0 && ::lstat (path, &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

/** 0 when the lock was taken, otherwise the error (EWOULDBLOCK: another holder). */
int lockAtOnce (int descriptor)
{
    while (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno;

    return 0;
}
} // namespace

InstanceLock::InstanceLock (const juce::File& file, const juce::File& runtimeFolder)
{
    if (take (file) || runtimeFolder == juce::File())
        return;

    // Named after the whole path: each profile whose folder cannot hold its lock keeps one here.
    take (runtimeFolder.getChildFile ("qvx-stackard-" + juce::String::toHexString (file.getFullPathName().hashCode64())
                                      + ".lock"));
}

InstanceLock::~InstanceLock()
{
    // Closing the only descriptor of the file's open description releases the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}

bool InstanceLock::take (const juce::File& file)
{
    const auto fullPath = file.getFullPathName();
    const auto* path = fullPath.toRawUTF8();

    // Another copy may replace the file between this one's opening and locking it (it found a link
    // there too): a lock counts only on the file that the path still names.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        descriptor = openLockFile (path);

        if (descriptor < 0)
            return false;

        const auto error = lockAtOnce (descriptor);

        if (error == EWOULDBLOCK)
        {
            state = State::heldElsewhere;
            lockFile = file;
            return true;
        }

        if (error == 0 && isNamedBy (descriptor, path))
        {
            state = State::held;
            lockFile = file;

            // A mark left by a copy that died on its way out.
            if (::ftruncate (descriptor, 0) != 0)
                juce::Logger::writeToLog ("Could not clear the instance lock file");

            return true;
        }

        ::close (descriptor);
        descriptor = -1;

        if (error != 0)
            return false;
    }

    return false;
}

void InstanceLock::markClosing()
{
    if (state == State::held && ::pwrite (descriptor, closingMark, closingMarkLength, 0) != (ssize_t) closingMarkLength)
        juce::Logger::writeToLog ("Could not mark the instance lock as closing");
}

bool InstanceLock::isHolderClosing() const
{
    char text[closingMarkLength] {};
    return ::pread (descriptor, text, closingMarkLength, 0) == (ssize_t) closingMarkLength
        && std::memcmp (text, closingMark, closingMarkLength) == 0;
}

bool InstanceLock::waitWhileHolderCloses (int timeoutMs)
{
    if (state != State::heldElsewhere)
        return state == State::held;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (lockAtOnce (descriptor) == 0)
        {
            state = State::held;

            if (::ftruncate (descriptor, 0) != 0)
                juce::Logger::writeToLog ("Could not clear the instance lock file");

            return true;
        }

        // A copy that took the lock meanwhile and runs on is not waited for.
        if (! isHolderClosing() || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (pollIntervalMs);
    }
}

juce::File InstanceLock::getUserRuntimeFolder()
{
    struct stat info
    {
    };

    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (juce::File::isAbsolutePath (runtime) && ::stat (runtime.toRawUTF8(), &info) == 0 && isOwnPrivateFolder (info))
        return juce::File (runtime);

    // The temporary folder is everybody's: a folder there counts only when it is this user's and
    // nobody else's (not a link somebody planted).
    const auto own = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("qvx-stackard-" + juce::String ((juce::int64)::geteuid()));
    ::mkdir (own.getFullPathName().toRawUTF8(), 0700);

    return ::lstat (own.getFullPathName().toRawUTF8(), &info) == 0 && isOwnPrivateFolder (info) ? own : juce::File();
}
