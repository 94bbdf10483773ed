/*
 * Checks the AppleScript text built for installing plug-ins on macOS: running a package with the
 * installer tool, mounting a disk image with hdiutil and copying bundles from it, unmounting, and
 * removing bundles with rm -rf. Each builder returns an InstallerScript whose text is compared
 * literally, and built() fails the test with the script's error when nothing was built. Further
 * tests check which bundles count as home-folder copies or as removable, how the mount point is
 * read from hdiutil's output, and that unfit titles, folders or paths, or missing tools, give no
 * script at all.
 */
#include "installations/InstallerScripts.h"

#include <gtest/gtest.h>

namespace
{
// The expected texts below rely on this environment's installer path /usr/sbin/installer, its
// hdiutil command and its volumes root /Volumes.
const auto mac = ScriptEnv::forMacOS ("/Users/ann");
const juce::String title ("Brinmoor Verb");

// Pairs a format with its system-wide folder; any key other than aax, au and vst falls through to
// the VST3 folder.
InstallFormat macFormat (const PluginFormat& format)
{
    const juce::String key (format.key);
    return { format,
             key == "aax"       ? "/Library/Application Support/Avid/Audio/Plug-Ins"
                 : key == "au"  ? "/Library/Audio/Plug-Ins/Components"
                 : key == "vst" ? "/Library/Audio/Plug-Ins/VST"
                                : "/Library/Audio/Plug-Ins/VST3" };
}

// allFormats is in the order aax, au, vst, vst3, and the built rm -rf and cp -R sequences keep
// that order.
const std::vector<InstallFormat> allFormats { macFormat (PluginFormatTable::aax), macFormat (PluginFormatTable::au),
                                              macFormat (PluginFormatTable::vst), macFormat (PluginFormatTable::vst3) };
const std::vector<InstallFormat> onlyVst3 { macFormat (PluginFormatTable::vst3) };

const juce::File package ("/private/tmp/temp_1f2e/Brinmoor Verb.pkg");
const juce::File image ("/Users/ann/Library/Application Support/Brinmoor Labs/QVX Stackard/cache/installers/"
                        "Brinmoor Verb/1.2.0/Brinmoor Verb.dmg");

// EXPECT_TRUE does not stop the test, so the caller's comparison still runs and shows the text,
// which is empty for a script that was not built.
juce::String built (const InstallerScript& script)
{
    EXPECT_TRUE (script.wasBuilt()) << script.error;
    return script.text;
}
} // namespace

// In the expected texts, \\\" in C++ is \" in the AppleScript source, a double quote inside the do
// shell script string, so the shell gets each path in double quotes.
TEST (InstallerScripts, PackageFromZipOnMacOS)
{
    // The package installer with administrator rights; the program's own update uses the same line.
    EXPECT_EQ (built (buildPackageInstallScript (mac, package)),
               "do shell script \"/usr/sbin/installer -pkg \\\"/private/tmp/temp_1f2e/Brinmoor "
               "Verb.pkg\\\" -target /\" with administrator privileges");

    // Once it succeeded, the home folder's copies go, without administrator rights.
    const auto copies = getHomeFolderCopies (mac, title, allFormats);
    // Each copy is the format's folder joined below the home folder, plus the title and the
    // format's extension; false leaves out "with administrator privileges", which the removal test
    // shows as the default, and every rm -rf ends with " ; ", the last one too.
    EXPECT_EQ (built (buildBundleRemovalScript (copies, false)),
               "do shell script \"rm -rf \\\"/Users/ann/Library/Application Support/Avid/Audio/Plug-Ins/"
               "Brinmoor Verb.aaxplugin\\\" ; rm -rf \\\"/Users/ann/Library/Audio/Plug-Ins/Components/"
               "Brinmoor Verb.component\\\" ; rm -rf \\\"/Users/ann/Library/Audio/Plug-Ins/VST/Brinmoor "
               "Verb.vst\\\" ; rm -rf \\\"/Users/ann/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst3\\\" ; \"");

    // With one format there is one copy.
    EXPECT_EQ (getHomeFolderCopies (mac, title, onlyVst3),
               juce::Array<juce::File> (juce::File ("/Users/ann/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst3")));
    EXPECT_TRUE (getHomeFolderCopies (mac, title, {}).isEmpty());
    // "../x" is not a single path component, so no copy is listed.
    EXPECT_TRUE (getHomeFolderCopies (mac, "../x", allFormats).isEmpty());
}

