#pragma once

#include <functional>

/** The one process-wide sign that the program is ending, set at the start of its shutdown.

    Work that the program runs by itself (unpacking an archive, removing a folder tree, walking the
    data folder) asks shouldWorkStop() between its entries, stops when it answers true and leaves
    what is left for the next start: the program ends within a second of its window closing,
    whatever such work was doing. A running installer script is no such work: it is waited for. */
namespace ProgramEnding
{
/** Marks the program as ending; from now on shouldWorkStop() is true on every thread. */
void begin() noexcept;

/** True once begin() was called (and not reset since). */
bool hasBegun() noexcept;

/** Clears the sign again, for a process that goes on after a program's worth of work ended: the
    tests, which end many in one process. */
void reset() noexcept;
} // namespace ProgramEnding

/** Asked between the entries of long work: true when it should stop now. */
using StopCheck = std::function<bool()>;

/** The program is ending, or the calling juce::Thread was asked to exit. */
bool shouldWorkStop();
