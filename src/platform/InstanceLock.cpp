#include "platform/InstanceLock.h"

#include "core/Utf8Text.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace
{
const char closingMark[] = "closing\n";
constexpr auto closingMarkLength = sizeof (closingMark) - 1;
constexpr int pollIntervalMs = 50;
constexpr int undecidedIntervalMs = 10;
constexpr int attemptsWhileUndecided = 50;

bool isOwnRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_uid == ::geteuid();
}

/** A regular file of this user's at path, opened for reading and writing and made when missing;
    whatever else stands there, but a folder, is replaced first. -1 when none can be had. */
FileDescriptor openLockFile (const char* path)
{
    struct stat info
    {
    };

    // A link is removed, never followed; a folder may hold anything of the user's, so it stays.
    if (::lstat (path, &info) == 0 && ! isOwnRegularFile (info) && (S_ISDIR (info.st_mode) || ::unlink (path) != 0))
        return {};

    FileDescriptor descriptor (::open (path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));

    if (descriptor.isValid() && (::fstat (descriptor.get(), &info) != 0 || ! isOwnRegularFile (info)))
        return {};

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

/** The path of file with the links of its folder resolved (realpath(3), as far up as the folder
    exists), its own name as it stands: the same for every spelling of one data folder. */
juce::String resolveFolderLinks (const juce::File& file)
{
    auto folder = file.getParentDirectory();
    auto rest = file.getFileName();

    for (;;)
    {
        if (auto* resolved = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr))
        {
            const auto path = decodeUtf8 (resolved, std::strlen (resolved));
            std::free (resolved);
            return path.trimCharactersAtEnd ("/") + "/" + rest;
        }

        if (folder.isRoot())
            return file.getFullPathName();

        rest = folder.getFileName() + "/" + rest;
        folder = folder.getParentDirectory();
    }
}

/** The abstract socket name of kind ("lock" or "closing") for the lock file: the user and a digest
    of the file's real path, which may be longer than a socket's name can be. */
std::string makeSocketName (const juce::File& file, const char* kind)
{
    const auto path = resolveFolderLinks (file);
    const auto digest = juce::SHA256 (path.toRawUTF8(), path.getNumBytesAsUTF8()).toHexString();
    return ("qvx-stackard-" + juce::String (kind) + "-" + juce::String ((juce::int64)::geteuid()) + "-" + digest)
        .toStdString();
}

/** The address of name in the abstract namespace: a zero byte, then the name, no file anywhere. */
socklen_t makeAbstractAddress (const std::string& name, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const auto length = std::min (name.size(), sizeof (address.sun_path) - 1);
    std::memcpy (address.sun_path + 1, name.data(), length);
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + length);
}

enum class Listener
{
    ours,     // a socket of this user's listens under the name
    notOurs,  // another user's listens there, or the connection tells nothing
    nobody,   // nothing is bound under the name, or a socket bound there does not listen yet
    queueFull // a socket listens there whose connections have not been taken yet
};

/** Who listens under name: a connection tells whose the listener is. Any user may bind any abstract
    name, so a name held by someone else is none of ours. */
Listener findListener (const std::string& name)
{
    sockaddr_un address;
    const auto length = makeAbstractAddress (name, address);
    const FileDescriptor descriptor (::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));

    if (! descriptor.isValid())
        return Listener::notOurs;

    auto listener = Listener::notOurs;

    if (::connect (descriptor.get(), reinterpret_cast<const sockaddr*> (&address), length) == 0)
    {
        struct ucred peer
        {
        };
        socklen_t peerLength = sizeof (peer);

        if (::getsockopt (descriptor.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0
            && peer.uid == ::geteuid())
            listener = Listener::ours;
    }
    else if (errno == ECONNREFUSED)
    {
        listener = Listener::nobody;
    }
    else if (errno == EAGAIN)
    {
        listener = Listener::queueFull;
    }

    return listener;
}

