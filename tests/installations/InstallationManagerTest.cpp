/*
 * Tests InstallationManager end to end on a ScratchMachine. The fixture builds zip packages and
 * disk images in a per-title, per-version cache folder, runs one installation on the manager's
 * thread, and pumps messages until the RecordingListener holds a new result string. Each run is
 * then checked against the installed bundles' Info.plist versions, the record from the library's
 * re-scan, the volumes still mounted, leftovers in the temporary folder and the home-folder
 * copies. Runs must not overlap: install waits for the thread to exit before returning. Other
 * tests cover listener order, destroying a manager mid-run, uninstalling with
 * DeInstallationManager and building the disk-image install script directly.
 */
#include "installations/InstallationManager.h"
#include "HostileZips.h"
#include "core/SafePaths.h"
#include "installations/FormatScan.h"
#include "installations/InstallFormatPreferences.h"
#include "installations/InstallerScripts.h"
#include "platform/AppleScriptRunner.h"
#include "platform/InstallerPlatform.h"
#include "support/DamagedZips.h"
#include "support/InstallerFixtures.h"
#include "support/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
using qvxtest::ScratchMachine;

using qvxtest::RecordingListener;

// The one version every built bundle carries and every run passes as manager.version; it is also a
// folder in each cached installer's path.
const juce::String version ("2.1.0");
// The default format set for the builders and the format loop of most checks.
const std::initializer_list<PluginFormat> allFormats { PluginFormatTable::aax, PluginFormatTable::au,
                                                       PluginFormatTable::vst, PluginFormatTable::vst3 };

class InstallationManagerTest : public ::testing::Test
{
protected:
    // Registered at construction, so every run's result, success or failure, lands in
    // listener.results for install to read.
    InstallationManagerTest() { manager.addListener (&listener); }

    /** Where a row would have downloaded the product's installer. */
    juce::File cachedInstaller (const juce::String& title, const juce::String& extension) const
    {
        // Literal children: a title may start with "~".
        return getLiteralChildFile (machine.scratch.getFolder().getChildFile ("cache"),
                                    title + "/" + version + "/" + title + extension);
    }

