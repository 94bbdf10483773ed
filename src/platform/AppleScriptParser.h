#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One line of an administrator script: a shell command and whether it asks for administrator
    rights. */
struct ShellScriptLine
{
    juce::String command;
    bool withAdministratorPrivileges = false;
};

/** Reads an AppleScript source made only of lines of the form

        do shell script "<command>"
        do shell script "<command>" with administrator privileges

    (empty lines are allowed) and undoes the string escapes (\" \\ \n \r \t) of each command.

    Returns false, with the reason in error and no lines, when any line has another form: a script
    that cannot be read whole runs nothing at all.
*/
bool parseAppleScript (const juce::String& source, std::vector<ShellScriptLine>& lines, juce::String& error);
