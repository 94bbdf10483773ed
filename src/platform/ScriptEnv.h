#pragma once

#include <juce_core/juce_core.h>

/** What the installer scripts need to know of the machine they run on.

    With the macOS values the script builders produce the scripts that the macOS tools run; the
    platform layer (InstallerPlatform::getScriptEnv) gives the values of the machine the program
    runs on, so the same scripts run here for real with the stand-in tools.
*/
struct ScriptEnv
{
    /** The start of the disk-image tool's command line, ready for the shell: "hdiutil" on macOS.
        The builders append " mount ..." or " unmount ..." to it as it is (it is our own setting,
        never text from the store). */
    juce::String diskImageTool;

    /** The start of the package installer's command line, ready for the shell:
        "/usr/sbin/installer" on macOS. */
    juce::String packageInstaller;

    /** Where disk images appear when mounted: "/Volumes" on macOS. */
    juce::String volumesRoot;

    /** The user's home folder, without a trailing separator. */
    juce::String homeFolder;

    static ScriptEnv forMacOS (const juce::String& home)
    {
        return { "hdiutil", "/usr/sbin/installer", "/Volumes", home };
    }
};
