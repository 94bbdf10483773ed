#include "platform/ShellCommand.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

namespace
{
class StandInTools : public ::testing::Test
{
protected:
    static ShellCommand::Outcome run (const juce::String& tool, const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::File (QVX_STANDINS_DIR).getChildFile (tool).getFullPathName() };
        command.addArray (arguments);
        return ShellCommand::run (command);
    }

    ShellCommand::Outcome hdiutil (const juce::String& verb, const juce::File& file) const
    {
        return run ("qvx-hdiutil", { "--volumes-root", volumes.getFullPathName(), verb, file.getFullPathName() });
    }

    ShellCommand::Outcome installer (const juce::File& package, const juce::String& target = "/") const
    {
        return run ("qvx-installer",
                    { "--install-root", root.getFullPathName(), "-pkg", package.getFullPathName(), "-target", target });
    }

    qvxtest::ScratchFolder scratch;
    juce::File volumes = scratch.getFolder().getChildFile ("Volumes"), root = scratch.getFolder().getChildFile ("root");
};
} // namespace

TEST_F (StandInTools, DiskImagesMountUnderFreeNamesAndUnmountOnlyTheirOwn)
{
    const auto source = scratch / "image";
    qvxtest::writeTextFile (source.getChildFile ("Echo Tape/.scripts/install.sh"), "#!/bin/bash\nexit 0\n");
    qvxtest::makeBundle (source.getChildFile ("Echo Tape/Echo Tape.vst3"), "2.1.0");
    const auto image = scratch / "Echo Tape.dmg";
    qvxtest::writeZip (image, source);

    // Taken names get " 1", " 2" as on macOS; each mount prints its mount point last.
    for (auto& name : { "Echo Tape", "Echo Tape 1", "Echo Tape 2" })
    {
        const auto mounted = hdiutil ("attach", image);
        EXPECT_EQ (mounted.exitStatus, 0) << mounted.errorOutput;
        EXPECT_TRUE (mounted.output.trim().endsWith ("\t" + volumes.getChildFile (name).getFullPathName()));
        EXPECT_TRUE (volumes.getChildFile (name).getChildFile ("Echo Tape.vst3/Contents/Info.plist").existsAsFile());
    }

    EXPECT_TRUE (qvxtest::isExecutable (volumes.getChildFile ("Echo Tape/.scripts/install.sh")));

    const auto unmounted = hdiutil ("detach", volumes.getChildFile ("Echo Tape 1"));
    EXPECT_EQ (unmounted.exitStatus, 0) << unmounted.errorOutput;
    EXPECT_FALSE (volumes.getChildFile ("Echo Tape 1").exists());
    EXPECT_TRUE (volumes.getChildFile ("Echo Tape").isDirectory());

    // Only folders this tool mounted, directly in its volumes root, can be unmounted.
    const auto foreign = volumes.getChildFile ("Someone Else");
    foreign.createDirectory();
    const auto notOurs = root.getChildFile ("Echo Tape");
    notOurs.createDirectory();

    for (auto& folder : { foreign, notOurs, volumes.getChildFile ("Echo Tape 1") })
    {
        const auto refused = hdiutil ("unmount", folder);
        EXPECT_EQ (refused.exitStatus, 1) << folder.getFullPathName();
        EXPECT_EQ (refused.errorOutput, "hdiutil: unmount failed - No such file or directory\n");
    }

    EXPECT_TRUE (foreign.isDirectory());
    EXPECT_TRUE (notOurs.isDirectory());
}

