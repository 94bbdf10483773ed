#pragma once

#include <juce_core/juce_core.h>

/** The lock that lets one copy of the program run per profile: an exclusive flock(2) on a regular
    file of the user's own, held for as long as the object lives and released by the system when
    the process ends, however it ends (a lock left by a killed copy never blocks the next start).

    JUCE's own single-instance check on Linux is one lock file for the whole machine in /var/tmp:
    it refuses a second user's copy, and when that file belongs to another user it cannot be opened
    and two copies of one user run side by side on the same preferences and caches. A lock in the
    user's own data folder has neither fault, like the per-user lock that the program has on macOS.

    Every copy must end up on the same file, whatever it finds there: a link (dangling or not), or
    anything else that is not a regular file of this user, is replaced by a new file; when the
    folder cannot hold the file at all (it is missing or cannot be written, or a folder stands in
    the file's place), the lock is a file in the user's runtime folder named after the path, so
    that each profile still has a lock of its own.

    A copy that is on its way out says so in the file (markClosing): a start that finds the lock
    taken by such a copy can wait for it instead of ending (waitWhileHolderCloses).
*/
class InstanceLock
{
public:
    enum class State
    {
        held,          // this copy runs
        heldElsewhere, // another copy of this profile runs
        unavailable    // no file could be had for the lock (no way to tell)
    };

    /** Tries to take the lock on file at once, or on the fallback in runtimeFolder (see above). */
    explicit InstanceLock (const juce::File& file, const juce::File& runtimeFolder = getUserRuntimeFolder());
    ~InstanceLock();

    State getState() const noexcept { return state; }

    /** The file whose lock this copy holds or waits for; juce::File() when unavailable. */
    const juce::File& getFile() const noexcept { return lockFile; }

    /** Held: tells later starts that this copy is closing and lets go of the lock soon. */
    void markClosing();

    /** Held elsewhere: whether the copy that holds the lock says it is closing. */
    bool isHolderClosing() const;

    /** Held elsewhere: waits, for up to timeoutMs, while the copy that holds the lock says it is
        closing. True when this copy holds the lock then; false at once when the holder is not
        closing, and after timeoutMs when it has not let go. */
    bool waitWhileHolderCloses (int timeoutMs);

    /** $XDG_RUNTIME_DIR when it is a folder of this user's, otherwise a folder of this user's own in
        the temporary folder (made when missing); juce::File() when neither can be had. */
    static juce::File getUserRuntimeFolder();

private:
    bool take (const juce::File& file);

    int descriptor = -1;
    State state = State::unavailable;
    juce::File lockFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLock)
};