    /** A bundle of the product; with binaryBytes set, with a binary of that many random bytes
        (which no compression shrinks). */
    void makeBundle (const juce::File& bundle) const
    {
        // Writes the bundle with the fixture's version; only the optional binary below depends on
        // binaryBytes.
        qvxtest::makeBundle (bundle, version);

        // Zero by default, so only a test that sets binaryBytes gets a large binary (the disk-full
        // test uses 256 KiB).
        if (binaryBytes > 0)
        {
            juce::MemoryBlock bytes ((size_t) binaryBytes);
            // A fixed seed gives the same bytes on every run, and random bytes keep the archive
            // about as large as the binary, which the small-disk test depends on.
            juce::Random (7).fillBitsRandomly (bytes.getData(), bytes.getSize());
            const auto binary = bundle.getChildFile ("Contents/MacOS/binary");
            // The parent is created before writing, so replaceWithData has a folder to write into
            // whatever makeBundle laid out.
            binary.getParentDirectory().createDirectory();
            binary.replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    /** A zip that holds one stand-in package whose payload has the product's bundles. */
    juce::File makeZipPackage (const juce::String& title,
                               std::initializer_list<PluginFormat> formats = allFormats) const
    {
        // The counter is mutable so these const builders each get a fresh work folder, for example
        // "build 1", then "build 2", and never mix bundles from an earlier call.
        const auto work = machine.scratch / ("build " + juce::String (++builds));

        // Each bundle goes under Payload at its format's folder relative to the install root,
        // which is where the package places it.
        for (auto& format : formats)
            makeBundle (
                getLiteralChildFile (work.getChildFile ("payload/Payload/" + ScratchMachine::relativeFolderOf (format)),
                                     bundleName (title, format)));

        qvxtest::writeZip (getLiteralChildFile (work.getChildFile ("zip"), title + ".pkg"),
                           work.getChildFile ("payload"));
        // The outer zip holding that single .pkg is written at the cached location, replacing any
        // earlier installer for the same title.
        const auto zip = cachedInstaller (title, ".zip");
        qvxtest::writeZip (zip, work.getChildFile ("zip"));
        return zip;
    }

    /** A stand-in disk image whose volume is named after the product and holds a read-me, its
        bundles, and an install script when one is given. */
    juce::File makeDiskImage (const juce::String& title, std::initializer_list<PluginFormat> formats = allFormats,
                              const juce::String& installScript = {}) const
    {
        // Uses the same counter as makeZipPackage, so disk images and packages never share a work
        // folder.
        const auto work = machine.scratch / ("build " + juce::String (++builds));
        // A literal child, so titles starting with "~" or holding shell characters stay plain
        // folder names.
        const auto volume = getLiteralChildFile (work, title);
        qvxtest::writeTextFile (volume.getChildFile ("Read Me.txt"), "Drag the plug-ins into place.");

        for (auto& format : formats)
            makeBundle (getLiteralChildFile (volume, bundleName (title, format)));

        // The script is written only when one is given, as a bash script at ".scripts/install.sh"
        // inside the volume.
        if (installScript.isNotEmpty())
            qvxtest::writeTextFile (volume.getChildFile (".scripts/install.sh"),
                                    "#!/bin/bash\n" + installScript + "\n");

        const auto image = cachedInstaller (title, ".dmg");
        qvxtest::writeZip (image, work);
        return image;
    }

    /** Runs one installation to its result. */
    juce::String install (const juce::String& title, const juce::File& package)
    {
        // Counts results before starting, so this run's result is recognised as the one that makes
        // the list grow.
        const auto before = listener.results.size();
        manager.title = title;
        manager.packageFile = package;
        manager.version = version;
        // title, packageFile and version are all set before the thread starts, since the run reads
        // them.
        manager.startThread();

        // Gives up after 30 seconds; the "(no result)" string then makes the caller's comparison
        // fail with a readable value instead of hanging the suite.
        if (! qvxtest::pumpUntil ([&] { return listener.results.size() > before; }, 30000))
            return "(no result)";

        // The result is posted just before the thread ends; a run started before it has ended would
        // be ignored (as a row ignores clicks while its installer works).
        EXPECT_TRUE (manager.waitForThreadToExit (30000));
        // Exactly one result per run; a second post would show up here.
        EXPECT_EQ (listener.results.size(), before + 1);
        return listener.results[before];
    }

    // Reads the installed bundle's version as the text of the first <string> element in its
    // Info.plist. A bundle that is not there gives an empty string.
    juce::String installedVersion (const juce::String& title, const PluginFormat& format) const
    {
        const auto plist =
            getLiteralChildFile (machine.folderOf (format), bundleName (title, format) + "/Contents/Info.plist");
        return plist.loadFileAsString()
            .fromFirstOccurrenceOf ("<string>", false, false)
            .upToFirstOccurrenceOf ("<", false, false);
    }

    /** What the library's re-scan of the product finds now. */
    static juce::var rescan (const juce::String& title)
    {
        // A record holding only the title. reanalyzeProduct fills in the installed paths and
        // versions it finds, so a format that is absent leaves its keys unset.
        juce::var record (new juce::DynamicObject());
        record.getDynamicObject()->setProperty ("title", title);
        reanalyzeProduct (record);
        return record;
    }

    /** The volumes the stand-in tool has mounted now. */
    juce::StringArray mountedVolumes() const
    {
        juce::StringArray names;

        // A shallow scan of the volumes root; ".qvx-mounts" is excluded, so the list holds only
        // volume folders.
        for (auto& item : machine.volumesRoot.findChildFiles (juce::File::findDirectories, false, "*"))
            if (item.getFileName() != ".qvx-mounts")
                names.add (item.getFileName());

        return names;
    }

    ScratchMachine machine;
    RecordingListener listener;
    InstallationManager manager;
    // Mutable so the const builders can number their work folders.
    mutable int builds = 0;
    // Set by a test before it builds installers; the zero default means no extra binary.
    int binaryBytes = 0;
};
} // namespace

TEST_F (InstallationManagerTest, ZipPackageInstallsForTheMachineThenClearsTheHomeFolderCopies)
{
    const juce::String title ("Echo Tape");
    const auto zip = makeZipPackage (title);

    // Makes version 1.0.0 VST3 and AAX copies in the home-folder twins; the installation must
    // remove them only once it succeeds.
    const auto makeHomeCopies = [&] {
        for (auto& format : { PluginFormatTable::vst3, PluginFormatTable::aax })
            qvxtest::makeBundle (machine.homeTwinOf (format).getChildFile (bundleName (title, format)), "1.0.0");
    };

    // A refused password and a package that cannot be installed must leave the user's own copies.
    makeHomeCopies();
    // Denying elevation makes the run fail with the platform's cancel text; the checks below show
    // nothing moved and no temporary files stayed.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    EXPECT_EQ (install (title, zip), "Failed to run installer: User canceled.");
    EXPECT_TRUE (machine.homeTwinOf (PluginFormatTable::vst3)
                     .getChildFile (bundleName (title, PluginFormatTable::vst3))
                     .isDirectory());
    EXPECT_FALSE (
        machine.folderOf (PluginFormatTable::vst3).getChildFile (bundleName (title, PluginFormatTable::vst3)).exists());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());

    // The home copies made above are still present for this run, so the loop below shows that a
    // successful install removes them.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);
    EXPECT_EQ (install (title, zip), "finished");

    const auto record = rescan (title);

    for (auto& format : allFormats)
    {
        // Checks each format three ways: the bundle's plist version, the re-scan's version, and
        // the re-scan's path, which must be the machine folder and not the home twin.
        EXPECT_EQ (installedVersion (title, format), version) << format.key;
        EXPECT_EQ (record[format.getInstalledVersionKey().toRawUTF8()].toString(), version) << format.key;
        EXPECT_EQ (record[format.getInstalledKey().toRawUTF8()].toString(),
                   machine.folderOf (format).getChildFile (bundleName (title, format)).getFullPathName());
        EXPECT_FALSE (machine.homeTwinOf (format).getChildFile (bundleName (title, format)).exists()) << format.key;
    }

    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
    EXPECT_EQ (manager.errorMessage, "");
}

