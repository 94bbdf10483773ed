#pragma once

#include <map>
#include <string>
#include <vector>

/** Small pieces for benchmarks that run whole programs: processes started with their own
    environment, their CPU time and resident memory read from /proc, a private X server, and the
    marks a program writes (core/BenchMarkLog.h). */
namespace benchprocess
{
/** Milliseconds of CLOCK_MONOTONIC, the clock the marks are written in. */
double monotonicMs();

/** A program started with posix_spawn; ended (SIGTERM, then SIGKILL) and reaped with the object. */
class Process
{
public:
    Process() = default;
    Process (const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extraEnvironment,
             const std::string& outputFile = "/dev/null");
    ~Process();

    Process (Process&& other) noexcept;
    Process& operator= (Process&& other) noexcept;

    int getPid() const { return pid; }
    bool isRunning();

    /** SIGTERM, up to graceMs for it to end, then SIGKILL; reaps it. Returns its wait status. */
    int stop (int graceMs = 3000);

    /** Sends signal to the process. */
    void signal (int signalNumber) const;

private:
    int pid = -1;
    int status = 0;
};

/** CPU time of every thread of the process so far, in milliseconds (from schedstat, in
    nanoseconds; -1 when the process is gone). */
double cpuMs (int pid);

/** The resident memory of the process in bytes (VmRSS), or -1. */
long long residentBytes (int pid);

/** A private Xvfb (1280 × 1024 × 24) on a free display number; DISPLAY is set for the children. */
class PrivateDisplay
{
public:
    PrivateDisplay();
    bool isRunning() const { return display.size() > 1; }
    const std::string& getName() const { return display; }

private:
    Process server;
    std::string display;
};

/** The marks in a mark file: name → (milliseconds, details), the first of each name. */
struct Mark
{
    double ms = -1.0;
    std::string details;
};

std::map<std::string, Mark> readMarks (const std::string& file);

/** Waits until the mark file holds name (polling every 5 ms), the process ended, or timeoutMs
    passed; returns the mark (ms -1 when it did not come). */
Mark waitForMark (const std::string& file, const std::string& name, Process& process, double timeoutMs);

/** The median of values (0 when empty). */
double median (std::vector<double> values);

/** The given share of sorted values (0.95 for the 95th percentile; 0 when empty). */
double percentile (std::vector<double> values, double share);

/** A new temporary folder (mkdtemp under /tmp) and its removal. */
std::string makeTemporaryFolder (const std::string& prefix);
void removeFolder (const std::string& folder);

/** Writes text to file (creating its folders); false on failure. */
bool writeFile (const std::string& file, const std::string& text);
} // namespace benchprocess
