/*
 * Tests that BenchMarkLog writes marks only when the environment variable QVX_BENCH_MARKS names a
 * file, and that each mark is appended as one line: the name, milliseconds of CLOCK_MONOTONIC with
 * three decimals, and an optional detail. The local monotonicMs reads the same clock, so the test
 * can bracket the logged times between readings taken before and after marking.
 */
#include "core/BenchMarkLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <time.h>

namespace
{
// Converts seconds and nanoseconds to milliseconds; for example, 2 s and 500000 ns give 2000.5.
double monotonicMs()
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}
} // namespace

TEST (BenchMarkLog, WritesNothingUnlessTheEnvironmentNamesAFile)
{
    qvxtest::ScratchFolder folder ("bench-marks");
    const auto file = folder / "marks.txt";

    ::unsetenv ("QVX_BENCH_MARKS");
    EXPECT_FALSE (BenchMarkLog::isEnabled());
    BenchMarkLog::mark ("firstPaint");
    EXPECT_FALSE (file.exists());

    ::setenv ("QVX_BENCH_MARKS", "", 1);
    EXPECT_FALSE (BenchMarkLog::isEnabled());
    ::unsetenv ("QVX_BENCH_MARKS");
}

TEST (BenchMarkLog, AppendsOneLinePerMarkInMillisecondsOfTheMonotonicClock)
{
    qvxtest::ScratchFolder folder ("bench-marks");
    const auto file = folder / "marks.txt";
    // An existing line, so the test can show that marks are appended rather than written over.
    file.replaceWithText ("earlier 1.000\n");

    ::setenv ("QVX_BENCH_MARKS", file.getFullPathName().toRawUTF8(), 1);
    const auto before = monotonicMs();
    BenchMarkLog::mark ("firstPaint");
    BenchMarkLog::mark ("libraryPainted", "rows=502");
    const auto after = monotonicMs();
    ::unsetenv ("QVX_BENCH_MARKS");

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 3) << file.loadFileAsString();
    EXPECT_EQ (lines[0], "earlier 1.000") << "marks are appended, never written over";

    const auto first = juce::StringArray::fromTokens (lines[1], " ", "");
    const auto second = juce::StringArray::fromTokens (lines[2], " ", "");
    ASSERT_EQ (first.size(), 2);
    ASSERT_EQ (second.size(), 3);
    EXPECT_EQ (first[0], "firstPaint");
    EXPECT_EQ (second[0], "libraryPainted");
    EXPECT_EQ (second[2], "rows=502");

    // Another process reads these against its own CLOCK_MONOTONIC.
    EXPECT_GE (first[1].getDoubleValue(), before - 0.001);
    EXPECT_LE (first[1].getDoubleValue(), second[1].getDoubleValue());
    EXPECT_LE (second[1].getDoubleValue(), after + 0.001);
    // Exactly three digits after the point, for example "1234.567".
    EXPECT_EQ (first[1].fromFirstOccurrenceOf (".", false, false).length(), 3);
}
