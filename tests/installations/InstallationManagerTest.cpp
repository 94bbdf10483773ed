#include "installations/InstallationManager.h"
#include "installations/FormatScan.h"
#include "platform/InstallerPlatform.h"
#include "support/InstallerFixtures.h"
#include "support/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using qvxtest::ScratchMachine;

using qvxtest::RecordingListener;

const juce::String version ("2.1.0");
const std::initializer_list<PluginFormat> allFormats { PluginFormatTable::aax, PluginFormatTable::au,
                                                       PluginFormatTable::vst, PluginFormatTable::vst3 };

juce::String bundleName (const juce::String& title, const PluginFormat& format)
{
    return title + "." + format.extension;
}

class InstallationManagerTest : public ::testing::Test
{
protected:
    InstallationManagerTest() { manager.addListener (&listener); }

    /** Where a row would have downloaded the product's installer. */
    juce::File cachedInstaller (const juce::String& title, const juce::String& extension) const
    {
        return machine.scratch.getFolder()
            .getChildFile ("cache")
            .getChildFile (title)
            .getChildFile (version)
            .getChildFile (title + extension);
    }

    /** A zip that holds one stand-in package whose payload has the product's bundles. */
    juce::File makeZipPackage (const juce::String& title,
                               std::initializer_list<PluginFormat> formats = allFormats) const
    {
        const auto work = machine.scratch / ("build " + juce::String (++builds));

        for (auto& format : formats)
            qvxtest::makeBundle (work.getChildFile ("payload/Payload/" + ScratchMachine::relativeFolderOf (format))
                                     .getChildFile (bundleName (title, format)),
                                 version);

        qvxtest::writeZip (work.getChildFile ("zip").getChildFile (title + ".pkg"), work.getChildFile ("payload"));
        const auto zip = cachedInstaller (title, ".zip");
        qvxtest::writeZip (zip, work.getChildFile ("zip"));
        return zip;
    }

    /** A stand-in disk image whose volume is named after the product and holds its bundles, and
        an install script when one is given. */
    juce::File makeDiskImage (const juce::String& title, std::initializer_list<PluginFormat> formats = allFormats,
                              const juce::String& installScript = {}) const
    {
        const auto work = machine.scratch / ("build " + juce::String (++builds));
        const auto volume = work.getChildFile (title);

        for (auto& format : formats)
            qvxtest::makeBundle (volume.getChildFile (bundleName (title, format)), version);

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
        const auto before = listener.results.size();
        manager.title = title;
        manager.packageFile = package;
        manager.version = version;
        manager.startThread();

        if (! qvxtest::pumpUntil ([&] { return listener.results.size() > before; }, 30000))
            return "(no result)";

        EXPECT_EQ (listener.results.size(), before + 1);
        return listener.results[before];
    }

    juce::String installedVersion (const juce::String& title, const PluginFormat& format) const
    {
        const auto plist = machine.folderOf (format).getChildFile (bundleName (title, format) + "/Contents/Info.plist");
        return plist.loadFileAsString()
            .fromFirstOccurrenceOf ("<string>", false, false)
            .upToFirstOccurrenceOf ("<", false, false);
    }

    /** What the library's re-scan of the product finds now. */
    static juce::var rescan (const juce::String& title)
    {
        juce::var record (new juce::DynamicObject());
        record.getDynamicObject()->setProperty ("title", title);
        reanalyzeProduct (record);
        return record;
    }

    /** The volumes the stand-in tool has mounted now. */
    juce::StringArray mountedVolumes() const
    {
        juce::StringArray names;

        for (auto& item : machine.volumesRoot.findChildFiles (juce::File::findDirectories, false, "*"))
            if (item.getFileName() != ".qvx-mounts")
                names.add (item.getFileName());

        return names;
    }

    ScratchMachine machine;
    RecordingListener listener;
    InstallationManager manager;
    mutable int builds = 0;
};
} // namespace

