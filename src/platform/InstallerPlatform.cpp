#include "platform/InstallerPlatform.h"

#include "core/ShellCommandText.h"

namespace
{
struct Settings
{
    InstallerPlatform::Elevation elevation = InstallerPlatform::Elevation::automatic;
    juce::String elevationTool;
    juce::File standInToolsFolder, volumesRoot, installRoot;
    bool loaded = false;
};

juce::CriticalSection settingsLock;
Settings settings;

juce::File folderFromEnvironment (const char* name, const juce::File& fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
    return juce::File::isAbsolutePath (value) ? juce::File (value) : fallback;
}

/** The build tree keeps the stand-ins in tools/standins; the program and the tests run from
    folders below the build tree, so the first ancestor that holds them is the one. */
juce::File findBuiltStandInTools()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    for (int depth = 0; depth < 4 && ! folder.isRoot(); ++depth, folder = folder.getParentDirectory())
    {
        const auto candidate = folder.getChildFile ("tools/standins");

        if (candidate.getChildFile ("qvx-installer").existsAsFile())
            return candidate;
    }

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

Settings defaults()
{
    Settings s;
    s.elevationTool = "pkexec";
    s.standInToolsFolder = folderFromEnvironment ("QVX_STANDINS_DIR", findBuiltStandInTools());
    s.volumesRoot = folderFromEnvironment ("QVX_VOLUMES_ROOT",
                                           juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                               .getChildFile (".cache/QVX Stackard/Volumes"));
    s.installRoot = folderFromEnvironment ("QVX_INSTALL_ROOT", juce::File ("/"));
    s.loaded = true;
    return s;
}

/** Every access goes through here, under the lock: the defaults are read on first use. */
template <typename Function>
auto withSettings (Function&& function)
{
    const juce::ScopedLock sl (settingsLock);

    if (! settings.loaded)
        settings = defaults();

    return function (settings);
}
} // namespace

void InstallerPlatform::setElevation (Elevation newElevation)
{
    withSettings ([&] (Settings& s) { s.elevation = newElevation; });
}

InstallerPlatform::Elevation InstallerPlatform::getElevation()
{
    return withSettings ([] (Settings& s) { return s.elevation; });
}

void InstallerPlatform::setElevationTool (const juce::String& program)
{
    withSettings ([&] (Settings& s) { s.elevationTool = program; });
}

juce::String InstallerPlatform::getElevationTool()
{
    return withSettings ([] (Settings& s) { return s.elevationTool; });
}

void InstallerPlatform::setStandInToolsFolder (const juce::File& folder)
{
    withSettings ([&] (Settings& s) { s.standInToolsFolder = folder; });
}

juce::File InstallerPlatform::getStandInToolsFolder()
{
    return withSettings ([] (Settings& s) { return s.standInToolsFolder; });
}

void InstallerPlatform::setVolumesRoot (const juce::File& folder)
{
    withSettings ([&] (Settings& s) { s.volumesRoot = folder; });
}

juce::File InstallerPlatform::getVolumesRoot()
{
    return withSettings ([] (Settings& s) { return s.volumesRoot; });
}

void InstallerPlatform::setInstallRoot (const juce::File& folder)
{
    withSettings ([&] (Settings& s) { s.installRoot = folder; });
}

juce::File InstallerPlatform::getInstallRoot()
{
    return withSettings ([] (Settings& s) { return s.installRoot; });
}

void InstallerPlatform::resetToDefaults()
{
    withSettings ([] (Settings& s) { s = defaults(); });
}

ScriptEnv InstallerPlatform::getScriptEnv()
{
    const auto s = withSettings ([] (Settings& current) { return current; });

    // The roots travel on the tools' command lines (not in the environment), so they hold also
    // for lines that run through the elevation tool, which starts with a clean environment.
    ShellCommandText diskImageTool, packageInstaller;
    diskImageTool.quoted (s.standInToolsFolder.getChildFile ("qvx-hdiutil").getFullPathName()) << " --volumes-root ";
    diskImageTool.quoted (s.volumesRoot.getFullPathName());
    packageInstaller.quoted (s.standInToolsFolder.getChildFile ("qvx-installer").getFullPathName())
        << " --install-root ";
    packageInstaller.quoted (s.installRoot.getFullPathName());

    // A folder that cannot be quoted leaves the tool empty, and the scripts refuse to use it.
    return { diskImageTool.isValid() ? diskImageTool.toString() : juce::String(),
             packageInstaller.isValid() ? packageInstaller.toString() : juce::String(), s.volumesRoot.getFullPathName(),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() };
}