TEST (InstallerScripts, DiskImageOnMacOS)
{
    // Mounting runs without administrator privileges.
    EXPECT_EQ (built (buildDiskImageMountScript (mac, image)),
               "do shell script \"hdiutil mount \\\"/Users/ann/Library/Application Support/Brinmoor "
               "Labs/QVX Stackard/cache/installers/Brinmoor Verb/1.2.0/Brinmoor Verb.dmg\\\"\"");

    // Each step that fails ends the line: "|| exit 1" after the cd and after every copy; a format
    // whose bundle is not on the volume is skipped, as VST3 always was.
    const juce::String installStart (
        "do shell script \"cd \\\"/Volumes/Brinmoor Verb\\\" || exit 1 ; if [[ -f .scripts/install.sh ]] "
        "; then .scripts/install.sh ; else ");
    // The -e test makes a bundle missing from the volume a skip, not a failure; the two spaces
    // before fi are part of the built text.
    const juce::String vst3Copy ("if [[ -e \\\"Brinmoor Verb.vst3\\\" ]] ; then cp -R \\\"Brinmoor Verb.vst3\\\" "
                                 "\\\"/Library/Audio/Plug-Ins/VST3\\\" || exit 1 ;  fi ; ");
    // The install line ends in a newline and the unmount line follows in the same script, while
    // mounting is a script of its own.
    const juce::String installEnd ("fi\" with administrator privileges\n");
    const juce::String unmountLine ("do shell script \"hdiutil unmount \\\"/Volumes/Brinmoor Verb\\\"\"\n");

    // The volume's .scripts/install.sh, when it exists as a file, runs instead of all the copies;
    // the volume path is the volumes root followed by the title.
    EXPECT_EQ (built (buildDiskImageInstallScript (mac, title, allFormats)),
               installStart
                   + "if [[ -e \\\"Brinmoor Verb.aaxplugin\\\" ]] ; then cp -R \\\"Brinmoor Verb.aaxplugin\\\" "
                     "\\\"/Library/Application Support/Avid/Audio/Plug-Ins\\\" || exit 1 ;  fi ; "
                     "if [[ -e \\\"Brinmoor Verb.component\\\" ]] ; then cp -R \\\"Brinmoor Verb.component\\\" "
                     "\\\"/Library/Audio/Plug-Ins/Components\\\" || exit 1 ;  fi ; "
                     "if [[ -e \\\"Brinmoor Verb.vst\\\" ]] ; then cp -R \\\"Brinmoor Verb.vst\\\" "
                     "\\\"/Library/Audio/Plug-Ins/VST\\\" || exit 1 ;  fi ; "
                   + vst3Copy + installEnd + unmountLine);

    // With only VST3 the else branch holds just that one copy.
    EXPECT_EQ (built (buildDiskImageInstallScript (mac, title, onlyVst3)),
               installStart + vst3Copy + installEnd + unmountLine);

    // The mount point is taken as given, so a volume mounted under a free name ending in " 1" is
    // unmounted by that name.
    EXPECT_EQ (built (buildDiskImageUnmountScript (mac, "/Volumes/Brinmoor Verb 1")),
               "do shell script \"hdiutil unmount \\\"/Volumes/Brinmoor Verb 1\\\"\"");

    // No format: the script would end in "else fi" and fail after mounting; it is not built.
    const auto none = buildDiskImageInstallScript (mac, title, {});
    EXPECT_FALSE (none.wasBuilt());
    EXPECT_EQ (none.text, "");
    EXPECT_TRUE (none.error.contains ("no plug-in format is active"));
}