TEST_F (InstallationManagerTest, ZipPackageInstallsForTheMachineThenClearsTheHomeFolderCopies)
{
    const juce::String title ("Echo Tape");
    const auto zip = makeZipPackage (title);

    const auto makeHomeCopies = [&] {
        for (auto& format : { PluginFormatTable::vst3, PluginFormatTable::aax })
            qvxtest::makeBundle (machine.homeTwinOf (format).getChildFile (bundleName (title, format)), "1.0.0");
    };

    // A refused password and a package that cannot be installed must leave the user's own copies.
    makeHomeCopies();
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    EXPECT_EQ (install (title, zip), "Failed to run installer: User canceled.");
    EXPECT_TRUE (machine.homeTwinOf (PluginFormatTable::vst3)
                     .getChildFile (bundleName (title, PluginFormatTable::vst3))
                     .isDirectory());
    EXPECT_FALSE (
        machine.folderOf (PluginFormatTable::vst3).getChildFile (bundleName (title, PluginFormatTable::vst3)).exists());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());

    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);
    EXPECT_EQ (install (title, zip), "finished");

    const auto record = rescan (title);

    for (auto& format : allFormats)
    {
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

    const auto zipOf = [&] (const juce::String& name, const std::function<void (const juce::File&)>& fill) {
        const auto content = work.getChildFile (name);
        content.createDirectory();
        fill (content);
        const auto zip = work.getChildFile (name + ".zip");
        qvxtest::writeZip (zip, content);
        return zip;
    };

    const auto withSecondItem = zipOf ("second", [&] (const juce::File& f) {
        makeZipPackage (title).copyFileTo (f.getChildFile ("unused.zip"));
        qvxtest::writeTextFile (f.getChildFile ("Echo Tape.pkg"), "pkg");
    });
    const auto folderPackage = zipOf ("folder", [] (const juce::File& f) {
        qvxtest::writeTextFile (f.getChildFile ("Echo Tape.pkg/Contents/Archive"), "x");
    });
    const auto textFile =
        zipOf ("text", [] (const juce::File& f) { qvxtest::writeTextFile (f.getChildFile ("readme.txt"), "x"); });
    const auto symlink = zipOf ("link", [] (const juce::File& f) {
        f.getChildFile ("target").createDirectory();
        f.getChildFile ("target").createSymbolicLink (f.getChildFile ("Echo Tape.pkg"), true);
    });
    const auto noPayload = zipOf ("nopayload", [&] (const juce::File& f) {
        const auto source = work.getChildFile ("empty package");
        qvxtest::writeTextFile (source.getChildFile ("Scripts/preinstall"), "x");
        qvxtest::writeZip (f.getChildFile ("Echo Tape.pkg"), source);
    });
    const auto notAZip = work.getChildFile ("broken.zip");
    qvxtest::writeTextFile (notAZip, "not a zip");
    const auto capitals = work.getChildFile ("Echo Tape.ZIP");
    makeZipPackage (title).copyFileTo (capitals);
    const auto good = makeZipPackage (title);

    struct Row
    {
        juce::String what, title;
        juce::File package;
        juce::String message;
    };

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
        { "package without payload", title, noPayload,
          "Failed to run installer: installer: Error - the package has no payload." },
    };

    for (auto& row : rows)
    {
        EXPECT_EQ (install (row.title, row.package), row.message) << row.what;
        EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty()) << row.what;
    }

    for (auto& format : allFormats)
        EXPECT_TRUE (
            machine.folderOf (format).findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());

    manager.version = "../1.0";
    manager.startThread();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return listener.results.size() == juce::numElementsInArray (rows) + 1; }));
    EXPECT_EQ (listener.results.strings.getLast(),
               "The product version cannot be used as a folder name; nothing was installed.");
}

TEST_F (InstallationManagerTest, DiskImageCopiesTheActiveFormatsAndIsUnmounted)
{
    const juce::String title ("Echo Tape");
    EXPECT_EQ (install (title, makeDiskImage (title)), "finished");
    const auto record = rescan (title);

    for (auto& format : allFormats)
        EXPECT_EQ (record[format.getInstalledVersionKey().toRawUTF8()].toString(), version) << format.key;

    EXPECT_TRUE (mountedVolumes().isEmpty());

    // Only the active formats, and VST3 only when the volume has it.
    const juce::String other ("Other Tape");
    machine.setActiveFormats ({ PluginFormatTable::vst3 });
    EXPECT_EQ (install (other, makeDiskImage (other)), "finished");
    machine.setActiveFormats (allFormats);
    const auto otherRecord = rescan (other);
    EXPECT_EQ (otherRecord["installed_vst3_version"].toString(), version);

    for (auto& key : { "installed_au", "installed_vst", "installed_aax" })
        EXPECT_FALSE (otherRecord.hasProperty (key)) << key;

    const juce::String third ("Third Tape");
    machine.setActiveFormats ({ PluginFormatTable::au, PluginFormatTable::vst3 });
    EXPECT_EQ (install (third, makeDiskImage (third, { PluginFormatTable::au })), "finished");
    EXPECT_EQ (installedVersion (third, PluginFormatTable::au), version);
    EXPECT_FALSE (
        machine.folderOf (PluginFormatTable::vst3).getChildFile (bundleName (third, PluginFormatTable::vst3)).exists());
    EXPECT_TRUE (mountedVolumes().isEmpty());
}

