#pragma once

#include "support/ChildProgram.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qvxtest
{
/** A program that manages this process's display (a window manager, a compositing manager), for
    the object's lifetime: it runs while it owns its selection. None is started where one owns the
    selection already; the one started is stopped at the end. */
class DisplayManager
{
public:
    /** Starts the program found on PATH with these arguments and waits until the selection has an
        owner (at most timeoutMs). What the program writes goes to logFile when one is given. */
    DisplayManager (const juce::String& program, const juce::StringArray& arguments, const char* selection,
                    const juce::File& logFile, int timeoutMs);

    /** Stops the program it started and waits until the selection has no owner. */
    ~DisplayManager();

    /** Whether a client of this process's display owns the selection now. */
    static bool hasOwner (const char* selection);

private:
    const char* selection;
    std::unique_ptr<ChildProgram> program;

    JUCE_DECLARE_NON_COPYABLE (DisplayManager)
};
} // namespace qvxtest
