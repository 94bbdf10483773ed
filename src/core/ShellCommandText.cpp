#include "core/ShellCommandText.h"

#include "core/Utf8Text.h"

#include <cstring>
#include <string>

namespace
{
/** The text with a backslash before each of the characters, gathered as bytes in one walk: each
    append to a juce::String measures it from its start, and String::replace searches each
    occurrence from the start again, which over a long title from the store is quadratic. */
juce::String withBackslashBefore (const juce::String& text, const char* characters)
{
    std::string escaped;
    escaped.reserve (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto* start = p.getAddress();
        const auto c = p.getAndAdvance();

        if (c < 0x80 && std::strchr (characters, (int) c) != nullptr)
            escaped += '\\';

        escaped.append (start, (size_t) (p.getAddress() - start));
    }

    return decodeUtf8 (escaped.data(), escaped.size());
}
} // namespace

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

    return "\"" + withBackslashBefore (value, "\\\"$`") + "\"";
}

juce::String ShellCommandText::escapeForAppleScript (const juce::String& command)
{
    return withBackslashBefore (command, "\\\"");
}

juce::String ShellCommandText::toScriptLine (const juce::String& command, bool withAdministratorPrivileges)
{
    return "do shell script \"" + escapeForAppleScript (command) + "\""
        + (withAdministratorPrivileges ? " with administrator privileges" : "");
}