TEST_F (InstallationManagerTest, ZipPackageErrors)
{
    const juce::String title ("Echo Tape");
    const auto work = machine.scratch / "odd packages";

    // Builds a zip of a scratch folder that the callback fills, so each malformed package is a
    // real archive with chosen entries.
    const auto zipOf = [&] (const juce::String& name, const std::function<void (const juce::File&)>& fill) {
        const auto content = work.getChildFile (name);
        content.createDirectory();
        fill (content);
        const auto zip = work.getChildFile (name + ".zip");
        qvxtest::writeZip (zip, content);
        return zip;
    };

    // Two top-level items, a zip and a .pkg; more than one item counts as a decompression error.
    const auto withSecondItem = zipOf ("second", [&] (const juce::File& f) {
        makeZipPackage (title).copyFileTo (f.getChildFile ("unused.zip"));
        qvxtest::writeTextFile (f.getChildFile ("Echo Tape.pkg"), "pkg");
    });
    // A .pkg that is a folder instead of a single file.
    const auto folderPackage = zipOf ("folder", [] (const juce::File& f) {
        qvxtest::writeTextFile (f.getChildFile ("Echo Tape.pkg/Contents/Archive"), "x");
    });
    const auto textFile =
        zipOf ("text", [] (const juce::File& f) { qvxtest::writeTextFile (f.getChildFile ("readme.txt"), "x"); });
    // A .pkg entry that is a symbolic link to a folder.
    const auto symlink = zipOf ("link", [] (const juce::File& f) {
        f.getChildFile ("target").createDirectory();
        f.getChildFile ("target").createSymbolicLink (f.getChildFile ("Echo Tape.pkg"), true);
    });
    // A package whose archive holds only a Scripts folder and no Payload, which gets past
    // unpacking and fails in the installer.
    const auto noPayload = zipOf ("nopayload", [&] (const juce::File& f) {
        const auto source = work.getChildFile ("empty package");
        qvxtest::writeTextFile (source.getChildFile ("Scripts/preinstall"), "x");
        qvxtest::writeZip (f.getChildFile ("Echo Tape.pkg"), source);
    });
    // Text with a .zip name, so it has no archive entries at all.
    const auto notAZip = work.getChildFile ("broken.zip");
    qvxtest::writeTextFile (notAZip, "not a zip");
    // A valid package under a ".ZIP" extension; the expected result shows the extension match is
    // case-sensitive.
    const auto capitals = work.getChildFile ("Echo Tape.ZIP");
    makeZipPackage (title).copyFileTo (capitals);
    const auto good = makeZipPackage (title);

    struct Row
    {
        juce::String what, title;
        juce::File package;
        juce::String message;
    };

    // Each row pairs a title and a package with the exact result message; the two title rows use a
    // good package, so only the title can fail them.
    const Row rows[] = {
        { "a second item", title, withSecondItem, "Installer package decompression error." },
        { "a folder-style package", title, folderPackage, "Installer package decompression error." },
        { "a symbolic link", title, symlink, "Installer package decompression error." },
        { "no entries", title, notAZip, "Installer package decompression error." },
        { "one text file", title, textFile, "Unexpected file types found in installer package." },
        { "capital extension", title, capitals, "Unexpected content found in installer package." },
        { "vanished file", title, work.getChildFile ("gone.zip"), "Installer package not found." },
        { "no file at all", title, juce::File(), "Installer package not found." },
        { "unsafe title", "-rf", good, "The product title cannot be used as a file name; nothing was installed." },
        { "title with a slash", "../Echo", good,
          "The product title cannot be used as a file name; nothing was installed." },
        { "package without payload", title, noPayload, "Failed to run installer: Error - the package has no payload." },
    };

    // Every row must also leave nothing in the temporary folder, failed or not.
    for (auto& row : rows)
    {
        EXPECT_EQ (install (row.title, row.package), row.message) << row.what;
        EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty()) << row.what;
    }

    // After all the failing rows, no plug-in folder holds any entry.
    for (auto& format : allFormats)
        EXPECT_TRUE (
            machine.folderOf (format).findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());

    // Title and package stay as set by the last row; only the unsafe version is expected in the
    // message, so the version check comes first.
    manager.version = "../1.0";
    manager.startThread();
    // The fixture listener heard one result per row, so this run's result is number rows + 1.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return listener.results.size() == juce::numElementsInArray (rows) + 1; }));
    EXPECT_EQ (listener.results.strings.getLast(),
               "The product version cannot be used as a folder name; nothing was installed.");
}

TEST_F (InstallationManagerTest, DiskImageCopiesTheActiveFormatsAndIsUnmounted)
{
    const juce::String title ("Echo Tape");
    // Every format's bundle is copied from the mounted volume and the image is ejected afterwards.
    EXPECT_EQ (install (title, makeDiskImage (title)), "finished");
    const auto record = rescan (title);

    for (auto& format : allFormats)
        EXPECT_EQ (record[format.getInstalledVersionKey().toRawUTF8()].toString(), version) << format.key;

    EXPECT_TRUE (mountedVolumes().isEmpty());

    // Only the active formats, and VST3 only when the volume has it.
    const juce::String other ("Other Tape");
    // Only VST3 active: the re-scan then holds a VST3 version and no installed key for the other
    // formats.
    machine.setActiveFormats ({ PluginFormatTable::vst3 });
    EXPECT_EQ (install (other, makeDiskImage (other)), "finished");
    // Restored before the re-scan and the other installs, so only this one run used the narrowed
    // set.
    machine.setActiveFormats (allFormats);
    const auto otherRecord = rescan (other);
    EXPECT_EQ (otherRecord["installed_vst3_version"].toString(), version);

    for (auto& key : { "installed_au", "installed_vst", "installed_aax" })
        EXPECT_FALSE (otherRecord.hasProperty (key)) << key;

    // A product shipped without some formats installs the others, whichever formats are active.
    const juce::String third ("Third Tape");
    EXPECT_EQ (install (third, makeDiskImage (third, { PluginFormatTable::au, PluginFormatTable::vst3 })), "finished");
    const auto thirdRecord = rescan (third);

    for (auto& format : allFormats)
    {
        // The third image ships only AU and VST3, so the other two formats must have an empty
        // version although all four are active.
        const auto shipped = juce::String (format.key) == "au" || juce::String (format.key) == "vst3";
        EXPECT_EQ (thirdRecord[format.getInstalledVersionKey().toRawUTF8()].toString(),
                   shipped ? version : juce::String())
            << format.key;
    }

    EXPECT_TRUE (mountedVolumes().isEmpty());
}

