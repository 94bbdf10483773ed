/*
 * Keeps the process-wide ending sign in one atomic flag, which begin sets, reset clears, and
 * shouldWorkStop reads together with the calling thread's exit request.
 */
#include "core/ProgramEnding.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace
{
std::atomic<bool> ending { false };
} // namespace

void ProgramEnding::begin() noexcept
{
    ending = true;
}

bool ProgramEnding::hasBegun() noexcept
{
    return ending;
}

void ProgramEnding::reset() noexcept
{
    ending = false;
}

// True on every thread once begin ran, and on a juce::Thread asked to exit even when it has not.
bool shouldWorkStop()
{
    return ProgramEnding::hasBegun() || juce::Thread::currentThreadShouldExit();
}