/** A socket listening under name, or none; heldElsewhere tells whether a socket of this user's has
    the name already. Not inherited by the programs this one starts: an installer still running
    after the program would keep the name. Non-blocking, for takeConnectionsUntilWoken. */
FileDescriptor listenUnder (const std::string& name, bool& heldElsewhere)
{
    sockaddr_un address;
    const auto length = makeAbstractAddress (name, address);
    heldElsewhere = false;

    for (int attempt = 1;; ++attempt)
    {
        FileDescriptor descriptor (::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));

        if (! descriptor.isValid())
            return {};

        if (::bind (descriptor.get(), reinterpret_cast<const sockaddr*> (&address), length) == 0
            && ::listen (descriptor.get(), SOMAXCONN) == 0)
            return descriptor;

        const auto error = errno;
        descriptor.reset();

        if (error != EADDRINUSE)
            return {};

        // A name bound with nobody listening is a copy between its bind and its listen (or one
        // that let go of the name just now), and a full queue cannot tell whose it is: both are
        // asked again for a while before they count as none of ours.
        const auto listener = findListener (name);
        heldElsewhere = listener == Listener::ours;

        if (listener == Listener::ours || listener == Listener::notOurs || attempt == attemptsWhileUndecided)
            return {};

        juce::Thread::sleep (undecidedIntervalMs);
    }
}

/** Takes every connection made to the listening sockets in watched and closes it at once, until the
    last descriptor in watched becomes readable. */
void takeConnectionsUntilWoken (std::vector<pollfd> watched)
{
    for (;;)
    {
        if (::poll (watched.data(), (nfds_t) watched.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if (watched.back().revents != 0)
            return;

        for (auto listener = watched.begin(); listener + 1 != watched.end(); ++listener)
        {
            if (listener->revents == 0)
                continue;

            // Each connection is closed as soon as it is taken.
            while (FileDescriptor (::accept4 (listener->fd, nullptr, nullptr, SOCK_CLOEXEC)).isValid())
            {
            }

            // Out of descriptors or memory: stop rather than spin on a queue that stays readable.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                return;
        }
    }
}
} // namespace

InstanceLock::InstanceLock (const juce::File& file)
    : pathGiven (file)
    , socketName (makeSocketName (file, "lock"))
    , closingSocketName (makeSocketName (file, "closing"))
{
    state = take();
}

InstanceLock::~InstanceLock()
{
    stopTakingConnections();

    // The closing mark goes last: a start that still finds any of the lock held finds it too.
    // Closing the only descriptor of the file's open description releases its lock.
    for (auto* descriptor : { &fileDescriptor, &socketDescriptor, &closingDescriptor })
        descriptor->reset();
}

InstanceLock::State InstanceLock::take()
{
    // The file first, then the socket. A start that finds either held by another copy lets go of
    // the other, so that two starts never each keep half of the lock and both end.
    const auto file = takeFile();
    const auto socket = file == State::heldElsewhere ? State::heldElsewhere : takeSocket();

    if (file == State::heldElsewhere || socket == State::heldElsewhere)
    {
        releaseAll();
        return State::heldElsewhere;
    }

    // A mark left by a copy that died on its way out goes once this copy runs (not before: a start
    // that finds the socket still held reads the closing copy's mark).
    if (holdsFile && ::ftruncate (fileDescriptor.get(), 0) != 0)
        juce::Logger::writeToLog ("Could not clear the instance lock file");

    return file == State::held || socket == State::held ? State::held : State::unavailable;
}

InstanceLock::State InstanceLock::takeFile()
{
    // Again on the file that was opened before: a start that waits for a closing copy.
    if (fileDescriptor.isValid())
    {
        const auto error = lockAtOnce (fileDescriptor.get());

        holdsFile = error == 0;

        if (holdsFile)
            return State::held;

        return error == EWOULDBLOCK ? State::heldElsewhere : State::unavailable;
    }

    const auto fullPath = pathGiven.getFullPathName();
    const auto* path = fullPath.toRawUTF8();

    // Another copy may replace the file between this one's opening and locking it (it found a link
    // there too): a lock counts only on the file that the path still names.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto descriptor = openLockFile (path);

        if (! descriptor.isValid())
            return State::unavailable;

        const auto error = lockAtOnce (descriptor.get());

        if (error == EWOULDBLOCK)
        {
            fileDescriptor = std::move (descriptor);
            lockFile = pathGiven;
            return State::heldElsewhere;
        }

        if (error == 0 && isNamedBy (descriptor.get(), path))
        {
            fileDescriptor = std::move (descriptor);
            holdsFile = true;
            lockFile = pathGiven;
            return State::held;
        }

        descriptor.reset();

        if (error != 0)
            return State::unavailable;
    }

    return State::unavailable;
}

