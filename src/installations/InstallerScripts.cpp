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

juce::String bundleName (const juce::String& title, const PluginFormat& format)
{
    return title + "." + format.extension;
}

ShellCommandText packageInstallerCommand (const ScriptEnv& env, const juce::File& package)
{
    ShellCommandText command;
    command << env.packageInstaller << " -pkg ";
    command.quoted (package.getFullPathName()) << " -target /";
    return command;
}
} // namespace

InstallerScript buildPackageInstallScript (const ScriptEnv& env, const juce::String& title, const juce::File& package,
                                           const std::vector<InstallFormat>& formats)
{
    if (! isSafePathComponent (title))
        return failed (unsafeTitle);

    if (env.packageInstaller.isEmpty())
        return failed (noTools);

    const auto install = packageInstallerCommand (env, package);

    ShellCommandText removal;

    for (auto& f : formats)
    {
        removal << "rm -rf ";
        removal.quoted (env.homeFolder + f.folder + "/" + bundleName (title, f.format)) << " ; ";
    }

    return built (scriptLines ({ { &install, true }, { &removal, false } }), { &install, &removal });
}

juce::String getVolumeFolder (const ScriptEnv& env, const juce::String& title)
{
    return env.volumesRoot + "/" + title;
}

static ShellCommandText unmountCommand (const ScriptEnv& env, const juce::String& title)
{
    ShellCommandText unmount;
    unmount << env.diskImageTool << " unmount ";
    unmount.quoted (getVolumeFolder (env, title));
    return unmount;
}

InstallerScript buildDiskImageInstallScript (const ScriptEnv& env, const juce::String& title, const juce::File& image,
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

    ShellCommandText mount;
    mount << env.diskImageTool << " mount ";
    mount.quoted (image.getFullPathName());

    ShellCommandText install;
    install << "cd ";
    install.quoted (getVolumeFolder (env, title)) << " ; ";
    install << "if [[ -f .scripts/install.sh ]] ; then .scripts/install.sh ; else ";

    for (auto& f : formats)
    {
        const auto isVst3 = juce::String (f.format.key) == PluginFormatTable::vst3.key;

        if (isVst3)
        {
            install << "if [[ -e ";
            install.quoted (bundleName (title, f.format)) << " ]] ; then ";
        }

        install << "cp -R ";
        install.quoted (bundleName (title, f.format)) << " ";
        install.quoted (f.folder) << " ; ";

        if (isVst3)
            install << " fi ; ";
    }

    install << "fi";

    const auto unmount = unmountCommand (env, title);

    return built (scriptLines ({ { &mount, false }, { &install, true }, { &unmount, false } }),
                  { &mount, &install, &unmount });
}

InstallerScript buildDiskImageUnmountScript (const ScriptEnv& env, const juce::String& title)
{
    if (! isSafePathComponent (title))
        return failed (unsafeTitle);

    if (env.diskImageTool.isEmpty())
        return failed (noTools);

    const auto unmount = unmountCommand (env, title);
    return built (ShellCommandText::toScriptLine (unmount.toString(), false), { &unmount });
}

InstallerScript buildBundleRemovalScript (const juce::Array<juce::File>& bundles)
{
    ShellCommandText removal;

    for (auto& bundle : bundles)
    {
        removal << "rm -rf ";
        removal.quoted (bundle.getFullPathName()) << " ; ";
    }

    return built (ShellCommandText::toScriptLine (removal.toString(), true), { &removal });
}

InstallerScript buildClientUpdateScript (const ScriptEnv& env, const juce::File& package)
{
    if (env.packageInstaller.isEmpty())
        return failed (noTools);

    const auto install = packageInstallerCommand (env, package);
    return built (ShellCommandText::toScriptLine (install.toString(), true), { &install });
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
            if (bundle == juce::File (folder).getChildFile (bundleName (title, f.format)))
                return true;
    }

    return false;
}