TEST_F (InstallationManagerTest, DiskImageWithItsOwnInstallScriptRunsOnlyThat)
{
    const juce::String title ("Echo Tape");
    const auto log = machine.scratch / "install log";
    // The script records its working folder, which shows where the manager runs it.
    const auto image = makeDiskImage (title, allFormats, "pwd > '" + log.getFullPathName() + "'");

    EXPECT_EQ (install (title, image), "finished");
    // The script runs from inside the mounted volume's folder under the volumes root.
    EXPECT_EQ (log.loadFileAsString().trim(), machine.volumesRoot.getChildFile (title).getFullPathName());

    // With a script present the manager copies no bundles itself; the script is the whole
    // installation.
    for (auto& format : allFormats)
        EXPECT_FALSE (machine.folderOf (format).getChildFile (bundleName (title, format)).exists()) << format.key;

    EXPECT_TRUE (mountedVolumes().isEmpty());

    // The script is the installation: an image with a script and no bundles installs too.
    log.deleteFile();
    // An empty format list: an image with no bundles still succeeds when it has a script.
    EXPECT_EQ (install (title, makeDiskImage (title, {}, "pwd > '" + log.getFullPathName() + "'")), "finished");
    EXPECT_TRUE (log.existsAsFile());
    EXPECT_TRUE (mountedVolumes().isEmpty());
}

TEST_F (InstallationManagerTest, DiskImageErrorsLeaveNothingMounted)
{
    const juce::String title ("Echo Tape");

    // No active format: refused before the image is touched.
    machine.setActiveFormats ({});
    // With no active format the run is refused before mounting, so the volumes root stays empty.
    EXPECT_EQ (install (title, makeDiskImage (title, allFormats, "exit 0")),
               "Failed to install: no plug-in format is active; choose at least one in the plug-in folder settings.");
    EXPECT_TRUE (machine.volumesRoot.findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());
    machine.setActiveFormats (allFormats);

    // A folder that already has the volume's name is not used, nor touched.
    const auto squatter = machine.volumesRoot.getChildFile (title);
    qvxtest::writeTextFile (squatter.getChildFile (".scripts/install.sh"), "exit 0");
    EXPECT_EQ (install (title, makeDiskImage (title)),
               "Failed to install: " + squatter.getFullPathName()
                   + " is already in use; eject that disk image and try again.");
    EXPECT_TRUE (squatter.getChildFile (".scripts/install.sh").existsAsFile());
    // The squatter is the only folder listed, so the new image was not mounted beside or over it.
    EXPECT_EQ (mountedVolumes(), juce::StringArray (title));
    squatter.deleteRecursively();

    // Failures after mounting still unmount the image.
    EXPECT_EQ (install (title, makeDiskImage (title, allFormats, "echo 'disk full' >&2\nexit 1")),
               "Failed to install: disk full");
    EXPECT_TRUE (mountedVolumes().isEmpty());

    // A refused password after mounting also ejects the image.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    EXPECT_EQ (install (title, makeDiskImage (title)), "Failed to install: User canceled.");
    EXPECT_TRUE (mountedVolumes().isEmpty());
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);

    const auto broken = cachedInstaller (title, ".dmg");
    qvxtest::writeTextFile (broken, "not an image");
    EXPECT_TRUE (
        install (title, broken).startsWith ("Failed to install: hdiutil: attach failed - image not recognized"));
    EXPECT_TRUE (mountedVolumes().isEmpty());

    for (auto& format : allFormats)
        EXPECT_FALSE (machine.folderOf (format).getChildFile (bundleName (title, format)).exists()) << format.key;
}

TEST_F (InstallationManagerTest, HostileTitlesInstallOnlyTheLiteralBundle)
{
    // The marker would appear in "/" (the working folder of the commands) if any part of a title
    // ran as shell code.
    const juce::File marker ("/qvx-hostile-title-ran");
    marker.deleteFile();

    // The image holds only the AU bundle, and a VST3 one is skipped when it is not there.
    machine.setActiveFormats ({ PluginFormatTable::au, PluginFormatTable::vst3 });

    // Each title tries a different way of breaking out of shell quoting: a double quote, command
    // substitution, backticks, a single quote, and variable or glob characters.
    for (auto& title :
         { juce::String ("A\"; touch qvx-hostile-title-ran; \""), juce::String ("$(touch qvx-hostile-title-ran)"),
           juce::String ("`touch qvx-hostile-title-ran`"), juce::String ("it's ; touch qvx-hostile-title-ran"),
           juce::String ("$HOME & * ?") })
    {
        // A VST3 home copy per title that the package run must remove, which shows removal also
        // takes the literal name.
        const auto homeCopy =
            machine.homeTwinOf (PluginFormatTable::vst3).getChildFile (bundleName (title, PluginFormatTable::vst3));
        qvxtest::makeBundle (homeCopy, "1.0.0");

        EXPECT_EQ (install (title, makeZipPackage (title, { PluginFormatTable::vst3 })), "finished") << title;
        EXPECT_FALSE (homeCopy.exists()) << title;
        EXPECT_EQ (installedVersion (title, PluginFormatTable::vst3), version) << title;

        EXPECT_EQ (install (title, makeDiskImage (title, { PluginFormatTable::au })), "finished") << title;
        EXPECT_EQ (installedVersion (title, PluginFormatTable::au), version) << title;
    }

    EXPECT_FALSE (marker.exists());
    marker.deleteFile();
    EXPECT_TRUE (mountedVolumes().isEmpty());

    // One entry per title and format: nothing else was created in the plug-in folders.
    EXPECT_EQ (
        machine.folderOf (PluginFormatTable::vst3).findChildFiles (juce::File::findDirectories, false, "*").size(), 5);
    EXPECT_EQ (machine.folderOf (PluginFormatTable::au).findChildFiles (juce::File::findDirectories, false, "*").size(),
               5);
}