InstanceLock::State InstanceLock::takeSocket()
{
    bool heldElsewhere = false;
    socketDescriptor = listenUnder (socketName, heldElsewhere);

    if (socketDescriptor.isValid())
    {
        startTakingConnections();
        return State::held;
    }

    return heldElsewhere ? State::heldElsewhere : State::unavailable;
}

void InstanceLock::releaseAll()
{
    // The file stays open, unlocked: a waiting start reads the holder's mark from it and locks it
    // again.
    if (holdsFile && ::flock (fileDescriptor.get(), LOCK_UN) != 0)
        juce::Logger::writeToLog ("Could not release the instance lock file");

    holdsFile = false;
    stopTakingConnections();

    socketDescriptor.reset();
}

void InstanceLock::markClosing()
{
    if (state != State::held)
        return;

    if (holdsFile && ::pwrite (fileDescriptor.get(), closingMark, closingMarkLength, 0) != (ssize_t) closingMarkLength)
        juce::Logger::writeToLog ("Could not mark the instance lock as closing");

    bool heldElsewhere = false;

    if (socketDescriptor.isValid() && ! closingDescriptor.isValid())
    {
        closingDescriptor = listenUnder (closingSocketName, heldElsewhere);
        startTakingConnections();
    }
}

void InstanceLock::startTakingConnections()
{
    stopTakingConnections();

    std::vector<pollfd> watched;

    for (const auto* descriptor : { &socketDescriptor, &closingDescriptor })
        if (descriptor->isValid())
            watched.push_back ({ descriptor->get(), POLLIN, 0 });

    if (watched.empty())
        return;

    wakeDescriptor.reset (::eventfd (0, EFD_CLOEXEC));

    if (! wakeDescriptor.isValid())
    {
        juce::Logger::writeToLog ("Could not watch the instance lock's sockets");
        return;
    }

    watched.push_back ({ wakeDescriptor.get(), POLLIN, 0 });
    connectionTaker = std::thread (takeConnectionsUntilWoken, std::move (watched));
}

void InstanceLock::stopTakingConnections()
{
    if (connectionTaker.joinable())
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeDescriptor.get(), &one, sizeof (one));
        connectionTaker.join();
    }

    wakeDescriptor.reset();
}

bool InstanceLock::isHolderClosing() const
{
    char text[closingMarkLength] {};
    const auto fileSaysSo = fileDescriptor.isValid() && ! holdsFile
        && ::pread (fileDescriptor.get(), text, closingMarkLength, 0) == (ssize_t) closingMarkLength
        && std::memcmp (text, closingMark, closingMarkLength) == 0;

    return fileSaysSo || findListener (closingSocketName) == Listener::ours;
}

bool InstanceLock::waitWhileHolderCloses (int timeoutMs)
{
    if (state != State::heldElsewhere)
        return true;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        // Asked before the lock is tried: a closing copy's marks go after its lock, so a copy that
        // was closing then and still holds any of the lock now is still closing. (Asked after, the
        // marks of a copy that let go of the lock between the two could be gone already.)
        const auto closing = isHolderClosing();
        state = take();

        if (state != State::heldElsewhere)
            return true;

        // A copy that took the lock meanwhile and runs on is not waited for.
        if (! closing || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (pollIntervalMs);
    }
}
