#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace qvxtest
{
/** A program started by a test with an environment of the test's choosing (juce::ChildProcess
    always passes the test's own environment). Killed with its process group when destroyed. */
class ChildProgram
{
public:
    /** Starts the program; environment entries ("NAME=value") are added to or replace the test's
        own. Standard output and error go to outputFile when it is given. */
    ChildProgram (const juce::StringArray& arguments, const juce::StringArray& environment,
                  const juce::File& outputFile = {});
    ~ChildProgram();

    bool isRunning();

    /** Waits up to timeoutMs for the program to end; its exit code, or -1 while it still runs. */
    int waitForExit (int timeoutMs);

    void kill();

    pid_t getPid() const noexcept { return pid; }

private:
    pid_t pid = -1;
    int exitCode = -1;
    bool ended = false;
};

/** The program of that name in a folder of PATH; a file that does not exist when there is none. */
juce::File findOnPath (const juce::String& name);

/** The X windows, by title, that the display shows now (one entry per top-level window). */
juce::StringArray listWindowTitles();

/** How many top-level windows with exactly this title the display shows now. */
int countWindows (const juce::String& title);

/** Asks the window with this title to close, as a window manager's close button does. */
bool requestWindowClose (const juce::String& title);

/** Asks the program's window (by title) to close until the program ends, up to 15 times a second
    apart; its exit code, or -1 while it still runs. A loaded machine may still be settling a
    freshly shown window (JUCE re-creates the native window while it opens), and a close request
    sent to the one being replaced is lost: a user would click the close button again. */
int closeWindowUntilEnded (ChildProgram& program, const juce::String& title);
} // namespace qvxtest
