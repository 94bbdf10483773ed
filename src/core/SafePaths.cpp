#include "core/SafePaths.h"

#include <string_view>
#include <sys/stat.h>

bool isPlainPathComponent (std::string_view part)
{
    return part.find_first_not_of ('.') != std::string_view::npos
        && part.find_first_of ("/\\") == std::string_view::npos;
}

bool isSafePathComponent (const juce::String& name)
{
    if (! isPlainPathComponent (name.toRawUTF8()) || name.startsWithChar ('-'))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return false;
    }

    return true;
}

bool isPlainRelativePath (const juce::String& path)
{
    // Walked once over the bytes: juce::String finds a character by counting from the start.
    std::string_view rest (path.toRawUTF8());

    if (! rest.empty() && (rest.back() == '/' || rest.back() == '\\'))
        rest.remove_suffix (1);

    for (;;)
    {
        const auto end = rest.find_first_of ("/\\");

        if (! isPlainPathComponent (rest.substr (0, end)))
            return false;

        if (end == std::string_view::npos)
            return true;

        rest.remove_prefix (end + 1);
    }
}

namespace
{
/** The path taken from "/", with "." and ".." resolved textually (".." of "/" is "/", as the
    system has it) and without empty parts or a trailing "/". */
juce::String resolvedPath (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path, "/", "");

    juce::StringArray resolved;

    for (auto& part : parts)
    {
        if (part.isEmpty() || part == ".")
            continue;

        if (part == "..")
            resolved.removeRange (resolved.size() - 1, 1);
        else
            resolved.add (part);
    }

    return "/" + resolved.joinIntoString ("/");
}
} // namespace

bool isPathInsideFolder (const juce::File& path, const juce::File& folder)
{
    const auto folderPath = resolvedPath (folder.getFullPathName());
    const auto childPath = resolvedPath (path.getFullPathName());

    if (childPath == folderPath)
        return false;

    return folderPath == "/" ? childPath.length() > 1 : childPath.startsWith (folderPath + "/");
}

juce::File getLiteralChildFile (const juce::File& folder, const juce::String& relativePath)
{
    // Resolved here, not by juce::File: its parse leaves a final ".." as it is ("folder/.." then
    // counts as a child of the folder), and a path whose ".." climb past "/" loses its leading "/"
    // ("/a/../../~x" becomes "~x", which names a home folder). An absolute path text never starts
    // with "~", so juce::File takes this one as it is.
    return juce::File (resolvedPath (folder.getFullPathName() + "/" + relativePath));
}

juce::File fileOfAbsolutePath (const juce::String& path)
{
    const std::string_view text (path.toRawUTF8());
    const auto alreadyParsed = text.size() > 1 && text.front() == '/' && text.back() != '/'
        && text.find ("//") == std::string_view::npos && text.find ("./") == std::string_view::npos;

    return alreadyParsed ? juce::File::createFileWithoutCheckingPath (path) : juce::File (path);
}

bool existsAsFile (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    struct stat info;

    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && ! S_ISDIR (info.st_mode);
}
