#include "platform/InstallerPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (InstallerPlatform, TheMachinesScriptEnvironmentUsesTheStandInsWithTheirRoots)
{
    // Without settings: the build's stand-ins (found above the running program) and the defaults.
    ::unsetenv ("QVX_STANDINS_DIR");
    ::unsetenv ("QVX_VOLUMES_ROOT");
    ::unsetenv ("QVX_INSTALL_ROOT");
    InstallerPlatform::resetToDefaults();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    const juce::File tools (QVX_STANDINS_DIR);
    auto env = InstallerPlatform::getScriptEnv();

    EXPECT_EQ (InstallerPlatform::getStandInToolsFolder(), tools);
    EXPECT_EQ (InstallerPlatform::getElevation(), InstallerPlatform::Elevation::automatic);
    EXPECT_EQ (env.packageInstaller, "\"" + tools.getFullPathName() + "/qvx-installer\" --install-root \"/\"");
    EXPECT_EQ (env.volumesRoot, home + "/.cache/QVX Stackard/Volumes");
    EXPECT_EQ (env.homeFolder, home);

    // The environment names other roots; the tools get them on their command lines.
    ::setenv ("QVX_VOLUMES_ROOT", "/srv/vol $1", 1);
    ::setenv ("QVX_INSTALL_ROOT", "/srv/root", 1);
    ::setenv ("QVX_STANDINS_DIR", "relative/is/ignored", 1);
    InstallerPlatform::resetToDefaults();
    env = InstallerPlatform::getScriptEnv();

    EXPECT_EQ (env.diskImageTool, "\"" + tools.getFullPathName() + "/qvx-hdiutil\" --volumes-root \"/srv/vol \\$1\"");
    EXPECT_EQ (env.packageInstaller, "\"" + tools.getFullPathName() + "/qvx-installer\" --install-root \"/srv/root\"");
    EXPECT_EQ (env.volumesRoot, "/srv/vol $1");

    // A root that cannot be quoted leaves the tool out, and no script will use it.
    InstallerPlatform::setVolumesRoot (juce::File ("/srv/line\nbreak"));
    EXPECT_EQ (InstallerPlatform::getScriptEnv().diskImageTool, "");

    ::unsetenv ("QVX_VOLUMES_ROOT");
    ::unsetenv ("QVX_INSTALL_ROOT");
    ::unsetenv ("QVX_STANDINS_DIR");
    InstallerPlatform::resetToDefaults();
}
