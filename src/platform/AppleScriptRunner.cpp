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
            arguments.insert (0, InstallerPlatform::getElevationTool());
    }

    const auto outcome = ShellCommand::run (arguments);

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

    if (throughTool && outcome.exitStatus == elevationDismissed)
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
