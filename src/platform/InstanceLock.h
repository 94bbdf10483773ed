#pragma once

#include "core/FileDescriptor.h"

#include <juce_core/juce_core.h>

#include <string>
#include <thread>

/** The lock that lets one copy of the program run per profile, held for as long as the object lives
    and released by the system when the process ends, however it ends (a lock left by a killed copy
    never blocks the next start).

    JUCE's own single-instance check on Linux is one lock file for the whole machine in /var/tmp:
    it refuses a second user's copy, and when that file belongs to another user it cannot be opened
    and two copies of one user run side by side on the same preferences and caches. A lock in the
    user's own data folder has neither fault, like the per-user lock that the program has on macOS.

    The lock is two things, taken in this order:
    - an exclusive flock(2) on a regular file of the user's own, "instance.lock" in the data folder.
      Every copy must end up on the same file, whatever it finds there: a link (dangling or not), or
      anything else that is not a regular file of this user, is replaced by a new file. The folder
      may be unable to hold the file at all (missing, not writable, immutable, a folder in the
      file's place);
    - a listening Unix socket in the abstract namespace, named for the user and the file's real path
      (the data folder's links resolved), so that the data folder decides alone: not the temporary
      or runtime folder of the environment, nor how the path to it is spelt. It needs nothing
      written, and the kernel frees the name with the process.
    A copy runs when it holds one of them and nobody else holds the other; a start that finds either
    held by another copy of this user lets go of what it took. With both a copy whose folder could
    not hold the file and a later one whose folder can again (or the other way round) never run
    together. An abstract name can be bound by any user: one that another user holds counts as no
    lock (SO_PEERCRED tells whose it is), as does a file that cannot be had.

    A start learns whose the socket is by connecting to it. The holder takes each connection and
    closes it at once, on a thread of its own: connections that nobody takes stay in the socket's
    queue, and once it is full a start cannot connect and cannot tell. (Not on the message loop:
    that no longer runs while the program closes, which is when waiting starts ask most.) A name
    that is bound with nobody listening yet (a copy between its bind and its listen), or whose
    queue is full, is asked again for half a second before it counts as none of ours.

    A copy that is on its way out says so (markClosing): in the file, and by a second socket beside
    the first. A start that finds the lock taken by such a copy can wait for it instead of ending
    (waitWhileHolderCloses).
*/
class InstanceLock
{
public:
    enum class State
    {
        held,          // this copy runs
        heldElsewhere, // another copy of this profile runs
        unavailable    // neither the file nor the socket could be had (no way to tell)
    };

    /** Tries to take the lock of file at once (see above). */
    explicit InstanceLock (const juce::File& file);
    ~InstanceLock();

    State getState() const noexcept { return state; }

    /** The file whose lock this copy holds or waits for; juce::File() when it could not be had. */
    const juce::File& getFile() const noexcept { return lockFile; }

    /** The name of the lock's socket in the abstract namespace (without its leading zero byte). */
    const std::string& getSocketName() const noexcept { return socketName; }

    /** Held: tells later starts that this copy is closing and lets go of the lock soon. */
    void markClosing();

    /** Held elsewhere: whether the copy that holds the lock says it is closing. */
    bool isHolderClosing() const;

    /** Held elsewhere: waits, for up to timeoutMs, while the copy that holds the lock says it is
        closing. True when nothing stops this copy then (it holds the lock, or no lock can be had);
        false at once when the holder is not closing, and after timeoutMs when it has not let go. */
    bool waitWhileHolderCloses (int timeoutMs);

private:
    State take();
    State takeFile();
    State takeSocket();
    void releaseAll();
    void startTakingConnections();
    void stopTakingConnections();

    juce::File pathGiven;
    std::string socketName, closingSocketName;

    State state = State::unavailable;
    juce::File lockFile;
    FileDescriptor fileDescriptor;
    bool holdsFile = false;
    FileDescriptor socketDescriptor;
    FileDescriptor closingDescriptor;
    FileDescriptor wakeDescriptor;
    std::thread connectionTaker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLock)
};