TEST (InstallerScripts, TheMountPointIsTheOneTheToolNames)
{
    struct Row
    {
        const char* output;
        const char* mountPoint;
    };

    // The result is a folder directly below the volumes root, read from the tool's output, or
    // empty; a leading "~" is kept as part of the name, and "..", deeper paths and paths elsewhere
    // give an empty result.
    const Row rows[] = {
        // hdiutil's own layout: a partition scheme line without a mount point, then the volume.
        { "/dev/disk4          \tGUID_partition_scheme          \t\n"
          "/dev/disk4s1        \tApple_HFS                      \t/Volumes/Brinmoor Verb\n",
          "/Volumes/Brinmoor Verb" },
        { "/dev/disk4s1\tApple_HFS\t/Volumes/Brinmoor Verb 1\n", "/Volumes/Brinmoor Verb 1" },
        { "/dev/disk4s1\tApple_HFS\t/Volumes/~Tilde Verb", "/Volumes/~Tilde Verb" },
        { "", "" },
        { "/dev/disk4s1\tApple_HFS\t/Users/ann\n", "" },   // not in the volumes root
        { "/dev/disk4s1\tApple_HFS\t/Volumes/a/b\n", "" }, // not directly in it
        { "/dev/disk4s1\tApple_HFS\t/Volumes/..\n", "" },
    };

    for (auto& row : rows)
        EXPECT_EQ (parseMountPoint (mac, row.output), row.mountPoint) << row.output;
}

TEST (InstallerScripts, RemovalOnMacOS)
{
    // Without the second argument the script asks for administrator privileges, and bundles from
    // the system folders and the home folder are removed by one script.
    EXPECT_EQ (built (buildBundleRemovalScript (
                   { juce::File ("/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst3"),
                     juce::File ("/Users/ann/Library/Audio/Plug-Ins/VST/Brinmoor Verb.vst") })),
               "do shell script \"rm -rf \\\"/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst3\\\" ; rm -rf "
               "\\\"/Users/ann/Library/Audio/Plug-Ins/VST/Brinmoor Verb.vst\\\" ; \" with administrator privileges");
}

TEST (InstallerScripts, ShellCharactersInTitlesAndFoldersStayLiteral)
{
    // The shell word "A\"; touch X; \".vst3", escaped again for the AppleScript string.
    EXPECT_TRUE (built (buildDiskImageInstallScript (mac, "A\"; touch X; \"", onlyVst3))
                     .contains ("cp -R \\\"A\\\\\\\"; touch X; \\\\\\\".vst3\\\" "));

    const std::vector<InstallFormat> oddFolder { { PluginFormatTable::vst3, "/Plug-Ins/$(id)/`id`/\\" } };
    EXPECT_TRUE (
        built (buildBundleRemovalScript (getHomeFolderCopies (mac, "$(id)", oddFolder), false))
            .contains ("rm -rf \\\"/Users/ann/Plug-Ins/\\\\$(id)/\\\\`id\\\\`/\\\\\\\\/\\\\$(id).vst3\\\" ; "));
}

