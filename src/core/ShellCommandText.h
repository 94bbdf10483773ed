#pragma once

#include <juce_core/juce_core.h>

/** Builds the text of one shell command for an administrator script.

    Fixed command text is appended as it is; every path, title and folder goes through quoted(),
    which wraps it in double quotes and puts a backslash before each \ " $ and `, so the shell takes
    it literally (ordinary names keep exactly their text between the quotes). A value holding a
    control character cannot be quoted safely: the command is then marked invalid and must not run.
*/
class ShellCommandText
{
public:
    ShellCommandText() = default;

    /** Appends fixed command text (never text from outside). */
    ShellCommandText& operator<< (const juce::String& commandText);

    /** Appends another command's text (and its validity). */
    ShellCommandText& operator<< (const ShellCommandText& other);

    /** Appends value as one double-quoted shell word. */
    ShellCommandText& quoted (const juce::String& value);

    bool isValid() const noexcept { return valid; }
    bool isEmpty() const noexcept { return text.isEmpty(); }
    const juce::String& toString() const noexcept { return text; }

    /** The value as one double-quoted shell word, or "" when it holds a control character. */
    static juce::String quote (const juce::String& value);

    /** True when text holds a character below 0x20, DEL or a C1 control character. */
    static bool containsControlCharacter (const juce::String& text);

    /** The command as the body of an AppleScript string: a backslash before each \ and ". */
    static juce::String escapeForAppleScript (const juce::String& command);

    /** One script line: do shell script "<command>", with " with administrator privileges" when
        asked. No line end. */
    static juce::String toScriptLine (const juce::String& command, bool withAdministratorPrivileges);

private:
    juce::String text;
    bool valid = true;
};
