#include "platform/AppleScriptRunner.h"

#include "platform/AppleScriptParser.h"
#include "platform/InstallerPlatform.h"
#include "platform/ShellCommand.h"

#include <unistd.h>

namespace
{
const juce::String userCanceled ("User canceled.");

/** pkexec's exit status when the user dismissed its password prompt. */
constexpr int elevationDismissed = 126;

/** The first line that a command run through the elevation tool writes to its standard error,
    before it starts: it tells the tool's own refusal (status 126, command never started) from the
    command's own status 126 (bash: "Permission denied" for a script without its run bit). */
const juce::String elevatedMarker ("qvx-script-runner: running with administrator rights");

/** The command as the elevation tool runs it: the marker, then the command in a bash of its own. */
juce::StringArray throughElevationTool (const juce::String& command)
{
    return { InstallerPlatform::getElevationTool(),
             "/bin/bash",
             "-c",
             "printf '%s\\n' \"$1\" >&2 && exec /bin/bash -c \"$2\"",
             "qvx-elevated",
             elevatedMarker,
             command };
}

/** Takes the marker out of the standard error; true when it was there. */
bool removeElevatedMarker (juce::String& errorOutput)
{
    const auto markerLine = elevatedMarker + "\n";
    const auto position = errorOutput.indexOf (markerLine);

    if (position < 0)
        return false;

    errorOutput = errorOutput.substring (0, position) + errorOutput.substring (position + markerLine.length());
    return true;
}

juce::String trimLineEnds (const juce::String& text)
{
    return text.trimCharactersAtEnd ("\r\n");
}

/** Runs one line; false with the message when it failed. */
bool runLine (const ShellScriptLine& line, juce::String& result)
{
    juce::StringArray arguments { "/bin/bash", "-c", line.command };
    bool throughTool = false;

    if (line.withAdministratorPrivileges)
    {
        const auto elevation = InstallerPlatform::getElevation();

        if (elevation == InstallerPlatform::Elevation::deny)
        {
            result = userCanceled;
            return false;
        }

        throughTool = elevation == InstallerPlatform::Elevation::throughTool
            || (elevation == InstallerPlatform::Elevation::automatic && ::geteuid() != 0);

        if (throughTool)
            arguments = throughElevationTool (line.command);
    }

    auto outcome = ShellCommand::run (arguments);
    const auto commandStarted = ! throughTool || removeElevatedMarker (outcome.errorOutput);

    if (! outcome.started)
    {
        result = outcome.startError;
        return false;
    }

    if (outcome.stopped)
    {
        result = "The operation was stopped.";
        return false;
    }

    // Only the tool's own refusal is a cancelled prompt; once the command ran, its status is its own.
    if (! commandStarted && outcome.exitStatus == elevationDismissed)
    {
        result = userCanceled;
        return false;
    }

    if (outcome.exitStatus != 0)
    {
        result = trimLineEnds (outcome.errorOutput);

        if (result.isEmpty())
            result = "The command exited with a non-zero status.";

        return false;
    }

    result = trimLineEnds (outcome.output);
    return true;
}
} // namespace

bool runAppleScript (const juce::String& source, juce::String& resultOrError)
{
    std::vector<ShellScriptLine> lines;
    juce::String error;

    if (! parseAppleScript (source, lines, error))
    {
        resultOrError = error;
        return false;
    }

    for (auto& line : lines)
    {
        juce::String result;
        const auto succeeded = runLine (line, result);
        resultOrError = result;

        if (! succeeded)
            return false;
    }

    return true;
}
