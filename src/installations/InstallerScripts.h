#pragma once

#include "platform/ScriptEnv.h"
#include "records/PluginFormatTable.h"

#include <vector>

// The administrator scripts of the installer, the uninstaller and the client update, built as text
// from a ScriptEnv and the values they install. Pure functions: nothing is read or run here.
//
// Every title, path and folder enters a command as one double-quoted shell word (see
// ShellCommandText), and a title must be one safe path component; otherwise no script is built
// and the error says why (lower case, to follow "Failed to ...: ").

/** A plug-in format that takes part in an installation, with its folder as the preferences hold it. */
struct InstallFormat
{
    PluginFormat format;
    juce::String folder;
};

/** A script's text, or why it could not be built. */
struct InstallerScript
{
    juce::String text;
    juce::String error;

    bool wasBuilt() const noexcept { return error.isEmpty(); }
};

/** The formats in the order both installers visit them. */
inline constexpr std::array<PluginFormat, 4> installOrder { PluginFormatTable::aax, PluginFormatTable::au,
                                                            PluginFormatTable::vst, PluginFormatTable::vst3 };

/** Installs a package that came in a zip. Two lines: the package installer, with administrator
    rights; then, only once that succeeded, the removal of the product's bundles from the home
    folder's twins of the formats' folders (they would hide the newly installed ones). */
InstallerScript buildPackageInstallScript (const ScriptEnv& env, const juce::String& title, const juce::File& package,
                                           const std::vector<InstallFormat>& formats);

/** Installs from a disk image. Three lines: mount; with administrator rights, run the volume's
    own .scripts/install.sh, or else copy each format's bundle into its folder (VST3 only when the
    volume holds one); unmount. Needs at least one format. */
InstallerScript buildDiskImageInstallScript (const ScriptEnv& env, const juce::String& title, const juce::File& image,
                                             const std::vector<InstallFormat>& formats);

/** One line that unmounts the product's volume (after an installation that failed half way). */
InstallerScript buildDiskImageUnmountScript (const ScriptEnv& env, const juce::String& title);

/** Where the product's disk image is mounted: the volumes root + "/" + title. */
juce::String getVolumeFolder (const ScriptEnv& env, const juce::String& title);

/** One line with administrator rights that removes every bundle. */
InstallerScript buildBundleRemovalScript (const juce::Array<juce::File>& bundles);

/** One line with administrator rights that installs the program's own update package. */
InstallerScript buildClientUpdateScript (const ScriptEnv& env, const juce::File& package);

/** True when bundle may be removed for the product title: it is exactly the bundle title + "." +
    the format's extension inside one of the formats' folders, or inside that folder's twin below
    the home folder (home + folder). Folders that are not absolute paths are never used. */
bool isRemovablePluginBundle (const juce::File& bundle, const juce::String& title,
                              const std::vector<InstallFormat>& configuredFormats, const juce::String& homeFolder);
