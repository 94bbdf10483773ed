#include "platform/AppleScriptParser.h"

namespace
{
const juce::String linePrefix ("do shell script \"");
const juce::String privilegesSuffix (" with administrator privileges");

/** Reads the string literal that starts just after the opening quote; pos ends after the closing
    quote. False for an unknown escape or a missing closing quote. */
bool readStringLiteral (const juce::String& line, int& pos, juce::String& text)
{
    juce::String result;

    while (pos < line.length())
    {
        const auto c = line[pos++];

        if (c == '"')
        {
            text = result;
            return true;
        }

        if (c != '\\')
        {
            result << juce::String::charToString (c);
            continue;
        }

        if (pos >= line.length())
            return false;

        switch (line[pos++])
        {
            case '"': result << "\""; break;
            case '\\': result << "\\"; break;
            case 'n': result << "\n"; break;
            case 'r': result << "\r"; break;
            case 't': result << "\t"; break;
            default: return false;
        }
    }

    return false;
}

bool parseLine (const juce::String& line, ShellScriptLine& parsed)
{
    if (! line.startsWith (linePrefix))
        return false;

    int pos = linePrefix.length();

    if (! readStringLiteral (line, pos, parsed.command))
        return false;

    const auto rest = line.substring (pos);
    parsed.withAdministratorPrivileges = rest == privilegesSuffix;
    return rest.isEmpty() || parsed.withAdministratorPrivileges;
}
} // namespace

bool parseAppleScript (const juce::String& source, std::vector<ShellScriptLine>& lines, juce::String& error)
{
    lines.clear();

    juce::StringArray sourceLines;
    sourceLines.addTokens (source, "\n", "");

    for (int i = 0; i < sourceLines.size(); ++i)
    {
        if (sourceLines[i].isEmpty())
            continue;

        ShellScriptLine parsed;

        if (! parseLine (sourceLines[i], parsed))
        {
            lines.clear();
            error = "Script line " + juce::String (i + 1) + " is not a shell command this program can run.";
            return false;
        }

        lines.push_back (parsed);
    }

    return true;
}
