#pragma once

#include <juce_core/juce_core.h>

/** Runs an administrator script: lines of the form do shell script "<command>", each optionally
    followed by " with administrator privileges" (the only form the program writes).

    On this machine each command runs with /bin/bash -c; lines that ask for administrator rights
    run as InstallerPlatform's elevation setting says. The script stops at the first line that
    fails. Returns true when every line succeeded, with resultOrError set to the last line's
    standard output; false with resultOrError set to the failing line's standard error (or a fixed
    text when it wrote none), "User canceled." when administrator rights were refused, or why the
    script could not be read (then no line runs). A script without lines returns true and leaves
    resultOrError as it was.

    Synchronous. When called on a juce::Thread that is asked to stop, the running command's
    process group is ended and the call fails.
*/
bool runAppleScript (const juce::String& source, juce::String& resultOrError);
