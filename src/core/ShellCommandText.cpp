#include "core/ShellCommandText.h"

ShellCommandText& ShellCommandText::operator<< (const juce::String& commandText)
{
    text << commandText;
    return *this;
}

ShellCommandText& ShellCommandText::operator<< (const ShellCommandText& other)
{
    text << other.text;
    valid = valid && other.valid;
    return *this;
}

ShellCommandText& ShellCommandText::quoted (const juce::String& value)
{
    const auto word = quote (value);
    valid = valid && word.isNotEmpty();
    text << word;
    return *this;
}

bool ShellCommandText::containsControlCharacter (const juce::String& value)
{
    for (auto p = value.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return true;
    }

    return false;
}

juce::String ShellCommandText::quote (const juce::String& value)
{
    if (containsControlCharacter (value))
        return {};

    juce::String word ("\"");

    for (auto p = value.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '\\' || c == '"' || c == '$' || c == '`')
            word << "\\";

        word << juce::String::charToString (c);
    }

    return word + "\"";
}

juce::String ShellCommandText::escapeForAppleScript (const juce::String& command)
{
    return command.replace ("\\", "\\\\").replace ("\"", "\\\"");
}

juce::String ShellCommandText::toScriptLine (const juce::String& command, bool withAdministratorPrivileges)
{
    return "do shell script \"" + escapeForAppleScript (command) + "\""
        + (withAdministratorPrivileges ? " with administrator privileges" : "");
}