TEST_F (InstallationManagerTest, TheDemoStoresInstallersInstall)
{
    // Every demo product installs all four formats, so none warns "Please reinstall" after its
    // installation. The product's own install script (Marrow Saturator's) finds the install root in
    // the environment, as the demo gives it.
    ::setenv ("QVX_INSTALL_ROOT", machine.installRoot.getFullPathName().toRawUTF8(), 1);

    // The demo installers are found under the source tree through QVX_SOURCE_DIR, in both .zip and
    // .dmg form.
    const auto folder = juce::File (QVX_SOURCE_DIR).getChildFile ("tools/fixture-store/demo/installers");
    auto installers = folder.findChildFiles (juce::File::findFiles, true, "*.zip;*.dmg");
    // Sorted so the order of runs, and so the order of failures, is the same on every machine.
    installers.sort();
    // Every version of the demo catalog's five products.
    ASSERT_EQ (installers.size(), 20);

    for (auto& installer : installers)
    {
        // The title comes from the installer's file name and the expected version from the name of
        // its parent folder.
        const auto title = installer.getFileNameWithoutExtension();
        const auto installerVersion = installer.getParentDirectory().getFileName();
        EXPECT_EQ (install (title, installer), "finished") << installer.getFullPathName();

        const auto record = rescan (title);

        for (auto& format : allFormats)
            EXPECT_EQ (record[format.getInstalledVersionKey().toRawUTF8()].toString(), installerVersion)
                << title << " " << format.key;
    }

    ::unsetenv ("QVX_INSTALL_ROOT");
    EXPECT_TRUE (mountedVolumes().isEmpty());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (InstallationManagerTest, ListenersHearFromTheLastAddedToTheFirstOnce)
{
    juce::StringArray order;

    // Records its name for either outcome, so the order list shows who was told and in what order.
    struct OrderListener : InstallationManager::Listener
    {
        OrderListener (juce::StringArray& o, juce::String n)
            : order (o)
            , name (std::move (n))
        {
        }
        void installationFinished (InstallationManager*) override { order.add (name); }
        void installationFailed (InstallationManager*, const juce::String&) override { order.add (name); }
        juce::StringArray& order;
        juce::String name;
    } a (order, "a"), b (order, "b");

    // a is added again after b; the expected order "b", "a" shows a second add of the same
    // listener neither adds a call nor moves it.
    manager.addListener (&a);
    manager.addListener (&b);
    manager.addListener (&a);
    // An empty File fails quickly with "not found", which is enough to reach every listener once.
    EXPECT_EQ (install ("Echo Tape", juce::File()), "Installer package not found.");
    EXPECT_EQ (order, juce::StringArray ({ "b", "a" }));
}

TEST_F (InstallationManagerTest, AResultForAManagerThatIsGoneIsDropped)
{
    RecordingListener lateListener;
    auto gone = std::make_unique<InstallationManager>();
    gone->addListener (&lateListener);
    gone->title = "Echo Tape";
    gone->packageFile = machine.scratch / "missing.zip";
    // A missing package, so the run posts its failure and its thread ends at once.
    gone->startThread();

    // The run posts its result and ends; the manager goes before the message loop delivers it.
    while (gone->isThreadRunning())
        juce::Thread::yield();

    // The manager is destroyed while its result still waits in the message queue.
    gone.reset();
    // Delivering every earlier message must not reach the listener of a manager that no longer
    // exists.
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (lateListener.results.isEmpty());
}

TEST_F (InstallationManagerTest, DestroyingARunningManagerWaitsForItsScriptAndSaysSo)
{
    // An install script that waits for the test's word, then finishes its work.
    const juce::String title ("Echo Tape");
    const auto started = machine.scratch / "started", release = machine.scratch / "release",
               done = machine.scratch / "done";
    // The script writes its process id, polls every 10 ms for the release file, then writes the
    // done file, so the test controls when it ends.
    const auto image =
        makeDiskImage (title, allFormats,
                       "echo $$ > '" + started.getFullPathName() + "'\nwhile [ ! -e '" + release.getFullPathName()
                           + "' ] ; do sleep 0.01 ; done\ntouch '" + done.getFullPathName() + "'");

    qvxtest::RecordingLogger log;
    RecordingListener lateListener;
    auto running = std::make_unique<InstallationManager>();
    running->addListener (&lateListener);
    running->title = title;
    running->packageFile = image;
    running->startThread();
    // Waits until the process id is written, so the script is known to be running.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return started.loadFileAsString().trim().isNotEmpty(); }, 30000));

    // The owner goes (a row at a rescan, the program at exit) while the script runs.
    std::thread owner ([&] { running.reset(); });
    // The destructor logs that it is waiting; this runs before the release file exists.
    ASSERT_TRUE (
        qvxtest::pumpUntil ([&] { return log.contains ("QVX Installation: waiting for the running script of"); }));
    // The script's process is still alive while the destructor waits.
    EXPECT_TRUE (qvxtest::isProcessRunning (started.loadFileAsString().trim().getIntValue()));

    // Not pumped from here until the owner is gone: the result's delivery would race its removal.
    release.create();
    // join returns only once the destructor has finished waiting for the script.
    owner.join();

    // The script ran to its end, the finish was logged and the image was ejected, all before the
    // destructor returned.
    EXPECT_TRUE (done.existsAsFile());
    EXPECT_TRUE (log.contains ("QVX Installation: the script of \"Echo Tape\" has finished."));
    EXPECT_TRUE (mountedVolumes().isEmpty());
    // The run's result is then dropped like any result for a manager that is gone.
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (lateListener.results.isEmpty());
}

TEST_F (InstallationManagerTest, ATitleThatStartsWithATildeInstallsAndUninstalls)
{
    // JUCE reads a child name that starts with "~" as a home folder; here it is just a name.
    const juce::String title ("~Tilde Verb");
    // Reports to the fixture's listener, so its result follows the install results in the same
    // list.
    DeInstallationManager uninstaller;
    uninstaller.addListener (&listener);

    // The same title goes through both installer kinds, each installed and then fully uninstalled.
    for (auto& package : { makeZipPackage (title), makeDiskImage (title) })
    {
        SCOPED_TRACE (package.getFileName());
        ASSERT_EQ (install (title, package), "finished");
        EXPECT_TRUE (mountedVolumes().isEmpty());

        const auto record = rescan (title);
        juce::Array<juce::File> installed;

        for (auto& format : allFormats)
        {
            // The expected paths are literal children; a plain getChildFile would read the title's
            // "~" as a home folder.
            const auto bundle = getLiteralChildFile (machine.folderOf (format), bundleName (title, format));
            EXPECT_EQ (record[format.getInstalledKey().toRawUTF8()].toString(), bundle.getFullPathName());
            installed.add (bundle);
        }

        const auto before = listener.results.size();
        uninstaller.title = title;
        // The uninstaller gets the exact bundle paths the re-scan reported, one per format.
        uninstaller.filesToRemove = installed;
        uninstaller.startThread();
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return listener.results.size() > before; }, 30000));
        EXPECT_TRUE (uninstaller.waitForThreadToExit (30000));
        EXPECT_EQ (listener.results[before], "finished");

        for (auto& bundle : installed)
            EXPECT_FALSE (bundle.exists()) << bundle.getFullPathName();
    }
}

