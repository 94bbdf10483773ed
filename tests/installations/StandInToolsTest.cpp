/*
 * Runs the qvx-hdiutil and qvx-installer tools from QVX_STANDINS_DIR as child processes and checks
 * their exit status, output, error text and what they leave on disk. hdiutil mounts a zip used as
 * a disk image into a folder below its --volumes-root and unmounts only folders it mounted itself;
 * installer unpacks a zip package's Payload folder below its --install-root. The StandInTools
 * fixture keeps a scratch folder holding volumes and root, builds archives from files written
 * there, and lists the root to compare its state before and after each run. Cases cover free mount
 * names, usage and input errors, full or read-only disks and file-size limits that must leave the
 * root as it was, files that would replace folders, damaged archives, and entry names that would
 * lead outside the tool's folder.
 */
#include "HostileZips.h"
#include "platform/ShellCommand.h"
#include "support/DamagedZips.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

namespace
{
class StandInTools : public ::testing::Test
{
protected:
    static ShellCommand::Outcome run (const juce::String& tool, const juce::StringArray& arguments)
    {
        // The command is an array: the tool's full path first, then each argument as its own
        // element.
        juce::StringArray command { juce::File (QVX_STANDINS_DIR).getChildFile (tool).getFullPathName() };
        command.addArray (arguments);
        return ShellCommand::run (command);
    }

    ShellCommand::Outcome hdiutil (const juce::String& verb, const juce::File& file) const
    {
        // Every call passes this test's volumes folder as --volumes-root, ahead of the verb and
        // the file.
        return run ("qvx-hdiutil", { "--volumes-root", volumes.getFullPathName(), verb, file.getFullPathName() });
    }

    ShellCommand::Outcome installer (const juce::File& package, const juce::String& target = "/") const
    {
        // The target defaults to "/"; PackageErrors shows any other target is refused.
        return run ("qvx-installer",
                    { "--install-root", root.getFullPathName(), "-pkg", package.getFullPathName(), "-target", target });
    }

    /** A stand-in package of name whose payload holds text files at the given paths (below
        "Payload/"), each as big as asked: random bytes, which no compression shrinks. */
    juce::File package (const juce::String& name, const std::vector<std::pair<juce::String, int>>& files) const
    {
        const auto source = scratch / ("source " + name);
        // A new Random with seed 42 per call gives the same bytes each time a package is made.
        juce::Random random (42);

        for (auto& [path, size] : files)
        {
            juce::MemoryBlock bytes ((size_t) size);
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
            // Files go below "Payload/" because the installer unpacks that folder; a package
            // without one fails with "the package has no payload."
            const auto file = source.getChildFile ("Payload/" + path);
            file.getParentDirectory().createDirectory();
            file.replaceWithData (bytes.getData(), bytes.getSize());
        }

        const auto zip = scratch / (name + ".pkg");
        qvxtest::writeZip (zip, source);
        return zip;
    }

