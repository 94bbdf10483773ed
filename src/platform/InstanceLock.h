#pragma once

#include <juce_core/juce_core.h>

/** The lock that lets one copy of the program run per user: an exclusive flock(2) on a file of the
    user's own, held for as long as the object lives and released by the system when the process
    ends, however it ends (a lock left by a killed copy never blocks the next start).

    JUCE's own single-instance check on Linux is one lock file for the whole machine in /var/tmp:
    it refuses a second user's copy, and when that file belongs to another user it cannot be opened
    and two copies of one user run side by side on the same preferences and caches. A lock in the
    user's own data folder has neither fault, like the per-user lock that the program has on macOS.
*/
class InstanceLock
{
public:
    enum class State
    {
        held,          // this copy runs
        heldElsewhere, // another copy of this user runs
        unavailable    // the file could not be opened (no way to tell)
    };

    /** Tries to take the lock on file at once (its folder must exist); the file is created,
        readable by its owner only, when it is missing. A symbolic link in its place is not
        followed. */
    explicit InstanceLock (const juce::File& file);
    ~InstanceLock();

    State getState() const noexcept { return state; }

private:
    int descriptor = -1;
    State state = State::unavailable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLock)
};
