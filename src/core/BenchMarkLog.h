#pragma once

#include <juce_core/juce_core.h>

/** The marks that the benchmarks under bench/ read to time the program from outside.

    Inert unless the environment variable QVX_BENCH_MARKS names a file; then every mark appends one
    line to that file:

        <name> <milliseconds of CLOCK_MONOTONIC, three decimals>[ <details>]

    CLOCK_MONOTONIC is the same clock in every process of the machine, so the benchmark subtracts
    the moment it started the program. Message thread only; the file is opened for each mark (there
    are a handful per run).
*/
namespace BenchMarkLog
{
/** True when QVX_BENCH_MARKS names a file. */
bool isEnabled();

/** Appends the mark (nothing happens when the log is not enabled). */
void mark (const char* name, const juce::String& details = {});
} // namespace BenchMarkLog
