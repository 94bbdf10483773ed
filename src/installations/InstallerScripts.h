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

/** One line with administrator rights that installs a package for the whole machine: a
    product's package from a zip, or the program's own update. */
InstallerScript buildPackageInstallScript (const ScriptEnv& env, const juce::File& package);

/** The copies of the product's bundles in the home folder's twins of the formats' folders (home +
    folder + "/" + bundle), which a package installed for the whole machine would leave in front of
    the new ones. Empty for a title that is no safe path component. */
juce::Array<juce::File> getHomeFolderCopies (const ScriptEnv& env, const juce::String& title,
                                             const std::vector<InstallFormat>& formats);

/** Mounts a disk image: one line without administrator rights. The tool prints where the volume
    went (parseMountPoint). */
InstallerScript buildDiskImageMountScript (const ScriptEnv& env, const juce::File& image);

/** A product's bundle of a format: its title with the format's bundle extension. */
juce::String bundleName (const juce::String& title, const PluginFormat& format);

/** Where the disk-image tool's output says the volume was mounted (the last line whose last
    tab-separated field lies in the volumes root); "" when it names none. */
juce::String parseMountPoint (const ScriptEnv& env, const juce::String& mountOutput);

/** Installs from the mounted volume of the product's disk image. Two lines: with administrator
    rights, go into the volume folder and run its own .scripts/install.sh, or else copy each
    format's bundle that the volume holds into its folder (a format the product does not ship is
    skipped); then unmount. Every step stops the line when it fails: a volume folder that is not
    there runs nothing from the working folder, and a copy that failed is not hidden behind a later
    one that worked. Needs at least one format. */
InstallerScript buildDiskImageInstallScript (const ScriptEnv& env, const juce::String& title,
                                             const std::vector<InstallFormat>& formats);

/** One line that unmounts the volume mounted at mountPoint (after an installation that failed). */
InstallerScript buildDiskImageUnmountScript (const ScriptEnv& env, const juce::String& mountPoint);

/** Where the product's disk image is mounted: the volumes root + "/" + title. */
juce::String getVolumeFolder (const ScriptEnv& env, const juce::String& title);

/** One line that removes every bundle, with administrator rights unless asked otherwise. */
InstallerScript buildBundleRemovalScript (const juce::Array<juce::File>& bundles,
                                          bool withAdministratorPrivileges = true);

/** True when bundle may be removed for the product title: it is exactly the bundle title + "." +
    the format's extension inside one of the formats' folders, or inside that folder's twin below
    the home folder (home + folder). Folders that are not absolute paths are never used. */
bool isRemovablePluginBundle (const juce::File& bundle, const juce::String& title,
                              const std::vector<InstallFormat>& configuredFormats, const juce::String& homeFolder);
