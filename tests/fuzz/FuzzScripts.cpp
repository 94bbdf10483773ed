#include "fuzz/FuzzSupport.h"

#include "core/SafePaths.h"
#include "core/ShellCommandText.h"
#include "installations/InstallerScripts.h"
#include "platform/AppleScriptParser.h"

namespace
{
const ScriptEnv macOS = ScriptEnv::forMacOS ("/Users/ann");
const ScriptEnv linux { "/opt/qvx/qvx-hdiutil", "/opt/qvx/qvx-installer", "/tmp/qvx-volumes", "/home/ann" };

std::vector<InstallFormat> formatsOf (const ScriptEnv& env)
{
    std::vector<InstallFormat> formats;

    for (auto& format : installOrder)
        formats.push_back ({ format,
                             (env.homeFolder.startsWith ("/Users") ? "/Library/Audio/Plug-Ins/" : "/opt/plug-ins/")
                                 + juce::String (format.key) });

    return formats;
}

/** The words a shell takes from command's double-quoted strings, in order, read as bash reads them
    (a backslash escapes only \ " $ ` there); "\x01" for a quote that is never closed or a word
    that the shell would expand ($ or ` without a backslash). */
juce::StringArray quotedWords (const juce::String& command)
{
    juce::StringArray words;

    for (auto p = command.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '"')
            continue;

        juce::String word;

        for (;;)
        {
            if (p.isEmpty())
                return { "\x01" };

            auto c = p.getAndAdvance();

            if (c == '"')
                break;

            if (c == '$' || c == '`')
                return { "\x01" };

            if (c == '\\' && juce::String ("\\\"$`").containsChar (*p))
                c = p.getAndAdvance();

            word << juce::String::charToString (c);
        }

        words.add (word);
    }

    return words;
}

/** The script's commands as the AppleScript reader takes them, with their privileges. */
std::vector<ShellScriptLine> linesOf (const InstallerScript& script)
{
    std::vector<ShellScriptLine> lines;
    juce::String error;
    FUZZ_EXPECT (parseAppleScript (script.text, lines, error));
    return lines;
}

/** The scripts of a title from the store: built only for a safe name, and then every title, path
    and folder reaches the shell as exactly the word it is. */
void checkScriptsOfTitle (const ScriptEnv& env, const juce::String& title)
{
    const auto formats = formatsOf (env);
    const auto install = buildDiskImageInstallScript (env, title, formats);
    FUZZ_EXPECT (install.wasBuilt() == isSafePathComponent (title));

    if (install.wasBuilt())
    {
        const auto lines = linesOf (install);
        FUZZ_EXPECT (lines.size() == 2 && lines[0].withAdministratorPrivileges
                     && ! lines[1].withAdministratorPrivileges);

        juce::StringArray expected { getVolumeFolder (env, title) };

        for (auto& f : formats)
            expected.addArray (
                juce::StringArray { bundleName (title, f.format), bundleName (title, f.format), f.folder });

        if (lines.size() == 2)
        {
            FUZZ_EXPECT (quotedWords (lines[0].command) == expected);
            FUZZ_EXPECT (quotedWords (lines[1].command) == juce::StringArray (getVolumeFolder (env, title)));
        }
    }

    // The copies in the home folder are removable bundles of the title, and their removal's one
    // line names each of them as one word.
    const auto copies = getHomeFolderCopies (env, title, formats);
    FUZZ_EXPECT (copies.isEmpty() == ! isSafePathComponent (title));

    juce::StringArray paths;

    for (auto& copy : copies)
    {
        FUZZ_EXPECT (isRemovablePluginBundle (copy, title, formats, env.homeFolder));
        paths.add (copy.getFullPathName());
    }

    const auto removal = buildBundleRemovalScript (copies);

    if (removal.wasBuilt())
    {
        const auto lines = linesOf (removal);
        FUZZ_EXPECT (lines.size() == 1 && lines[0].withAdministratorPrivileges);

        if (lines.size() == 1)
            FUZZ_EXPECT (quotedWords (lines[0].command) == paths);
    }
}
} // namespace

int fuzzScripts (const uint8_t* data, size_t size)
{
    const auto text = Fuzzing::textOf (data, size);

    // The input as the disk-image tool's output: the volume it names lies right inside the volumes
    // root, or there is none.
    for (auto* env : { &macOS, &linux })
    {
        const auto mountPoint = parseMountPoint (*env, text);

        if (mountPoint.isNotEmpty())
        {
            FUZZ_EXPECT (Fuzzing::liesInside (mountPoint, env->volumesRoot));
            FUZZ_EXPECT (juce::File (mountPoint).getParentDirectory() == juce::File (env->volumesRoot));
        }
    }

    // The input's first line as a product's title.
    const auto title = Fuzzing::splitAtFirstLine (text).first;
    checkScriptsOfTitle (macOS, title);
    checkScriptsOfTitle (linux, title);

    // The input as an administrator script: read whole or not at all, and what is read is written
    // back to the same lines.
    std::vector<ShellScriptLine> lines;
    juce::String error;

    if (! parseAppleScript (text, lines, error))
    {
        FUZZ_EXPECT (lines.empty() && error.isNotEmpty());
        return 0;
    }

    // Commands with a line break are never written so (the builders refuse control characters).
    juce::StringArray written;

    for (auto& line : lines)
    {
        if (line.command.containsChar ('\n'))
            return 0;

        written.add (ShellCommandText::toScriptLine (line.command, line.withAdministratorPrivileges));
    }

    std::vector<ShellScriptLine> again;
    FUZZ_EXPECT (parseAppleScript (written.joinIntoString ("\n"), again, error) && again.size() == lines.size());

    for (size_t i = 0; i < again.size() && i < lines.size(); ++i)
        FUZZ_EXPECT (again[i].command == lines[i].command
                     && again[i].withAdministratorPrivileges == lines[i].withAdministratorPrivileges);

    return 0;
}

QVX_FUZZ_ENTRY (fuzzScripts)