    /** Every file and folder below the install root, by path, one a line. */
    juce::String listRoot() const
    {
        juce::StringArray paths;

        for (auto& item : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            paths.add (item.getRelativePathFrom (root) + (item.isDirectory() ? "/" : ""));

        // sort (false) is case-sensitive, and folders end in "/", so two listings are equal only
        // when the same paths exist with the same kind; a folder that became a file shows up.
        paths.sort (false);
        return paths.joinIntoString ("\n");
    }

    qvxtest::ScratchFolder scratch;
    // Neither folder exists at first: tests create root when they need it, and the mount tests
    // leave volumes to hdiutil.
    juce::File volumes = scratch.getFolder().getChildFile ("Volumes"), root = scratch.getFolder().getChildFile ("root");
};
} // namespace

TEST_F (StandInTools, DiskImagesMountUnderFreeNamesAndUnmountOnlyTheirOwn)
{
    const auto source = scratch / "image";
    // The image holds a single top folder, whose name becomes the base of the mount folder's name;
    // DiskImageErrors shows two top folders are refused.
    qvxtest::writeTextFile (source.getChildFile ("Echo Tape/.scripts/install.sh"), "#!/bin/bash\nexit 0\n");
    qvxtest::makeBundle (source.getChildFile ("Echo Tape/Echo Tape.vst3"), "2.1.0");
    const auto image = scratch / "Echo Tape.dmg";
    qvxtest::writeZip (image, source);

    // Taken names get " 1", " 2" as on macOS; each mount prints its mount point last.
    for (auto& name : { "Echo Tape", "Echo Tape 1", "Echo Tape 2" })
    {
        // The same image is attached three times without a detach, so each attach must take the
        // next free name.
        const auto mounted = hdiutil ("attach", image);
        EXPECT_EQ (mounted.exitStatus, 0) << mounted.errorOutput;
        // The last line of the output ends in a tab and the mount point, the layout
        // parseMountPoint reads.
        EXPECT_TRUE (mounted.output.trim().endsWith ("\t" + volumes.getChildFile (name).getFullPathName()));
        EXPECT_TRUE (volumes.getChildFile (name).getChildFile ("Echo Tape.vst3/Contents/Info.plist").existsAsFile());
    }

    // The volume's .scripts/install.sh must be executable so the install script's first branch can
    // run it.
    EXPECT_TRUE (qvxtest::isExecutable (volumes.getChildFile ("Echo Tape/.scripts/install.sh")));

    // Detaching the middle mount leaves the others mounted.
    const auto unmounted = hdiutil ("detach", volumes.getChildFile ("Echo Tape 1"));
    EXPECT_EQ (unmounted.exitStatus, 0) << unmounted.errorOutput;
    EXPECT_FALSE (volumes.getChildFile ("Echo Tape 1").exists());
    EXPECT_TRUE (volumes.getChildFile ("Echo Tape").isDirectory());

    // Only folders this tool mounted, directly in its volumes root, can be unmounted.
    const auto foreign = volumes.getChildFile ("Someone Else");
    foreign.createDirectory();
    const auto notOurs = root.getChildFile ("Echo Tape");
    notOurs.createDirectory();

    // The list holds a folder in the volumes root the tool did not mount, a folder with a mounted
    // name outside that root, and the folder detached above, so a second unmount of it is refused
    // too.
    for (auto& folder : { foreign, notOurs, volumes.getChildFile ("Echo Tape 1") })
    {
        const auto refused = hdiutil ("unmount", folder);
        EXPECT_EQ (refused.exitStatus, 1) << folder.getFullPathName();
        // Every refusal gives this same message, whatever the reason.
        EXPECT_EQ (refused.errorOutput, "hdiutil: unmount failed - No such file or directory\n");
    }

    EXPECT_TRUE (foreign.isDirectory());
    EXPECT_TRUE (notOurs.isDirectory());
}

TEST_F (StandInTools, DiskImageErrors)
{
    // Two top folders make an image the tool does not recognize.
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

    // An unknown verb with no file is a usage error with status 2, set apart from status 1 for a
    // failed mount.
    EXPECT_EQ (run ("qvx-hdiutil", { "eject" }).exitStatus, 2);
}

TEST_F (StandInTools, PackagesInstallTheirPayloadBelowTheInstallRoot)
{
    const auto source = scratch / "package";
    // Payload paths mirror the target from its root, so Payload/Library/... lands at
    // root/Library/....
    qvxtest::makeBundle (source.getChildFile ("Payload/Library/Audio/Plug-Ins/VST3/Echo Tape.vst3"), "2.1.0");
    qvxtest::writeTextFile (source.getChildFile ("Payload/usr/local/bin/echo-tape-helper"), "#!/bin/bash\necho help\n");
    const auto package = scratch / "Echo Tape.pkg";
    qvxtest::writeZip (package, source);

    // What is there already stays, unless the package replaces it.
    qvxtest::makeBundle (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Echo Tape.vst3"), "1.0.0");
    // A bundle the package does not mention, which must survive the install.
    qvxtest::writeTextFile (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Other.vst3/keep"), "keep");

    const auto installed = installer (package);
    EXPECT_EQ (installed.exitStatus, 0) << installed.errorOutput;
    EXPECT_TRUE (installed.output.contains ("installer: The install was successful."));
    EXPECT_TRUE (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Echo Tape.vst3/Contents/Info.plist")
                     .loadFileAsString()
                     .contains ("<string>2.1.0</string>"));
    EXPECT_TRUE (root.getChildFile ("Library/Audio/Plug-Ins/VST3/Other.vst3/keep").existsAsFile());
    // The payload's helper under usr/local/bin ends up executable below the root.
    EXPECT_TRUE (qvxtest::isExecutable (root.getChildFile ("usr/local/bin/echo-tape-helper")));
}

TEST_F (StandInTools, PackageErrors)
{
    // The root exists before the failing runs, so the last check can look inside it.
    root.createDirectory();
    const auto noPayload = scratch / "noPayload";
    qvxtest::writeTextFile (noPayload.getChildFile ("Scripts/postinstall"), "x");
    const auto noPayloadPackage = scratch / "noPayload.pkg";
    qvxtest::writeZip (noPayloadPackage, noPayload);

    const auto withLink = scratch / "withLink";
    qvxtest::writeTextFile (withLink.getChildFile ("Payload/etc/real"), "real");
    // The symbolic link makes the archive hold a link entry, which the installer refuses; the
    // check on etc at the end shows nothing of that package was unpacked.
    withLink.getChildFile ("Payload/etc/real").createSymbolicLink (withLink.getChildFile ("Payload/etc/link"), true);
    const auto withLinkPackage = scratch / "withLink.pkg";
    qvxtest::writeZip (withLinkPackage, withLink);

    struct Row
    {
        ShellCommand::Outcome outcome;
        int status;
        juce::String error;
    };

    // Each outcome runs while the table is built; errors are matched by their start, and a call
    // without --install-root and -target is a usage error with status 2.
    const Row rows[] = {
        { installer (scratch / "missing.pkg"), 1, "Error - the package path specified was invalid" },
        { installer (noPayloadPackage), 1, "Error - the package has no payload." },
        { installer (withLinkPackage), 1,
          "Error - the package could not be unpacked: The archive holds a symbolic link" },
        { installer (noPayloadPackage, "/Volumes/Other"), 1, "Error - the target volume is invalid" },
        { run ("qvx-installer", { "-pkg", noPayloadPackage.getFullPathName() }), 2, "usage: qvx-installer" },
    };

    for (auto& row : rows)
    {
        EXPECT_EQ (row.outcome.exitStatus, row.status) << row.error;
        EXPECT_TRUE (row.outcome.errorOutput.startsWith (row.error)) << row.outcome.errorOutput;
    }

    EXPECT_FALSE (root.getChildFile ("etc").exists());
}

TEST_F (StandInTools, APackageInstallsWholeOrNotAtAll)
{
    const juce::String plugIns ("Library/Audio/Plug-Ins/");
    // The payload holds a 100-byte AU Info.plist, a 300 KB VST binary and a 1 MB VST3 binary,
    // written in that order of formats.
    const auto pkg = package ("Echo Tape",
                              { { plugIns + "Components/Echo Tape.component/Contents/Info.plist", 100 },
                                { plugIns + "VST/Echo Tape.vst/Contents/MacOS/Echo Tape", 300 * 1024 },
                                { plugIns + "VST3/Echo Tape.vst3/Contents/MacOS/Echo Tape", 1024 * 1024 } });

    const auto makeRoot = [&] {
        for (auto& folder : { "Components", "VST", "VST3" })
            root.getChildFile (plugIns + folder).createDirectory();

        // Another vendor's plug-in, and the product's previous AU version, which a failure must keep.
        qvxtest::writeTextFile (root.getChildFile (plugIns + "VST/Other.vst/Contents/Info.plist"), "other");
        qvxtest::writeTextFile (root.getChildFile (plugIns + "Components/Echo Tape.component/Contents/Info.plist"),
                                "1.0.0");
    };

    struct Row
    {
        const char* what;
        // makeDisk returns a ScratchMount over part of the root; when it cannot be mounted the row
        // is reported as skipped and the loop goes on.
        std::function<std::unique_ptr<qvxtest::ScratchMount>()> makeDisk;
        juce::String error; // the start of the one line on standard error
    };

    // The first and last rows differ in which folder lies on the small disk: the whole root, where
    // unpacking fails before any copy, or only the VST3 folder, where the copy fails after the AU
    // bundle was already placed and must be taken back.
    const Row rows[] = {
        // The payload does not fit on the install root's disk.
        { "a full disk", [&] { return qvxtest::ScratchMount::smallDisk (root, 1024); },
          "Error - the package could not be unpacked: Not enough free space to unpack the archive in " },
        { "a read-only folder", [&] { return qvxtest::ScratchMount::readOnly (root.getChildFile (plugIns + "VST3")); },
          "Error - cannot write into " + root.getChildFile (plugIns + "VST3").getFullPathName()
              + ": Read-only file system; nothing was installed." },
        // A plug-in folder on a disk of its own that is too small: the AU bundle was in place
        // already when the VST3 copy ran out of space, and must be taken back.
        { "a full disk of one folder",
          [&] { return qvxtest::ScratchMount::smallDisk (root.getChildFile (plugIns + "VST3"), 512); },
          "Error - the install failed: cannot write "
              + root.getChildFile (plugIns + "VST3/Echo Tape.vst3/Contents/MacOS/Echo Tape").getFullPathName()
              + ": No space left on device; nothing was installed." },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        root.deleteRecursively();
        root.createDirectory();
        // The disk is mounted before makeRoot, so the folders and files makeRoot writes lie on it.
        const auto disk = row.makeDisk();

        if (! disk->isMounted())
        {
            std::cout << "[  SKIPPED ] " << row.what << ": " << disk->whyNot() << std::endl;
            continue;
        }

        makeRoot();
        const auto before = listRoot();
        const auto outcome = installer (pkg);

        EXPECT_EQ (outcome.exitStatus, 1);
        EXPECT_TRUE (outcome.errorOutput.startsWith (row.error)) << outcome.errorOutput;
        // The error must be a single line: trim drops the final newline so that fromLines counts
        // exactly one.
        EXPECT_EQ (juce::StringArray::fromLines (outcome.errorOutput.trim()).size(), 1) << outcome.errorOutput;
        EXPECT_FALSE (outcome.output.contains ("successful"));
        // The root must be as it was, and the product's earlier AU Info.plist must still hold
        // "1.0.0".
        EXPECT_EQ (listRoot(), before);
        EXPECT_EQ (root.getChildFile (plugIns + "Components/Echo Tape.component/Contents/Info.plist")
                       .loadFileAsString(),
                   "1.0.0");
    }

    // A plug-in folder on a disk of its own with room enough: the files are copied there whole.
    root.deleteRecursively();
    root.createDirectory();
    // The same folder on a larger disk; GTEST_SKIP ends the test when the mount cannot be made.
    const auto ownDisk = qvxtest::ScratchMount::smallDisk (root.getChildFile (plugIns + "VST3"), 4096);

    if (! ownDisk->isMounted())
        GTEST_SKIP() << ownDisk->whyNot();

    makeRoot();
    const auto installed = installer (pkg);
    EXPECT_EQ (installed.exitStatus, 0) << installed.errorOutput;
    // Both binaries arrive at their full sizes, the VST3 one on its own disk.
    EXPECT_EQ (root.getChildFile (plugIns + "VST3/Echo Tape.vst3/Contents/MacOS/Echo Tape").getSize(), 1024 * 1024);
    EXPECT_EQ (root.getChildFile (plugIns + "Components/Echo Tape.component/Contents/Info.plist").getSize(), 100);
    EXPECT_TRUE (root.getChildFile (plugIns + "VST/Other.vst/Contents/Info.plist").existsAsFile());

    // Nothing of the installer's own is left beside the plug-ins.
    EXPECT_FALSE (listRoot().contains (".qvx-")) << listRoot();
}

TEST_F (StandInTools, AWriteThatFailsFailsThePackage)
{
    // Each file may grow to 64 KB only (as a quota would stop it); the signal is ignored, so the
    // write fails instead of ending the tool. Needs no rights of its own.
    const auto pkg =
        package ("Echo Tape",
                 { { "Library/Audio/Plug-Ins/VST3/Echo Tape.vst3/Contents/Info.plist", 100 },
                   { "Library/Audio/Plug-Ins/VST3/Echo Tape.vst3/Contents/MacOS/Echo Tape", 200 * 1024 } });
    root.createDirectory();
    const auto tool = juce::File (QVX_STANDINS_DIR).getChildFile ("qvx-installer").getFullPathName();
    // bash ignores SIGXFSZ with trap '' and sets ulimit -f, then exec replaces bash with the tool,
    // passed as $0 with the rest as "$@", so the limit and the ignored signal hold for the tool
    // itself.
    const auto outcome =
        ShellCommand::run ({ "/bin/bash", "-c", "trap '' XFSZ ; ulimit -f 64 ; exec \"$0\" \"$@\"", tool,
                             "--install-root", root.getFullPathName(), "-pkg", pkg.getFullPathName(), "-target", "/" });

    EXPECT_EQ (outcome.exitStatus, 1);
    EXPECT_TRUE (outcome.errorOutput.startsWith ("Error - the package could not be unpacked: Cannot write "))
        << outcome.errorOutput;
    EXPECT_TRUE (outcome.errorOutput.contains ("File too large")) << outcome.errorOutput;
    // The 100-byte Info.plist alone would fit, yet the root stays empty, so nothing of the failed
    // unpack is kept.
    EXPECT_EQ (listRoot(), "");
}

TEST_F (StandInTools, AFileNeverReplacesAFolder)
{
    const juce::String plugIns ("Library/Audio/Plug-Ins/");

    struct Row
    {
        const char* what;
        juce::String file; // the file in the payload where the root has a folder
    };

    // Each payload puts a file where the root has a folder: a plug-in folder, a folder inside
    // another bundle, or a symbolic link to a folder, which counts as a folder too.
    const Row rows[] = {
        { "a plug-in folder", plugIns + "VST" },
        { "a folder inside a bundle", plugIns + "VST/Other.vst/Contents" },
        { "a link to a folder", plugIns + "Linked" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        root.deleteRecursively();
        qvxtest::writeTextFile (root.getChildFile (plugIns + "VST/Other.vst/Contents/Info.plist"), "other");
        // Each row rebuilds the root with one bundle in VST and a link named Linked that points to
        // the VST folder.
        root.getChildFile (plugIns + "VST").createSymbolicLink (root.getChildFile (plugIns + "Linked"), true);
        const auto before = listRoot();

        // The bundle that comes first in the payload must not be placed either.
        const auto outcome = installer (
            package (row.what, { { plugIns + "Components/Echo Tape.component/Info.plist", 10 }, { row.file, 10 } }));

        EXPECT_EQ (outcome.exitStatus, 1);
        // The message is compared whole, with its final newline, and names the full path of the
        // folder that would be replaced.
        EXPECT_EQ (outcome.errorOutput,
                   "Error - the package would replace the folder " + root.getChildFile (row.file).getFullPathName()
                       + " with a file; nothing was installed.\n");
        EXPECT_EQ (listRoot(), before);
        EXPECT_EQ (root.getChildFile (plugIns + "VST/Other.vst/Contents/Info.plist").loadFileAsString(), "other");
    }
}

TEST_F (StandInTools, DamagedArchivesInstallAndMountNothing)
{
    // A package and a disk image of the same bundle, its binary stored: damage keeps every size.
    juce::MemoryBlock random (65536);
    juce::Random (9).fillBitsRandomly (random.getData(), random.getSize());
    // 64 KB of random bytes from seed 9 serve as the bundle's binary.
    const std::string binary (static_cast<const char*> (random.getData()), random.getSize());
    const juce::String bundle ("Echo Tape.vst3/Contents/");
    // The same two entries go below a package prefix or below an image's top folder, so one set of
    // damage cases serves both tools.
    const auto good = [&] (const juce::String& prefix) {
        return qvxtest::makeZipBytes (
            { { prefix + bundle + "Info.plist", "<plist/>", 6 }, { prefix + bundle + "MacOS/Echo Tape", binary, 0 } });
    };
    const auto packageBytes = good ("Payload/Library/Audio/Plug-Ins/VST3/");
    const auto imageBytes = good ("Echo Tape/");

    const auto pkg = scratch / "Echo Tape.pkg", image = scratch / "Echo Tape.dmg";
    root.createDirectory();
    qvxtest::saveBytes (pkg, packageBytes);
    qvxtest::saveBytes (image, imageBytes);
    // The undamaged archives install and mount, so each failure below comes from the damage alone.
    ASSERT_EQ (installer (pkg).exitStatus, 0);
    ASSERT_EQ (hdiutil ("mount", image).exitStatus, 0);

    for (auto [tool, bytes] : { std::pair ("qvx-installer", packageBytes), std::pair ("qvx-hdiutil", imageBytes) })
    {
        // Each case carries its damaged bytes, a description in what, and the error text expected.
        for (auto& c : qvxtest::makeDamagedZips (bytes, "MacOS/Echo Tape"))
        {
            SCOPED_TRACE (juce::String (tool) + ": " + c.what);
            const auto isInstaller = juce::String (tool) == "qvx-installer";
            root.deleteRecursively();
            root.createDirectory();
            // Deleting the volumes folder also drops earlier mounts and the tool's records of
            // them.
            volumes.deleteRecursively();
            qvxtest::saveBytes (isInstaller ? pkg : image, c.bytes);
            const auto outcome = isInstaller ? installer (pkg) : hdiutil ("mount", image);

            EXPECT_EQ (outcome.exitStatus, 1);
            EXPECT_TRUE (outcome.errorOutput.contains (c.error)) << outcome.errorOutput;
            EXPECT_EQ (listRoot(), "");

            // After a refused mount only the tool's mount records may be in the volumes root.
            for (auto& item : volumes.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
                EXPECT_TRUE (item.getFullPathName().contains (".qvx-mounts")) << item.getFullPathName();
        }
    }
}

TEST_F (StandInTools, HostileEntryNamesInstallAndMountNothingAndTouchNothing)
{
    root.createDirectory();
    volumes.createDirectory();
    // Writes keep.txt into both root and volumes, so the checks can show that both files stay and
    // nothing is added.
    const auto keep = [this] {
        for (auto& folder : { root, volumes })
            qvxtest::writeTextFile (folder.getChildFile ("keep.txt"), "keep");
    };

    // Each tool unpacks in a temporary folder of its root: one ".." for each of its folders and one
    // more eats its whole path.
    const auto climbFrom = [] (const juce::File& folder) {
        std::string climb;

        // For a folder /a/b the slashes count 2, so i runs from 3 down to 0 and adds four "../";
        // the name then ends in "~" and 400 letters "r".
        for (int i = folder.getFullPathName().retainCharacters ("/").length() + 1; i >= 0; --i)
            climb += "../";

        return climb + "~" + std::string (400, 'r');
    };

    const auto pkg = scratch / "Echo Tape.pkg", image = scratch / "Echo Tape.dmg";
    // An empty slot in names is replaced by the climb for the tool's own folder.
    const std::string names[] = { "..", ".", "", "a\\...\\.\\b" };

    for (auto isInstaller : { true, false })
    {
        for (auto name : names)
        {
            if (name.empty())
                name = climbFrom (isInstaller ? root : volumes);

            SCOPED_TRACE ((isInstaller ? "qvx-installer: " : "qvx-hdiutil: ") + name);
            keep();
            // Each archive holds a normal Info.plist entry before the odd name, so the listing
            // checks show that even the first entry was not kept.
            qvxtest::saveBytes (isInstaller ? pkg : image,
                                qvxfixture::HostileStore::writeZipOfRawNames (
                                    { { isInstaller ? "Payload/Echo Tape.vst3/Contents/Info.plist"
                                                    : "Echo Tape/Echo Tape.vst3/Contents/Info.plist",
                                        "<plist/>" },
                                      { name, {}, false, name.back() == 'b' ? 1 : -1 } }));
            const auto outcome = isInstaller ? installer (pkg) : hdiutil ("attach", image);

            EXPECT_EQ (outcome.exitStatus, 1);
            EXPECT_TRUE (outcome.errorOutput.contains ("could lead outside its folder")) << outcome.errorOutput;
            EXPECT_EQ (listRoot(), "keep.txt");
            // The volumes root holds only keep.txt, with no mount folder and no mount records.
            EXPECT_EQ (volumes.findChildFiles (juce::File::findFilesAndDirectories, false, "*"),
                       juce::Array<juce::File> { volumes.getChildFile ("keep.txt") });
        }
    }

    // A name in a legacy code page installs under its code page 437 reading.
    qvxtest::saveBytes (pkg,
                        qvxfixture::HostileStore::writeZipOfRawNames ({ { "Payload/Caf\xe9 Verb.txt", "legacy" } }));
    // After the refused names, an archive with a name that is not UTF-8 still installs with status
    // 0, under the name checked below.
    const auto installed = installer (pkg);
    EXPECT_EQ (installed.exitStatus, 0) << installed.errorOutput;
    EXPECT_EQ (root.getChildFile (juce::String::fromUTF8 ("Caf\xce\x98 Verb.txt")).loadFileAsString(), "legacy");
}