TEST_F (InstallationManagerTest, EveryDiskImageStepThatFailsFailsTheInstallation)
{
    const juce::String title ("Echo Tape");
    const auto marker = machine.scratch / "install script ran";

    struct Row
    {
        juce::String what;
        std::function<juce::File()> makeImage;
        std::function<void()> breakMachine, repairMachine;
        juce::String message; // the start of the failure
    };

    // Captured once so the row that breaks the AU folder and the row that repairs it name the same
    // path.
    const auto auFolder = machine.folderOf (PluginFormatTable::au);
    const Row rows[] = {
        // Nothing to copy and no install script: copying nothing is no installation.
        { "an image without bundles", [&] { return makeDiskImage (title, {}); }, [] {}, [] {},
          "Failed to install: the disk image holds none of the active formats' plug-ins (Echo Tape.aaxplugin, "
          "Echo Tape.component, Echo Tape.vst, Echo Tape.vst3)." },
        { "an image with only formats that are not active",
          [&] {
              // Ships only AAX and VST, while the break step below makes only AU and VST3 active.
              return makeDiskImage (title, { PluginFormatTable::aax, PluginFormatTable::vst });
          },
          [&] {
              // The expected message lists only the bundle names of the active formats, AU and
              // VST3.
              machine.setActiveFormats ({ PluginFormatTable::au, PluginFormatTable::vst3 });
          },
          [&] { machine.setActiveFormats (allFormats); },
          "Failed to install: the disk image holds none of the active formats' plug-ins (Echo Tape.component, "
          "Echo Tape.vst3)." },
        // The AAX copy before and the VST3 copy after it worked: the AU one must still count.
        { "a copy that cannot be written", [&] { return makeDiskImage (title); },
          [&] {
              // A file in place of the AU folder makes that one copy fail while the other three
              // can be written.
              auFolder.deleteRecursively();
              qvxtest::writeTextFile (auFolder, "not a folder");
          },
          [&] {
              auFolder.deleteFile();
              auFolder.createDirectory();
          },
          "Failed to install: cp: cannot overwrite non-directory" },
        // The volume is not the product's: its install script must not run, and it is unmounted.
        { "an image whose volume has another name",
          [&] {
              // Built under another name with a script that would create the marker, then renamed
              // so its file name matches the title.
              const auto other = makeDiskImage ("Other Name", allFormats, "touch '" + marker.getFullPathName() + "'");
              const auto renamed = other.getSiblingFile ("Echo Tape.dmg");
              other.moveFileTo (renamed);
              return renamed;
          },
          [] {}, [] {}, "Failed to install: the disk image's volume is \"Other Name\", not \"Echo Tape\"." },
    };

    for (auto& row : rows)
    {
        // The image is built before the machine is broken, and the repair runs right after the
        // install, so a failed expectation never leaves the machine broken for later rows.
        const auto image = row.makeImage();
        row.breakMachine();
        const auto result = install (title, image);
        row.repairMachine();

        EXPECT_TRUE (result.startsWith (row.message)) << row.what << ": " << result;
        EXPECT_TRUE (mountedVolumes().isEmpty()) << row.what;
        // The marker must never exist; only the renamed image's script would create it.
        EXPECT_FALSE (marker.exists()) << row.what;
    }
}