TEST_F (InstallationManagerTest, DiskImageWithItsOwnInstallScriptRunsOnlyThat)
{
    const juce::String title ("Echo Tape");
    const auto log = machine.scratch / "install log";
    const auto image = makeDiskImage (title, allFormats, "pwd > '" + log.getFullPathName() + "'");

    EXPECT_EQ (install (title, image), "finished");
    EXPECT_EQ (log.loadFileAsString().trim(), machine.volumesRoot.getChildFile (title).getFullPathName());

    for (auto& format : allFormats)
        EXPECT_FALSE (machine.folderOf (format).getChildFile (bundleName (title, format)).exists()) << format.key;

    EXPECT_TRUE (mountedVolumes().isEmpty());
}

TEST_F (InstallationManagerTest, DiskImageErrorsLeaveNothingMounted)
{
    const juce::String title ("Echo Tape");

    // No active format: refused before the image is touched.
    machine.setActiveFormats ({});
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
    EXPECT_EQ (mountedVolumes(), juce::StringArray (title));
    squatter.deleteRecursively();

    // Failures after mounting still unmount the image.
    EXPECT_EQ (install (title, makeDiskImage (title, allFormats, "echo 'disk full' >&2\nexit 1")),
               "Failed to install: disk full");
    EXPECT_TRUE (mountedVolumes().isEmpty());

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

    for (auto& title :
         { juce::String ("A\"; touch qvx-hostile-title-ran; \""), juce::String ("$(touch qvx-hostile-title-ran)"),
           juce::String ("`touch qvx-hostile-title-ran`"), juce::String ("it's ; touch qvx-hostile-title-ran"),
           juce::String ("$HOME & * ?") })
    {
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
    // The product's own install script (Marrow Saturator's) finds the install root in the
    // environment, as the demo gives it.
    ::setenv ("QVX_INSTALL_ROOT", machine.installRoot.getFullPathName().toRawUTF8(), 1);

    const auto folder = juce::File (QVX_SOURCE_DIR).getChildFile ("tools/fixture-store/demo/installers");
    auto installers = folder.findChildFiles (juce::File::findFiles, true, "*.zip;*.dmg");
    installers.sort();
    ASSERT_EQ (installers.size(), 6);

    for (auto& installer : installers)
    {
        const auto title = installer.getFileNameWithoutExtension();
        const auto installerVersion = installer.getParentDirectory().getFileName();
        EXPECT_EQ (install (title, installer), "finished") << installer.getFullPathName();

        const auto record = rescan (title);
        const auto ownScript = title == "Marrow Saturator";

        for (auto& format : allFormats)
        {
            const auto expected =
                ! ownScript || juce::String (format.key) == "vst3" || juce::String (format.key) == "au"
                ? installerVersion
                : juce::String();
            EXPECT_EQ (record[format.getInstalledVersionKey().toRawUTF8()].toString(), expected)
                << title << " " << format.key;
        }
    }

    ::unsetenv ("QVX_INSTALL_ROOT");
    EXPECT_TRUE (mountedVolumes().isEmpty());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (InstallationManagerTest, ListenersHearFromTheLastAddedToTheFirstOnce)
{
    juce::StringArray order;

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

    manager.addListener (&a);
    manager.addListener (&b);
    manager.addListener (&a);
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
    gone->startThread();

    // The run posts its result and ends; the manager goes before the message loop delivers it.
    while (gone->isThreadRunning())
        juce::Thread::yield();

    gone.reset();
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (lateListener.results.isEmpty());
}

TEST_F (InstallationManagerTest, DestroyingARunningManagerEndsItsScriptAndWaits)
{
    const juce::String title ("Echo Tape");
    const auto pidFile = machine.scratch / "pid";
    const auto image = makeDiskImage (title, allFormats, "echo $$ > '" + pidFile.getFullPathName() + "'\nsleep 600");

    RecordingListener lateListener;
    auto running = std::make_unique<InstallationManager>();
    running->addListener (&lateListener);
    running->title = title;
    running->packageFile = image;
    running->startThread();

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); }, 30000));
    running.reset();

    EXPECT_FALSE (qvxtest::isProcessRunning (pidFile.loadFileAsString().trim().getIntValue()));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (lateListener.results.isEmpty());
}