TEST (InstallerScripts, UnsafeValuesBuildNoScript)
{
    // Empty, "-rf", "..", a name with "/" and a name with a tab each give no home-folder copy and
    // no install script.
    for (auto& badTitle : { juce::String(), juce::String ("-rf"), juce::String (".."), juce::String ("a/b"),
                            juce::String ("tab\there") })
    {
        EXPECT_TRUE (getHomeFolderCopies (mac, badTitle, allFormats).isEmpty()) << badTitle;
        EXPECT_FALSE (buildDiskImageInstallScript (mac, badTitle, allFormats).wasBuilt()) << badTitle;
    }

    // A line break in a format's folder, or a line break or carriage return in a file path, stops
    // the build of every script that would contain it.
    const std::vector<InstallFormat> folderWithLineBreak { { PluginFormatTable::vst, "/Library/VST\n; reboot" } };
    EXPECT_FALSE (buildBundleRemovalScript (getHomeFolderCopies (mac, title, folderWithLineBreak), false).wasBuilt());
    EXPECT_FALSE (buildDiskImageInstallScript (mac, title, folderWithLineBreak).wasBuilt());
    EXPECT_FALSE (buildBundleRemovalScript ({ juce::File ("/Library/VST/a\nb.vst") }).wasBuilt());
    EXPECT_FALSE (buildPackageInstallScript (mac, juce::File ("/tmp/a\rb/QVX Stackard.pkg")).wasBuilt());
    EXPECT_FALSE (buildDiskImageMountScript (mac, juce::File ("/tmp/a\rb/Brinmoor Verb.dmg")).wasBuilt());

    // A machine without the installer tools builds nothing that would run an empty command.
    const ScriptEnv withoutTools { {}, {}, "/Volumes", "/Users/ann" };
    EXPECT_FALSE (buildPackageInstallScript (withoutTools, package).wasBuilt());
    EXPECT_FALSE (buildDiskImageMountScript (withoutTools, image).wasBuilt());
    EXPECT_FALSE (buildDiskImageInstallScript (withoutTools, title, allFormats).wasBuilt());
    EXPECT_FALSE (buildDiskImageUnmountScript (withoutTools, "/Volumes/Brinmoor Verb").wasBuilt());
}

TEST (InstallerScripts, OnlyTheProductsBundlesInPluginFoldersMayBeRemoved)
{
    const juce::String home ("/Users/ann");

    struct Row
    {
        const char* path;
        bool removable;
    };

    // A path is removable only when it lies directly in one format's folder, system-wide or below
    // the home argument, and is named as the title plus that format's extension; each false row
    // changes one of these.
    const Row rows[] = {
        { "/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst3", true },
        { "/Library/Application Support/Avid/Audio/Plug-Ins/Brinmoor Verb.aaxplugin", true },
        { "/Users/ann/Library/Audio/Plug-Ins/Components/Brinmoor Verb.component", true },
        { "/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst", false },            // another format's extension
        { "/Library/Audio/Plug-Ins/VST3/Other Verb.vst3", false },              // another product
        { "/Library/Audio/Plug-Ins/VST3/sub/Brinmoor Verb.vst3", false },       // not directly in the folder
        { "/Library/Audio/Plug-Ins/VST3/../Brinmoor Verb.vst3", false },        // resolves outside
        { "/Library/Audio/Plug-Ins/VST3", false },                              // the folder itself
        { "/Library/Audio/Plug-Ins/VST3x/Brinmoor Verb.vst3", false },          // a look-alike folder
        { "/Users/bob/Library/Audio/Plug-Ins/VST3/Brinmoor Verb.vst3", false }, // someone else's home
        { "/Brinmoor Verb.vst3", false },
    };

    for (auto& row : rows)
        EXPECT_EQ (isRemovablePluginBundle (juce::File (row.path), title, allFormats, home), row.removable) << row.path;

    // A title that starts with "~" is a plain name, not somebody's home folder.
    EXPECT_TRUE (isRemovablePluginBundle (juce::File ("/Library/Audio/Plug-Ins/VST3/~Tilde Verb.vst3"), "~Tilde Verb",
                                          allFormats, home));
    // The home-folder copy of the "~" title matches too: the home part comes from the home
    // argument, and the leading "~" is not expanded.
    EXPECT_TRUE (isRemovablePluginBundle (juce::File ("/Users/ann/Library/Audio/Plug-Ins/VST/~Tilde Verb.vst"),
                                          "~Tilde Verb", allFormats, home));

    // A title that is no single path component never matches, and neither do relative folders.
    EXPECT_FALSE (
        isRemovablePluginBundle (juce::File ("/Library/Audio/Plug-Ins/VST3/...vst3"), "..", allFormats, home));
    // A folder without a leading "/" is relative, and is not joined to the home folder either:
    // home/Plug-Ins/title.vst3 is refused.
    const std::vector<InstallFormat> relative { { PluginFormatTable::vst3, "Plug-Ins" } };
    EXPECT_FALSE (
        isRemovablePluginBundle (juce::File ("/Users/ann/Plug-Ins/Brinmoor Verb.vst3"), title, relative, home));
}
