#include "platform/ShellCommand.h"

#include "core/FileDescriptor.h"
#include "core/Utf8Text.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
/** How often a waiting call looks at its thread's stop request. */
constexpr int pollIntervalMs = 50;

/** How long a stopped group gets to end after SIGTERM before it is sent SIGKILL. */
constexpr int terminateGraceMs = 2000;

bool shouldStop()
{
    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

struct Pipe
{
    FileDescriptor readEnd, writeEnd;

    bool open()
    {
        int fds[2];

        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return false;

        readEnd.reset (fds[0]);
        writeEnd.reset (fds[1]);
        return true;
    }
};

/** Reads what is there now; closes the read end at the end of the stream. */
void readAvailable (Pipe& pipe, juce::MemoryBlock& into)
{
    char buffer[8192];

    for (;;)
    {
        const auto n = ::read (pipe.readEnd.get(), buffer, sizeof (buffer));

        if (n > 0)
        {
            into.append (buffer, (size_t) n);
            continue;
        }

        if (n < 0 && errno == EINTR)
            continue;

        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            pipe.readEnd.reset();

        return;
    }
}

/** True once the child has ended; it is not reaped, so its process group stays valid. */
bool hasEnded (pid_t pid)
{
    siginfo_t info {};

    while (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        if (errno != EINTR)
            return true;

    return info.si_pid == pid;
}

int reap (pid_t pid)
{
    int status = 0;

    while (::waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);

    return -1;
}

void endProcessGroup (pid_t pid)
{
    ::killpg (pid, SIGTERM);

    for (int waited = 0; waited < terminateGraceMs && ! hasEnded (pid); waited += 10)
        ::poll (nullptr, 0, 10);
}

juce::String toText (const juce::MemoryBlock& block)
{
    // A command's output need not be UTF-8 (a file name of another encoding, say).
    return decodeUtf8 (static_cast<const char*> (block.getData()), block.getSize());
}
} // namespace

ShellCommand::Outcome ShellCommand::run (const juce::StringArray& arguments)
{
    Outcome outcome;
    Pipe outputPipe, errorPipe;

    if (arguments.isEmpty() || ! outputPipe.open() || ! errorPipe.open())
    {
        outcome.startError = arguments.isEmpty() ? "No program to run." : juce::String (std::strerror (errno));
        return outcome;
    }

    std::vector<std::string> argumentTexts;

    for (auto& argument : arguments)
        argumentTexts.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& text : argumentTexts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2 (&actions, outputPipe.writeEnd.get(), 1);
    ::posix_spawn_file_actions_adddup2 (&actions, errorPipe.writeEnd.get(), 2);
    ::posix_spawn_file_actions_addchdir_np (&actions, "/");
    ::posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    // A group of its own, so a stop request reaches everything the command started; default signal
    // handling and an empty mask, whatever this process has set up for itself.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init (&attributes);
    ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup (&attributes, 0);
    sigset_t signals;
    sigemptyset (&signals);
    ::posix_spawnattr_setsigmask (&attributes, &signals);
    sigfillset (&signals);
    sigdelset (&signals, SIGKILL);
    sigdelset (&signals, SIGSTOP);
    ::posix_spawnattr_setsigdefault (&attributes, &signals);

    pid_t pid = -1;
    const auto spawnResult = ::posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ);

    ::posix_spawn_file_actions_destroy (&actions);
    ::posix_spawnattr_destroy (&attributes);
    outputPipe.writeEnd.reset();
    errorPipe.writeEnd.reset();

    if (spawnResult != 0)
    {
        outcome.startError = arguments[0] + ": " + juce::String (std::strerror (spawnResult));
        return outcome;
    }

    outcome.started = true;
    ::fcntl (outputPipe.readEnd.get(), F_SETFL, O_NONBLOCK);
    ::fcntl (errorPipe.readEnd.get(), F_SETFL, O_NONBLOCK);

    juce::MemoryBlock output, errorOutput;

    for (;;)
    {
        if (shouldStop())
        {
            outcome.stopped = true;
            endProcessGroup (pid);

            // Whatever the command left behind in its group goes with it.
            ::killpg (pid, SIGKILL);
            break;
        }

        pollfd fds[2];
        nfds_t count = 0;

        for (auto fd : { outputPipe.readEnd.get(), errorPipe.readEnd.get() })
            if (fd >= 0)
                fds[count++] = { fd, POLLIN, 0 };

        ::poll (fds, count, pollIntervalMs);

        // Read before asking whether the child ended, so nothing it wrote before its end is lost.
        // Output of programs it left running in the background is not waited for.
        const auto ended = hasEnded (pid);

        if (outputPipe.readEnd.isValid())
            readAvailable (outputPipe, output);

        if (errorPipe.readEnd.isValid())
            readAvailable (errorPipe, errorOutput);

        if (ended)
            break;
    }

    outcome.exitStatus = reap (pid);
    outcome.output = toText (output);
    outcome.errorOutput = toText (errorOutput);
    return outcome;
}