TEST_F (StandInTools, DiskImageErrors)
{
    const auto twoFolders = scratch / "two";
    qvxtest::writeTextFile (twoFolders.getChildFile ("A/file"), "a");
    qvxtest::writeTextFile (twoFolders.getChildFile ("B/file"), "b");
    const auto badImage = scratch / "two.dmg";
    qvxtest::writeZip (badImage, twoFolders);

    const auto notRecognized = hdiutil ("mount", badImage);
    EXPECT_EQ (notRecognized.exitStatus, 1);
    EXPECT_TRUE (notRecognized.errorOutput.startsWith ("hdiutil: attach failed - image not recognized"));

    const auto missing = hdiutil ("mount", scratch / "missing.dmg");
    EXPECT_EQ (missing.exitStatus, 1);
    EXPECT_EQ (missing.errorOutput, "hdiutil: attach failed - No such file or directory\n");

    // Nothing of the failed attempts is left in the volumes root but the tool's own records.
    for (auto& item : volumes.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        EXPECT_EQ (item.getFileName(), ".qvx-mounts");

    EXPECT_EQ (run ("qvx-hdiutil", { "eject" }).exitStatus, 2);
}

TEST_F (StandInTools, PackagesInstallTheirPayloadBelowTheInstallRoot)
{
    const auto source = scratch / "package";
    qvxtest::makeBundle (source.getChildFile ("Payload/Library/Audio/Plug-Ins/VST3/Echo Tape.vst3"), "2.1.0");
    qvxtest::writeTextFile (source.getChildFile ("Payload/usr/local/bin/echo-tape-helper"), "#!/bin/bash\necho help\n");
    const auto package = scratch / "Echo Tape.pkg";
    qvxtest::writeZip (package, source);

    // What is there already stays, unless the package replaces it.
    qvxtest::makeBundle (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Echo Tape.vst3"), "1.0.0");
    qvxtest::writeTextFile (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Other.vst3/keep"), "keep");

    const auto installed = installer (package);
    EXPECT_EQ (installed.exitStatus, 0) << installed.errorOutput;
    EXPECT_TRUE (installed.output.contains ("installer: The install was successful."));
    EXPECT_TRUE (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Echo Tape.vst3/Contents/Info.plist")
                     .loadFileAsString()
                     .contains ("<string>2.1.0</string>"));
    EXPECT_TRUE (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Other.vst3/keep").existsAsFile());
    EXPECT_TRUE (qvxtest::isExecutable (root.getChildFile ("usr/local/bin/echo-tape-helper")));
}

TEST_F (StandInTools, PackageErrors)
{
    root.createDirectory();
    const auto noPayload = scratch / "noPayload";
    qvxtest::writeTextFile (noPayload.getChildFile ("Scripts/postinstall"), "x");
    const auto noPayloadPackage = scratch / "noPayload.pkg";
    qvxtest::writeZip (noPayloadPackage, noPayload);

    const auto withLink = scratch / "withLink";
    qvxtest::writeTextFile (withLink.getChildFile ("Payload/etc/real"), "real");
    withLink.getChildFile ("Payload/etc/real").createSymbolicLink (withLink.getChildFile ("Payload/etc/link"), true);
    const auto withLinkPackage = scratch / "withLink.pkg";
    qvxtest::writeZip (withLinkPackage, withLink);

    struct Row
    {
        ShellCommand::Outcome outcome;
        int status;
        juce::String error;
    };

    const Row rows[] = {
        { installer (scratch / "missing.pkg"), 1, "installer: Error - the package path specified was invalid" },
        { installer (noPayloadPackage), 1, "installer: Error - the package has no payload." },
        { installer (withLinkPackage), 1,
          "installer: Error - the package is damaged: The archive holds a symbolic link" },
        { installer (noPayloadPackage, "/Volumes/Other"), 1, "installer: Error - the target volume is invalid" },
        { run ("qvx-installer", { "-pkg", noPayloadPackage.getFullPathName() }), 2, "usage: qvx-installer" },
    };

    for (auto& row : rows)
    {
        EXPECT_EQ (row.outcome.exitStatus, row.status) << row.error;
        EXPECT_TRUE (row.outcome.errorOutput.startsWith (row.error)) << row.outcome.errorOutput;
    }

    EXPECT_FALSE (root.getChildFile ("etc").exists());
}
