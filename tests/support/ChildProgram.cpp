/*
 * Starts a test's program with fork and execve in a process group of its own. The child gets the
 * test's environment with chosen entries replaced, and its output can go to a file. The child is
 * reaped by polling waitpid; the first exit status found is cached in exitCode and ended, which
 * isRunning, waitForExit and kill all read. The X11 helpers open a display connection of their own
 * on each call and walk the root window's viewable children to the first window below each that
 * has an 8-bit WM_NAME. They list, count or ask to close those windows by title, and
 * closeWindowUntilEnded alternates close requests with waits on the child.
 */
#include "support/ChildProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvxtest
{
ChildProgram::ChildProgram (const juce::StringArray& arguments, const juce::StringArray& environment,
                            const juce::File& outputFile)
{
    // argv and envp below point into these strings, so they are filled before fork and stay alive
    // until execve copies them in the child.
    std::vector<std::string> argStorage, envStorage;

    for (auto& a : arguments)
        argStorage.push_back (a.toStdString());

    // Only names are compared: an entry "HOME=/tmp/x" yields "HOME". The inherited HOME is then
    // skipped and the override appended, so the child sees exactly one HOME.
    juce::StringArray names;
    for (auto& e : environment)
        names.add (e.upToFirstOccurrenceOf ("=", false, false));

    for (char** e = environ; *e != nullptr; ++e)
        if (! names.contains (juce::String (*e).upToFirstOccurrenceOf ("=", false, false)))
            envStorage.emplace_back (*e);

    for (auto& e : environment)
        envStorage.push_back (e.toStdString());

    std::vector<char*> argv, envp;
    for (auto& a : argStorage)
        argv.push_back (a.data());
    for (auto& e : envStorage)
        envp.push_back (e.data());
    // execve needs both arrays ended by a null pointer.
    argv.push_back (nullptr);
    envp.push_back (nullptr);

    // A default File gives an empty path, which leaves the child's output where the test's goes.
    const auto output = outputFile.getFullPathName().toStdString();

    // In the parent pid becomes the child's id. In the child it is 0, and the branch below
    // replaces the process image.
    pid = ::fork();

    if (pid == 0)
    {
        ::setpgid (0, 0);

        if (! output.empty())
        {
            const int fd = ::open (output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // When the file cannot be opened, output stays inherited rather than failing the
            // start.
            if (fd >= 0)
            {
                ::dup2 (fd, 1);
                ::dup2 (fd, 2);
                ::close (fd);
            }
        }

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }
}

ChildProgram::~ChildProgram()
{
    kill();
}

bool ChildProgram::isRunning()
{
    // A timeout of 0 makes this a single non-blocking poll.
    return waitForExit (0) == -1 && ! ended;
}

int ChildProgram::waitForExit (int timeoutMs)
{
    // Once reaped, the pid is not waited on again, since the system may reuse it; the cached code
    // is returned instead.
    if (ended || pid <= 0)
        return exitCode;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            ended = true;
            // A program killed by SIGKILL (signal 9) reports 128 + 9 = 137, the way shells report
            // it.
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return exitCode;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
            return -1;

        // The program is polled every 10 ms until it ends or the deadline passes.
        juce::Thread::sleep (10);
    }
}

void ChildProgram::kill()
{
    if (pid > 0 && ! ended)
    {
        ::kill (-pid, SIGKILL);
        // Reaping here keeps a killed child from staying a zombie; up to 5 s is allowed.
        waitForExit (5000);
    }
}

juce::File findOnPath (const juce::String& name)
{
    // Relative PATH entries are skipped, and the first folder in PATH order that holds the file
    // wins.
    for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (name).existsAsFile())
            return juce::File (folder).getChildFile (name);

    return {};
}

namespace
{
/** The window's title (JUCE names its windows with a UTF-8 WM_NAME, which XFetchName does not
    return); false when it has none. */
bool getTitle (Display* display, Window window, juce::String& title)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* name = nullptr;

    // The length is counted in 32-bit units, so up to 4096 bytes of the title are read.
    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &items,
                            &remaining, &name)
            != Success
        || name == nullptr)
        return false;

    // Titles in other formats are freed and reported as missing.
    if (format == 8)
        title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name), (int) items);

    XFree (name);
    return format == 8;
}

/** The first window with a title in the tree below window, looked for a few levels down: a window
    manager puts each program's window into a frame of its own (in frames of its own). */
bool findTitledWindow (Display* display, Window window, int levels, Window& found, juce::String& title)
{
    // The search is depth-first and stops at the first titled window; levels limits how far down
    // it goes.
    if (getTitle (display, window, title))
    {
        found = window;
        return true;
    }

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (levels == 0 || XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;

    bool isFound = false;

    for (unsigned int i = 0; i < count && ! isFound; ++i)
        isFound = findTitledWindow (display, children[i], levels - 1, found, title);

    if (children != nullptr)
        XFree (children);

    return isFound;
}

// Calls visit with the titled window found under each viewable child of the root, in the order
// XQueryTree lists them.
template <typename Visitor>
void visitTopLevelWindows (Display* display, Visitor&& visit)
{
    Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, root, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // Unmapped windows are skipped, so hidden windows are neither listed nor closed.
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        Window window = 0;
        juce::String title;

        // Two levels reach a program window inside a frame nested within another frame.
        if (findTitledWindow (display, children[i], 2, window, title))
            visit (window, title);
    }

    if (children != nullptr)
        XFree (children);
}
} // namespace

juce::StringArray listWindowTitles()
{
    juce::StringArray titles;

    if (auto* display = XOpenDisplay (nullptr))
    {
        visitTopLevelWindows (display, [&] (Window, const juce::String& title) { titles.add (title); });
        XCloseDisplay (display);
    }

    return titles;
}

int countWindows (const juce::String& title)
{
    int count = 0;

    for (auto& shown : listWindowTitles())
        if (shown == title)
            ++count;

    return count;
}

bool requestWindowClose (const juce::String& title)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // Only the first window with the title gets the request; sent also blocks any later match.
    bool sent = false;
    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    visitTopLevelWindows (display, [&] (Window window, const juce::String& windowTitle) {
        if (windowTitle != title || sent)
            return;

        // This is a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, the same request a
        // window manager's close button sends.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    });

    XFlush (display);
    XCloseDisplay (display);
    // True means the event was sent, not that the window closed.
    return sent;
}

int closeWindowUntilEnded (ChildProgram& program, const juce::String& title)
{
    int exitCode = -1;

    // At most 15 rounds of one close request and a 1 s wait, about 15 s in all; -1 is returned if
    // the program is still running.
    for (int attempt = 0; attempt < 15 && exitCode < 0; ++attempt)
    {
        requestWindowClose (title);
        exitCode = program.waitForExit (1000);
    }

    return exitCode;
}
} // namespace qvxtest