TEST_F (InstallationManagerTest, TheInstallLineRunsNothingWithoutItsVolumeFolder)
{
    // The volume went away between mounting and installing: the privileged line must stop at "cd"
    // instead of looking for an install script and bundles in its working folder.
    const auto env = InstallerPlatform::getScriptEnv();
    const auto script = buildDiskImageInstallScript (env, "Echo Tape", readInstallFormats (true));
    ASSERT_TRUE (script.wasBuilt());

    juce::String result;
    // The line run on its own must fail, and the error shows it stopped at changing into the
    // missing volume folder.
    EXPECT_FALSE (runAppleScript (script.text, result));
    EXPECT_TRUE (result.contains ("cd: " + getVolumeFolder (env, "Echo Tape") + ": No such file or directory"))
        << result;
}

TEST_F (InstallationManagerTest, AnInstalledPackageWhoseHomeFolderCopiesStayIsStillInstalled)
{
    const juce::String title ("Echo Tape");
    const auto zip = makeZipPackage (title);
    const auto homeCopy =
        getLiteralChildFile (machine.homeTwinOf (PluginFormatTable::vst3), bundleName (title, PluginFormatTable::vst3));
    qvxtest::makeBundle (homeCopy, "1.0.0");

    // An rm that removes nothing, as on a home folder that cannot be written.
    const qvxtest::FailingRemoveOnPath failingRemove (machine.scratch / "failing tools");

    // The install still succeeds: a home copy left behind becomes a warning naming its path and
    // the removal's error text, not an error.
    EXPECT_EQ (install (title, zip), "finished");
    EXPECT_EQ (installedVersion (title, PluginFormatTable::vst3), version);
    EXPECT_TRUE (homeCopy.isDirectory());
    EXPECT_TRUE (manager.warningMessage.contains (homeCopy.getFullPathName())) << manager.warningMessage;
    EXPECT_TRUE (manager.warningMessage.contains ("Read-only file system")) << manager.warningMessage;
    EXPECT_EQ (manager.errorMessage, "");
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (InstallationManagerTest, AHomeFolderCopyThatIsTheInstalledBundleItselfStays)
{
    // A service account's home folder is "/": its twin of each folder is the folder itself, and
    // the home-folder copies to remove after the package are the bundles it has just installed.
    const juce::String title ("Echo Tape");
    // Saved so the first case can restore HOME right after its run.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto linkedTwin = machine.homeTwinOf (PluginFormatTable::vst3);

    const struct
    {
        const char* name;
        std::function<void()> prepare, restore;
    } cases[] = {
        { "a home folder of \"/\"", [] { ::setenv ("HOME", "/", 1); },
          [&home] { ::setenv ("HOME", home.toRawUTF8(), 1); } },
        { "a home twin that links to the folder",
          [&] {
              ASSERT_TRUE (linkedTwin.getParentDirectory().createDirectory().wasOk());
              ASSERT_TRUE (machine.folderOf (PluginFormatTable::vst3).createSymbolicLink (linkedTwin, true));
          },
          [&] { linkedTwin.deleteFile(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Removes the previous case's bundles so each case installs into empty folders.
        for (auto& format : allFormats)
            getLiteralChildFile (machine.folderOf (format), bundleName (title, format)).deleteRecursively();

        const auto zip = makeZipPackage (title);
        // Prepared after the zip is built and restored right after the run, so only the
        // installation sees the changed home folder.
        c.prepare();
        const auto result = install (title, zip);
        c.restore();

        EXPECT_EQ (result, "finished");

        for (auto& format : allFormats)
            EXPECT_EQ (installedVersion (title, format), version) << format.key;

        // No warning and no error: the installed bundles were neither removed nor reported as
        // copies left behind.
        EXPECT_EQ (manager.warningMessage, "");
        EXPECT_EQ (manager.errorMessage, "");
    }
}

TEST_F (InstallationManagerTest, AnInstallationThatDoesNotFitFailsAndShowsNothingInstalled)
{
    const juce::String title ("Echo Tape");
    // Each bundle gets a 256 KiB binary, large enough to overflow the small disks below.
    binaryBytes = 256 * 1024;

    // The disk-image path: the AU folder is a disk of its own, too small for the bundle's copy.
    {
        // The AU folder becomes its own small disk, created with a size of 128, scoped to this
        // block.
        const auto auDisk = qvxtest::ScratchMount::smallDisk (machine.folderOf (PluginFormatTable::au), 128);

        // Skips the whole test when the machine cannot make such a disk.
        if (! auDisk->isMounted())
            GTEST_SKIP() << auDisk->whyNot();

        const auto result = install (title, makeDiskImage (title));
        // The disk-image path copies with cp, so the failure text is cp's own with the disk-full
        // error.
        EXPECT_TRUE (result.startsWith ("Failed to install: cp: ")) << result;
        EXPECT_TRUE (result.contains ("No space left on device")) << result;
        EXPECT_TRUE (mountedVolumes().isEmpty());
    }

    // The package path: the whole install root is a disk too small for the package. Nothing of it
    // is placed, so the row's scan finds nothing installed.
    for (auto& format : allFormats)
        machine.folderOf (format).deleteRecursively();

    const auto rootDisk = qvxtest::ScratchMount::smallDisk (machine.installRoot, 512);
    ASSERT_TRUE (rootDisk->isMounted()) << rootDisk->whyNot();

    for (auto& format : allFormats)
        machine.folderOf (format).createDirectory();

    const auto result = install (title, makeZipPackage (title));
    // The package path fails while unpacking, before anything is placed.
    EXPECT_TRUE (result.startsWith ("Failed to run installer: Error - the package could not be unpacked: Not enough "
                                    "free space"))
        << result;
    const auto record = rescan (title);

    for (auto& format : allFormats)
    {
        // The re-scan finds no installed key and every folder is empty, so a failure shows nothing
        // as installed.
        EXPECT_FALSE (record.hasProperty (format.getInstalledKey().toRawUTF8())) << format.key;
        EXPECT_TRUE (
            machine.folderOf (format).findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty())
            << format.key;
    }

    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (InstallationManagerTest, DamagedInstallersInstallNothing)
{
    // The product's VST3 bundle with a binary of random bytes, every archive's entries stored where
    // damage would otherwise show in the decompression: it keeps every size.
    const juce::String title ("Echo Tape");
    // A fixed seed gives the same 64 KiB binary on every run.
    juce::MemoryBlock random (65536);
    juce::Random (13).fillBitsRandomly (random.getData(), random.getSize());
    // The VST3 bundle's two entries under a path prefix, so the same bundle can go into a package
    // payload or a disk image's volume.
    const auto bundleOf = [&] (const juce::String& prefix) -> std::vector<std::tuple<juce::String, std::string, int>> {
        return { { prefix + "Echo Tape.vst3/Contents/Info.plist",
                   "<plist><dict><key>CFBundleShortVersionString</key><string>2.1.0</string></dict></plist>", 6 },
                 { prefix + "Echo Tape.vst3/Contents/MacOS/Echo Tape",
                   std::string (static_cast<const char*> (random.getData()), random.getSize()), 0 } };
    };
    const auto package = qvxtest::makeZipBytes (bundleOf ("Payload/Library/Audio/Plug-Ins/VST3/"));
    // The installer zip holds the package as its single .pkg entry.
    const auto zip = qvxtest::makeZipBytes ({ { "Echo Tape.pkg", package, 0 } });
    // The disk image holds the bundle under the "Echo Tape/" volume folder.
    const auto image = qvxtest::makeZipBytes (bundleOf ("Echo Tape/"));
    // Puts 1 MiB (1 << 20 bytes) of filler between the two halves the helper splits off, so the
    // archive's directory no longer sits where its end record says.
    const auto spread = [] (const std::string& bytes) {
        const auto split = qvxfixture::HostileStore::misplaceDirectory (bytes);
        return split.head + std::string (1 << 20, 'f') + split.tail;
    };
    const auto damaged = [] (const std::string& bytes, const char* entry) {
        // Inverts bytes of the named entry, damaging its contents while the archive keeps every
        // size.
        return qvxfixture::HostileStore::invertEntryBytes (bytes, entry, 4096);
    };
    const auto vst3 = machine.folderOf (PluginFormatTable::vst3).getChildFile ("Echo Tape.vst3");

    const struct
    {
        const char* what;
        const char* extension;
        std::string bytes;
        juce::String result; // its start
    } cases[] = {
        { "a whole package", ".zip", zip, "finished" },
        { "a whole disk image", ".dmg", image, "finished" },
        { "the package's bytes damaged", ".zip", damaged (zip, ".pkg"), "Installer package decompression error." },
        { "the installer's directory at offset 0", ".zip", spread (zip), "Installer package decompression error." },
        { "the payload's bytes damaged in a whole installer", ".zip",
          qvxtest::makeZipBytes ({ { "Echo Tape.pkg", damaged (package, "MacOS/Echo Tape"), 0 } }),
          "Failed to run installer: Error - the package could not be unpacked: The archive is damaged: "
          "Payload/Library/Audio/Plug-Ins/VST3/Echo Tape.vst3/Contents/MacOS/Echo Tape does not match its checksum" },
        { "a disk image's bytes damaged", ".dmg", damaged (image, "MacOS/Echo Tape"),
          "Failed to install: hdiutil: attach failed - image not recognized (The archive is damaged: Echo Tape/" },
        { "a disk image's directory at offset 0", ".dmg", spread (image),
          "Failed to install: hdiutil: attach failed - image not recognized (The archive's directory does not lie "
          "where its end record says.)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removed before each case, so the bundle's presence afterwards comes from this case
        // alone.
        vst3.deleteRecursively();
        const auto installer = cachedInstaller (title, c.extension);
        // Written at the cached path for its extension, replacing the previous case's installer of
        // that kind.
        qvxtest::saveBytes (installer, c.bytes);

        // Each result is matched by its start; the streamed last result shows the full text when a
        // case fails.
        EXPECT_TRUE (install (title, installer).startsWith (c.result)) << listener.results.strings.getLast();
        // The bundle exists only after a successful case; any damage must leave nothing installed.
        EXPECT_EQ (vst3.exists(), c.result == "finished");
        EXPECT_TRUE (mountedVolumes().isEmpty());
        EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
    }
}
