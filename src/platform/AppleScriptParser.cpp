#include "platform/AppleScriptParser.h"

#include "core/Utf8Text.h"

#include <string>

namespace
{
const juce::String linePrefix ("do shell script \"");
const juce::String privilegesSuffix (" with administrator privileges");

/** Reads the string literal whose first character p points at, just after the opening quote; p
    ends after the closing quote. False for an unknown escape or a missing closing quote. One walk
    over the characters, gathered as bytes: counting a juce::String's characters, indexing it and
    appending to it each start from its beginning, quadratic over the line of a long title. */
bool readStringLiteral (juce::String::CharPointerType& p, juce::String& text)
{
    std::string result;

    while (! p.isEmpty())
    {
        const auto* start = p.getAddress();
        const auto c = p.getAndAdvance();

        if (c == '"')
        {
            text = decodeUtf8 (result.data(), result.size());
            return true;
        }

        if (c != '\\')
        {
            result.append (start, (size_t) (p.getAddress() - start));
            continue;
        }

        if (p.isEmpty())
            return false;

        switch (p.getAndAdvance())
        {
            case '"': result += '"'; break;
            case '\\': result += '\\'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            default: return false;
        }
    }

    return false;
}

bool parseLine (const juce::String& line, ShellScriptLine& parsed)
{
    if (! line.startsWith (linePrefix))
        return false;

    auto p = line.getCharPointer() + linePrefix.length();

    if (! readStringLiteral (p, parsed.command))
        return false;

    const juce::String rest (p);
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
