#pragma once

#include "platform/ScriptEnv.h"

/** The settings of this machine's stand-ins for the macOS installer services.

    - Elevation: how lines that ask for administrator rights run. automatic runs them as they are
      when the program runs as root and through the elevation tool (pkexec, which asks for an
      administrator's password) otherwise; allow runs them as they are; deny fails them with
      "User canceled.", as a cancelled password prompt does on macOS; throughTool always uses the
      elevation tool. Tests choose allow or deny.
    - The stand-in tools folder holds "qvx-hdiutil" and "qvx-installer" (built from
      tools/standins/). Default: $QVX_STANDINS_DIR, else the build tree's tools/standins found
      next to the running program.
    - The volumes root is where the disk-image tool mounts images (default: $QVX_VOLUMES_ROOT, else
      ~/.cache/QVX Stackard/Volumes); the install root is where the package installer puts a
      package's payload (default: $QVX_INSTALL_ROOT, else "/"). Tests and the demo use scratch
      folders.

    Every setting may be read from any thread.
*/
class InstallerPlatform
{
public:
    enum class Elevation
    {
        automatic,
        allow,
        deny,
        throughTool
    };

    static void setElevation (Elevation newElevation);
    static Elevation getElevation();

    /** The program that runs a command as root after asking for a password: "pkexec". */
    static void setElevationTool (const juce::String& program);
    static juce::String getElevationTool();

    static void setStandInToolsFolder (const juce::File& folder);
    static juce::File getStandInToolsFolder();

    static void setVolumesRoot (const juce::File& folder);
    static juce::File getVolumesRoot();

    static void setInstallRoot (const juce::File& folder);
    static juce::File getInstallRoot();

    /** Puts every setting back to its default (read from the environment again). */
    static void resetToDefaults();

    /** The script environment of this machine: the stand-in tools with their roots, and the
        user's home folder. */
    static ScriptEnv getScriptEnv();

private:
    InstallerPlatform() = delete;
};
