#pragma once

#include <juce_core/juce_core.h>

/** Runs one program and waits for it, with its standard output and standard error captured apart
    (juce::ChildProcess merges them, and the script runner needs the error text on its own).

    The program starts in a process group of its own, with "/" as working folder and /dev/null as
    standard input. When the calling thread is a juce::Thread that is asked to stop, the whole group
    is ended (SIGTERM, then SIGKILL) and the call returns: nothing waits for ever on a child.
*/
class ShellCommand
{
public:
    struct Outcome
    {
        bool started = false;     // false when the program could not be started at all
        bool stopped = false;     // true when a stop request of the calling thread ended it
        int exitStatus = -1;      // the exit code, or 128 + the signal that ended it
        juce::String output;      // standard output, read as UTF-8 (what is no UTF-8 reads as U+FFFD)
        juce::String errorOutput; // standard error, read the same way
        juce::String startError;  // why it could not be started
    };

    /** Runs arguments[0] (looked up in PATH when it holds no "/") with the given arguments. */
    static Outcome run (const juce::StringArray& arguments);

private:
    ShellCommand() = delete;
};
