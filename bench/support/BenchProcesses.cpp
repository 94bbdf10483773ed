/*
 * Starts whole programs for benchmarks and measures them from outside. Process spawns a program
 * with stdin from /dev/null and stdout and stderr into one file, and owns it until stop() reaps
 * it. cpuMs and residentBytes read /proc for a pid. PrivateDisplay starts Xvfb and sets DISPLAY,
 * so Processes started after it inherit that display. readMarks parses a mark file into name →
 * Mark, and waitForMark rereads the file until a name appears or the watched process ends.
 */
#include "BenchProcesses.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace benchprocess
{
double monotonicMs()
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

//==============================================================================
Process::Process (const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extraEnvironment,
                  const std::string& outputFile)
{
    std::vector<std::string> environment;

    // Keeps each inherited variable unless extraEnvironment redefines it, then appends the given
    // ones, so no name appears twice.
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto name = text.substr (0, text.find ('='));

        if (extraEnvironment.count (name) == 0)
            environment.push_back (text);
    }

    for (auto& [name, value] : extraEnvironment)
        environment.push_back (name + "=" + value);

    // These pointers point into arguments and environment, which both outlive the posix_spawn call
    // below.
    std::vector<char*> argv, envp;

    for (auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    for (auto& entry : environment)
        envp.push_back (const_cast<char*> (entry.c_str()));

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after the open above, so stderr goes into the same output file as stdout.
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    // On failure pid stays -1, so isRunning is false and stop returns status 0 without sending any
    // signal.
    if (::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

Process::~Process()
{
    stop();
}

Process::Process (Process&& other) noexcept
    : pid (other.pid)
    , status (other.status)
{
    // The moved-from object keeps no pid, so its destructor's stop() touches no process.
    other.pid = -1;
}

Process& Process::operator= (Process&& other) noexcept
{
    if (this != &other)
    {
        // Ends and reaps the process this object held before taking over the other one.
        stop();
        pid = other.pid;
        status = other.status;
        other.pid = -1;
    }

    return *this;
}

bool Process::isRunning()
{
    if (pid <= 0)
        return false;

    // WNOHANG makes waitpid return 0 while the child runs. Once the child is reaped, status holds
    // its wait status and pid becomes -1, so it is never waited for twice.
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }

    return true;
}

void Process::signal (int signalNumber) const
{
    if (pid > 0)
        ::kill (pid, signalNumber);
}

int Process::stop (int graceMs)
{
    if (! isRunning())
        return status;

    ::kill (pid, SIGTERM);

    // With the default 3000 ms this checks every 10 ms for up to 3 s before falling back to
    // SIGKILL.
    for (const auto start = monotonicMs(); monotonicMs() - start < graceMs;)
    {
        if (! isRunning())
            return status;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    ::kill (pid, SIGKILL);
    ::waitpid (pid, &status, 0);
    pid = -1;
    return status;
}

//==============================================================================
double cpuMs (int pid)
{
    // Adds up the first schedstat field, nanoseconds on the CPU, of every thread. A thread that
    // ends while the folder is read simply adds nothing.
    const auto folder = "/proc/" + std::to_string (pid) + "/task";
    auto* tasks = ::opendir (folder.c_str());

    if (tasks == nullptr)
        return -1.0;

    double total = 0.0;

    while (auto* entry = ::readdir (tasks))
    {
        if (entry->d_name[0] == '.')
            continue;

        std::ifstream schedstat (folder + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0.0;

        if (schedstat >> nanoseconds)
            total += nanoseconds / 1.0e6;
    }

    ::closedir (tasks);
    return total;
}

long long residentBytes (int pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atoll (line.c_str() + 6) * 1024;

    return -1;
}

//==============================================================================
PrivateDisplay::PrivateDisplay()
{
    int fds[2];

    if (::pipe (fds) != 0)
        return;

    // Xvfb writes the display number it chose to the descriptor -displayfd names.
    const auto descriptor = std::to_string (fds[1]);
    // Xvfb inherits the write end. Closing this process's copy lets read see end-of-file if Xvfb
    // exits without writing a number.
    server =
        Process ({ "/usr/bin/Xvfb", "-displayfd", descriptor, "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, {});
    ::close (fds[1]);

    std::string number;
    char c = 0;
    pollfd wait { fds[0], POLLIN, 0 };

    // Reads one byte at a time up to the newline, waiting at most 10 s for each byte. On timeout
    // display stays empty, so isRunning() is false.
    while (::poll (&wait, 1, 10000) > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
        number += c;

    ::close (fds[0]);

    if (number.empty())
        return;

    // Process copies environ, so every child started from now on gets this DISPLAY.
    display = ":" + number;
    ::setenv ("DISPLAY", display.c_str(), 1);
}

//==============================================================================
std::map<std::string, Mark> readMarks (const std::string& file)
{
    std::map<std::string, Mark> marks;
    std::ifstream in (file);
    std::string line;

    while (std::getline (in, line))
    {
        std::istringstream words (line);
        std::string name;
        Mark mark;

        // Skips lines that lack a name and a number. The rest of the line becomes details, and
        // emplace keeps the first mark of each name.
        if (! (words >> name >> mark.ms))
            continue;

        std::getline (words >> std::ws, mark.details);
        marks.emplace (name, mark);
    }

    return marks;
}

Mark waitForMark (const std::string& file, const std::string& name, Process& process, double timeoutMs)
{
    // The whole file is reread on each poll. The mark is checked before the process, so a mark
    // written just before the process exits is still returned.
    for (const auto start = monotonicMs(); monotonicMs() - start < timeoutMs;)
    {
        const auto marks = readMarks (file);

        if (const auto found = marks.find (name); found != marks.end())
            return found->second;

        if (! process.isRunning())
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return {};
}

double median (std::vector<double> values)
{
    return percentile (std::move (values), 0.5);
}

double percentile (std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    // For {10, 20, 30, 40} and share 0.95, position is 2.85, below 2 and above 3, which gives 30 +
    // 10 × 0.85 = 38.5. The min keeps above in range when share is 1.
    const auto position = share * (double) (values.size() - 1);
    const auto below = (size_t) position;
    const auto above = std::min (below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - (double) below);
}

std::string makeTemporaryFolder (const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the folder name into pattern's own buffer, so pattern is the created path.
    return ::mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
}

void removeFolder (const std::string& folder)
{
    std::error_code ignored;

    // Only paths under /tmp/ are removed, so the empty result of a failed makeTemporaryFolder
    // removes nothing.
    if (folder.rfind ("/tmp/", 0) == 0)
        std::filesystem::remove_all (folder, ignored);
}

bool writeFile (const std::string& file, const std::string& text)
{
    std::error_code ignored;
    // Errors are ignored here, because a missing folder makes the open below fail and the function
    // return false.
    std::filesystem::create_directories (std::filesystem::path (file).parent_path(), ignored);

    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool> (out);
}
} // namespace benchprocess
