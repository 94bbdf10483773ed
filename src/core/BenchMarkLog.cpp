/*
 * Appends timing marks to the file named by QVX_BENCH_MARKS. The variable is read at every call,
 * so isEnabled and mark always agree with the current environment.
 */
#include "core/BenchMarkLog.h"

#include "core/FileDescriptor.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace BenchMarkLog
{
namespace
{
juce::String getLogPath()
{
    return juce::SystemStats::getEnvironmentVariable ("QVX_BENCH_MARKS", {});
}
} // namespace

bool isEnabled()
{
    return getLogPath().isNotEmpty();
}

void mark (const char* name, const juce::String& details)
{
    const auto path = getLogPath();

    if (path.isEmpty())
        return;

    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    // For tv_sec 12 and tv_nsec 345678900 this gives 12345.6789, written as "12345.679".
    const auto milliseconds = (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;

    auto line = juce::String (name) + " " + juce::String (milliseconds, 3);

    if (details.isNotEmpty())
        line << " " << details;

    line << "\n";

    // One write of the whole line with O_APPEND, so a reader never sees half of it.
    const FileDescriptor fd (::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));

    if (! fd.isValid())
        return;

    const auto* text = line.toRawUTF8();
    [[maybe_unused]] const auto written = ::write (fd.get(), text, std::strlen (text));
}
} // namespace BenchMarkLog
