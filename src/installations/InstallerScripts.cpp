#include "installations/InstallerScripts.h"

#include "core/SafePaths.h"
#include "core/ShellCommandText.h"

namespace
{
const juce::String unsafeTitle ("the product title cannot be used as a file name.");
const juce::String unquotable ("a path or folder contains a control character.");
const juce::String noTools ("the installer tools are not available.");

/** Lines of a script of several lines each end with a line feed. */
juce::String scriptLines (std::initializer_list<std::pair<const ShellCommandText*, bool>> lines)
{
    juce::String script;

    for (auto& [command, privileged] : lines)
        script << ShellCommandText::toScriptLine (command->toString(), privileged) << "\n";

    return script;
}

InstallerScript failed (const juce::String& error)
{
    return { {}, error };
}

InstallerScript built (juce::String text, std::initializer_list<const ShellCommandText*> commands)
{
    for (auto* command : commands)
        if (! command->isValid())
            return failed (unquotable);

    return { text, {} };
}

} // namespace

juce::String bundleName (const juce::String& title, const PluginFormat& format)
{
    return title + "." + format.extension;
}

InstallerScript buildPackageInstallScript (const ScriptEnv& env, const juce::File& package)
{
    if (env.packageInstaller.isEmpty())
        return failed (noTools);

    ShellCommandText install;
    install << env.packageInstaller << " -pkg ";
    install.quoted (package.getFullPathName()) << " -target /";
    return built (ShellCommandText::toScriptLine (install.toString(), true), { &install });
}

juce::Array<juce::File> getHomeFolderCopies (const ScriptEnv& env, const juce::String& title,
                                             const std::vector<InstallFormat>& formats)
{
    juce::Array<juce::File> copies;

    if (isSafePathComponent (title))
        for (auto& f : formats)
            copies.add (juce::File (env.homeFolder + f.folder + "/" + bundleName (title, f.format)));

    return copies;
}

juce::String getVolumeFolder (const ScriptEnv& env, const juce::String& title)
{
    return env.volumesRoot + "/" + title;
}

InstallerScript buildDiskImageMountScript (const ScriptEnv& env, const juce::File& image)
{
    if (env.diskImageTool.isEmpty())
        return failed (noTools);

    ShellCommandText mount;
    mount << env.diskImageTool << " mount ";
    mount.quoted (image.getFullPathName());
    return built (ShellCommandText::toScriptLine (mount.toString(), false), { &mount });
}

juce::String parseMountPoint (const ScriptEnv& env, const juce::String& mountOutput)
{
    // hdiutil prints one line per partition: device, type and, for a mounted one, the mount point,
    // separated by tabs (and padded with blanks).
    juce::String mountPoint;

    for (auto& line : juce::StringArray::fromLines (mountOutput))
    {
        const auto field = line.fromLastOccurrenceOf ("\t", false, false).trim();

        if (field.startsWith (env.volumesRoot + "/")
            && isSafePathComponent (field.substring (env.volumesRoot.length() + 1)))
            mountPoint = field;
    }

    return mountPoint;
}

static ShellCommandText unmountCommand (const ScriptEnv& env, const juce::String& mountPoint)
{
    ShellCommandText unmount;
    unmount << env.diskImageTool << " unmount ";
    unmount.quoted (mountPoint);
    return unmount;
}

InstallerScript buildDiskImageInstallScript (const ScriptEnv& env, const juce::String& title,
                                             const std::vector<InstallFormat>& formats)
{
    if (! isSafePathComponent (title))
        return failed (unsafeTitle);

    if (env.diskImageTool.isEmpty())
        return failed (noTools);

    // With no format the command would end in "else fi", which the shell rejects after the image
    // was mounted; say so before anything happens.
    if (formats.empty())
        return failed ("no plug-in format is active; choose at least one in the plug-in folder settings.");

    // The steps are joined by " ; ", which would report only the last one's status: each step that
    // fails ends the line with its own message instead.
    ShellCommandText install;
    install << "cd ";
    install.quoted (getVolumeFolder (env, title)) << " || exit 1 ; ";
    install << "if [[ -f .scripts/install.sh ]] ; then .scripts/install.sh ; else ";

    // A product may ship without some format: a bundle that is not on the volume is skipped, and
    // only a copy that was tried and failed fails the installation.
    for (auto& f : formats)
    {
        install << "if [[ -e ";
        install.quoted (bundleName (title, f.format)) << " ]] ; then cp -R ";
        install.quoted (bundleName (title, f.format)) << " ";
        install.quoted (f.folder) << " || exit 1 ;  fi ; ";
    }

    install << "fi";

    const auto unmount = unmountCommand (env, getVolumeFolder (env, title));

    return built (scriptLines ({ { &install, true }, { &unmount, false } }), { &install, &unmount });
}

InstallerScript buildDiskImageUnmountScript (const ScriptEnv& env, const juce::String& mountPoint)
{
    if (env.diskImageTool.isEmpty())
        return failed (noTools);

    const auto unmount = unmountCommand (env, mountPoint);
    return built (ShellCommandText::toScriptLine (unmount.toString(), false), { &unmount });
}

InstallerScript buildBundleRemovalScript (const juce::Array<juce::File>& bundles, bool withAdministratorPrivileges)
{
    ShellCommandText removal;

    for (auto& bundle : bundles)
    {
        removal << "rm -rf ";
        removal.quoted (bundle.getFullPathName()) << " ; ";
    }

    return built (ShellCommandText::toScriptLine (removal.toString(), withAdministratorPrivileges), { &removal });
}

bool isRemovablePluginBundle (const juce::File& bundle, const juce::String& title,
                              const std::vector<InstallFormat>& configuredFormats, const juce::String& homeFolder)
{
    if (! isSafePathComponent (title))
        return false;

    for (auto& f : configuredFormats)
    {
        if (! juce::File::isAbsolutePath (f.folder))
            continue;

        for (auto& folder : { f.folder, homeFolder + f.folder })
            if (bundle == getLiteralChildFile (juce::File (folder), bundleName (title, f.format)))
                return true;
    }

    return false;
}
