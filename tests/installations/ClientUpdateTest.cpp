#include "installations/ClientUpdate.h"
#include "HostileStore.h"
#include "installations/ClientUpdateInstaller.h"
#include "platform/InstallerPlatform.h"
#include "settings/DataFolders.h"
#include "support/DamagedZips.h"
#include "support/InstallerFixtures.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class ClientUpdate : public ::testing::Test
{
protected:
    static juce::File cacheFolder() { return juce::File (getInstallerCacheFolder() + "QVX Stackard"); }

    /** An update archive holding items (path inside the archive → text), in the version's folder. */
    static juce::File cacheUpdate (const juce::String& version, const juce::File& content,
                                   const juce::String& name = "QVX Stackard Mac.zip")
    {
        const auto archive = cacheFolder().getChildFile (version).getChildFile (name);
        qvxtest::writeZip (archive, content);
        return archive;
    }

    /** Content of an update: the stand-in package "QVX Stackard.pkg" at prefix. */
    juce::File updateContent (const juce::String& packagePath = "QVX Stackard.pkg") const
    {
        const auto payload = machine.scratch / ("payload " + packagePath.replaceCharacter ('/', '_'));
        qvxtest::writeTextFile (payload.getChildFile ("Payload/opt/QVX Stackard/version.txt"), "1.0.4");
        const auto content = machine.scratch / ("content " + packagePath.replaceCharacter ('/', '_'));
        qvxtest::writeZip (content.getChildFile (packagePath), payload);
        return content;
    }

    /** Installs archive as the program does, its package taken out on a thread, and waits for the
        result. */
    static bool install (const juce::File& archive)
    {
        ClientUpdateInstaller installer;
        std::optional<bool> result;
        installer.install (archive, [&result] (bool installed) { result = installed; });
        EXPECT_TRUE (installer.isInstalling()) << "the window's thread is free meanwhile";
        EXPECT_TRUE (qvxtest::pumpUntil ([&result] { return result.has_value(); }, 60000));
        return result.value_or (false);
    }

    qvxtest::ScratchMachine machine;
    qvxtest::ScriptedDialogs dialogs;
};
} // namespace

TEST_F (ClientUpdate, NewestCachedVersion)
{
    EXPECT_EQ (findNewestCachedClientUpdate(), "0.0.0");
    EXPECT_EQ (getCachedClientUpdateFile(), juce::File());

    const auto content = updateContent();
    cacheUpdate ("1.0.9", content);
    cacheUpdate ("1.0.10", content);
    cacheFolder().getChildFile ("1.0.20").createDirectory(); // empty: does not count
    cacheUpdate ("1.0.30", content);
    cacheUpdate ("1.0.30", content, "QVX Stackard Mac (1).zip"); // two candidates: does not count
    cacheUpdate ("1.0.40", content, "QVX Stackard Linux.zip");   // any single "QVX Stackard*" counts

    EXPECT_EQ (findNewestCachedClientUpdate(), "1.0.40");
    cacheFolder().getChildFile ("1.0.40").deleteRecursively();
    EXPECT_EQ (findNewestCachedClientUpdate(), "1.0.10");
    EXPECT_EQ (getCachedClientUpdateFile(), cacheFolder().getChildFile ("1.0.10/QVX Stackard Mac.zip"));
}

TEST_F (ClientUpdate, InstallsThePackageWithAdministratorRights)
{
    EXPECT_TRUE (install (cacheUpdate ("1.0.4", updateContent())));
    EXPECT_EQ (machine.installRoot.getChildFile ("opt/QVX Stackard/version.txt").loadFileAsString(), "1.0.4");
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (ClientUpdate, FailuresAndWhatTheyShow)
{
    const auto good = cacheUpdate ("1.0.4", updateContent());

    // Silent failures: nothing to install.
    EXPECT_FALSE (install (getCachedClientUpdateFile().getSiblingFile ("missing.zip")));
    EXPECT_FALSE (install (juce::File()));
    EXPECT_FALSE (install (cacheUpdate ("1.0.5", updateContent ("Packages/QVX Stackard.pkg"))));
    good.copyFileTo (good.withFileExtension (".ZIP"));
    EXPECT_FALSE (install (good.withFileExtension (".ZIP")));
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_FALSE (machine.installRoot.getChildFile ("opt").exists());

    // A refused password.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    EXPECT_FALSE (install (good));
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);

    // An archive that cannot be extracted, and one that is no archive at all.
    const auto withLink = machine.scratch / "with link";
    qvxtest::writeTextFile (withLink.getChildFile ("elsewhere.pkg"), "x");
    withLink.getChildFile ("elsewhere.pkg").createSymbolicLink (withLink.getChildFile ("QVX Stackard.pkg"), true);
    EXPECT_FALSE (install (cacheUpdate ("1.0.6", withLink)));
    const auto notAZip = cacheFolder().getChildFile ("1.0.7/QVX Stackard Mac.zip");
    qvxtest::writeTextFile (notAZip, "garbage");
    EXPECT_FALSE (install (notAZip));

    ASSERT_EQ (dialogs.asked.size(), 3u);

    for (auto& asked : dialogs.asked)
    {
        EXPECT_EQ (asked.kind, "message");
        EXPECT_EQ (asked.icon, Dialogs::Icon::warning);
        EXPECT_EQ (asked.title, "QVX Stackard update");
    }

    EXPECT_EQ (dialogs.asked[0].message, "Failed to run installer: User canceled.");
    EXPECT_EQ (dialogs.asked[1].message, "The archive holds a symbolic link: QVX Stackard.pkg");
    EXPECT_EQ (dialogs.asked[2].message, "The update archive is empty or damaged.");

    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
    EXPECT_FALSE (machine.installRoot.getChildFile ("opt").exists());
}

TEST_F (ClientUpdate, OnlyThePackageIsTakenOutWhateverLiesBesideIt)
{
    // The update shapes that froze the window for minutes when they were unpacked whole on its
    // thread: the package beside 8,000 folders of a file each and beside 128 chains of 500 folders.
    const auto package = qvxtest::loadBytes (updateContent().getChildFile ("QVX Stackard.pkg"));
    std::vector<qvxfixture::HostileStore::RawEntry> entries { { "QVX Stackard.pkg", package } };
    std::string chain;

    for (int i = 0; i < 499; ++i)
        chain += "a/";

    for (int i = 0; i < 8000; ++i)
        entries.push_back ({ "folder" + std::to_string (i) + "/file", "x" });

    for (int i = 0; i < 128; ++i)
        entries.push_back ({ "chain" + std::to_string (i) + "/" + chain, {} });

    const auto archive = cacheFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");
    qvxtest::saveBytes (archive, qvxfixture::HostileStore::writeZipOfRawNames (entries));

    {
        const auto unpacked = unpackClientUpdate (archive);
        ASSERT_NE (unpacked.folder, nullptr);
        EXPECT_EQ (unpacked.folder->getFolder().findChildFiles (juce::File::findFilesAndDirectories, true),
                   juce::Array<juce::File> { unpacked.package });
        EXPECT_EQ (qvxtest::loadBytes (unpacked.package), package);
    }

    // Work for a thread, which stops when it is asked to (or the program ends).
    {
        const auto stopped = unpackClientUpdate (archive, [] { return true; });
        EXPECT_EQ (stopped.package, juce::File());
        EXPECT_EQ (stopped.warning, "The extraction was stopped: the program is ending.");
    }

    EXPECT_TRUE (install (archive));
    EXPECT_EQ (machine.installRoot.getChildFile ("opt/QVX Stackard/version.txt").loadFileAsString(), "1.0.4");
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (ClientUpdate, ThePackageIsTakenOutOnAThreadWhichAnInstallerThatGoesStops)
{
    // A package of 8 MB: whatever thread takes it out reads it all.
    juce::MemoryBlock filler (8 << 20);
    juce::Random (5).fillBitsRandomly (filler.getData(), filler.getSize());
    const auto archive = cacheFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");
    qvxtest::saveBytes (archive,
                        qvxfixture::HostileStore::writeZipOfRawNames (
                            { { "QVX Stackard.pkg",
                                std::string (static_cast<const char*> (filler.getData()), filler.getSize()) } }));

    const auto readBefore = qvxtest::bytesReadByThisThread();
    bool told = false;

    {
        ClientUpdateInstaller installer;
        installer.install (archive, [&told] (bool) { told = true; });
        EXPECT_TRUE (installer.isInstalling());
        EXPECT_LT (qvxtest::bytesReadByThisThread() - readBefore, 1 << 20) << "the package is read elsewhere";
    }

    // Gone at once: its result is never told, nothing is installed, and its folder went.
    auto later = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([later] { *later = true; });
    ASSERT_TRUE (qvxtest::pumpUntil ([later] { return *later; }));
    EXPECT_FALSE (told);
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (ClientUpdate, OnlyAWholeZipHoldingThePackageIsAnUpdatePackage)
{
    const auto good = cacheUpdate ("1.0.4", updateContent());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));

    // The package's bytes overwritten with zeros in the middle, the zip's directory intact: the
    // package is the archive's only entry, its bytes follow its 46-byte local header.
    juce::MemoryBlock damaged (bytes);
    juce::ZipFile zip (good);
    ASSERT_EQ (zip.getNumEntries(), 1);
    ASSERT_GT (zip.getEntry (0)->uncompressedSize, 150);
    damaged.fillWith (0);
    damaged.copyFrom (bytes.getData(), 0, 60);
    damaged.copyFrom (static_cast<const char*> (bytes.getData()) + 100, 100, bytes.getSize() - 100);

    const auto write = [this] (const juce::String& version, const void* data, size_t size) {
        const auto archive = cacheFolder().getChildFile (version).getChildFile ("QVX Stackard Mac.zip");
        archive.getParentDirectory().createDirectory();
        EXPECT_TRUE (archive.replaceWithData (data, size));
        return archive;
    };

    good.copyFileTo (good.withFileExtension (".ZIP"));

    // Zips that claim more than an update may hold: the hostile store's bomb (one entry of 4 GB), and
    // the package beside an entry that claims 300 MB; and a package that holds more than it claims.
    const auto& bomb = qvxfixture::HostileStore::getUpdateBomb();
    const auto content = updateContent();
    qvxtest::writeTextFile (content.getChildFile ("Extras/readme.txt"), "read me");
    const auto withExtra = cacheUpdate ("1.0.11", content);
    juce::MemoryBlock extraBytes;
    ASSERT_TRUE (withExtra.loadFileAsData (extraBytes));
    const auto claimingExtra =
        qvxfixture::HostileStore::claimEntrySize (std::string (static_cast<const char*> (extraBytes.getData()),
                                                               extraBytes.getSize()),
                                                  "readme.txt", 300u << 20);
    const auto lying =
        qvxfixture::HostileStore::claimEntrySize (std::string (static_cast<const char*> (bytes.getData()),
                                                               bytes.getSize()),
                                                  "QVX Stackard.pkg", 100);

    // A package is an update when its zip's directory says so (quick) and when its bytes, read
    // through, are what the directory claims.
    const struct
    {
        const char* what;
        juce::File archive;
        bool holdsPackage, isPackage;
    } cases[] = {
        { "a whole update", good, true, true },
        { "a download of Content-Length 0", write ("1.0.5", "", 0), false, false },
        { "a download cut to half its length", write ("1.0.6", bytes.getData(), bytes.getSize() / 2), false, false },
        { "cut before the zip's end record", write ("1.0.7", bytes.getData(), bytes.getSize() - 22), false, false },
        { "the package's bytes damaged", write ("1.0.8", damaged.getData(), damaged.getSize()), true, false },
        { "the package in a folder", cacheUpdate ("1.0.9", updateContent ("Packages/QVX Stackard.pkg")), false, false },
        { "no zip at all", write ("1.0.10", "<html>Not found</html>", 22), false, false },
        { "not named .zip", good.withFileExtension (".ZIP"), false, false },
        { "missing", good.getSiblingFile ("missing.zip"), false, false },
        { "a package of 4 GB", write ("1.0.12", bomb.data(), bomb.size()), false, false },
        { "the package beside another entry", withExtra, true, true },
        { "an entry beside it claims 300 MB", write ("1.0.13", claimingExtra.data(), claimingExtra.size()), false,
          false },
        { "a package that holds more than it claims", write ("1.0.14", lying.data(), lying.size()), true, false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (holdsClientUpdatePackage (c.archive), c.holdsPackage) << c.what;
        EXPECT_EQ (isClientUpdatePackage (c.archive), c.isPackage) << c.what;
    }

    // Unpacking a bomb is refused before anything is written.
    EXPECT_FALSE (install (cacheFolder().getChildFile ("1.0.12/QVX Stackard Mac.zip")));
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].message,
               "The update archive unpacks to 3.7 GB, more than the 256 MB an update may take.");
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());

    // What is no package goes with its version folder, unless something else is in it.
    const auto cut = cacheFolder().getChildFile ("1.0.6/QVX Stackard Mac.zip");
    discardClientUpdate (cut);
    EXPECT_FALSE (cut.getParentDirectory().exists());

    discardClientUpdate (good.withFileExtension (".ZIP"));
    EXPECT_FALSE (good.withFileExtension (".ZIP").exists());
    EXPECT_TRUE (good.existsAsFile());
}

TEST_F (ClientUpdate, AnUpdateWhoseZipIsWrongIsNoPackageAndInstallsNothing)
{
    // The package stored, with 64 KB of random bytes beside its payload: damage keeps every size.
    juce::MemoryBlock random (65536);
    juce::Random (3).fillBitsRandomly (random.getData(), random.getSize());
    const auto package = qvxtest::makeZipBytes (
        { { "Payload/opt/QVX Stackard/version.txt", "1.0.4", 6 },
          { "Resources/filler.bin", std::string (static_cast<const char*> (random.getData()), random.getSize()), 0 } });
    const auto good = qvxtest::makeZipBytes ({ { "QVX Stackard.pkg", package, 0 } });
    const auto archive = cacheFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");
    qvxtest::saveBytes (archive, good);
    ASSERT_TRUE (isClientUpdatePackage (archive));

    // Only the directory is read at a start: what is wrong with it tells there; damaged bytes behind
    // a whole directory tell when the package is read through after its download.
    for (auto& c : qvxtest::makeDamagedZips (good, "QVX Stackard.pkg"))
    {
        SCOPED_TRACE (c.what);
        qvxtest::saveBytes (archive, c.bytes);
        EXPECT_EQ (holdsClientUpdatePackage (archive), c.directoryWhole);
        EXPECT_FALSE (isClientUpdatePackage (archive));
    }

    // Installed all the same (a package damaged in the cache after its check): nothing is installed,
    // the warning says why.
    for (auto& c : qvxtest::makeDamagedZips (good, "QVX Stackard.pkg"))
    {
        SCOPED_TRACE (c.what);
        dialogs.asked.clear();
        qvxtest::saveBytes (archive, c.bytes);
        EXPECT_FALSE (install (archive));
        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_TRUE (dialogs.asked[0].message.contains (c.error.isEmpty() ? "empty or damaged" : c.error))
            << dialogs.asked[0].message;
    }

    EXPECT_FALSE (machine.installRoot.getChildFile ("opt").exists());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (ClientUpdate, EntryNamesThatAreNoPlainPathsMakeNoPackageAndTouchNothing)
{
    // Beside the temporary folders the update is unpacked in, as in the system's temporary folder.
    const auto beside = machine.temporary.getChildFile ("beside.txt");
    qvxtest::writeTextFile (beside, "keep");
    const auto package = qvxtest::makeZipBytes ({ { "Payload/opt/QVX Stackard/version.txt", "1.0.4", 6 } });
    const auto archive = cacheFolder().getChildFile ("1.0.4/QVX Stackard Mac.zip");
    const auto update = [&] (const std::string& name) {
        qvxtest::saveBytes (archive,
                            qvxfixture::HostileStore::writeZipOfRawNames (
                                { { "QVX Stackard.pkg", package }, { name, {} } }));
    };

    // One ".." for each folder of an update's temporary folder and one more: "~r..." without "/".
    std::string climb;

    for (int i = machine.temporary.getFullPathName().retainCharacters ("/").length() + 1; i >= 0; --i)
        climb += "../";

    for (auto& name : { std::string (".."), std::string ("."), climb + "~" + std::string (400, 'r') })
    {
        SCOPED_TRACE (name);
        dialogs.asked.clear();
        update (name);
        EXPECT_FALSE (holdsClientUpdatePackage (archive));
        EXPECT_FALSE (install (archive));
        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_TRUE (dialogs.asked[0].message.contains ("could lead outside its folder")) << dialogs.asked[0].message;
        EXPECT_EQ (beside.loadFileAsString(), "keep");
        EXPECT_EQ (machine.leftInTemporaryFolder(), juce::Array<juce::File> { beside });
    }

    // A name in a legacy code page is a name like any other.
    update ("\xc0" + std::string (200, 'A') + ".txt");
    EXPECT_TRUE (isClientUpdatePackage (archive));
    EXPECT_TRUE (install (archive));
    EXPECT_EQ (machine.installRoot.getChildFile ("opt/QVX Stackard/version.txt").loadFileAsString(), "1.0.4");
    EXPECT_EQ (machine.leftInTemporaryFolder(), juce::Array<juce::File> { beside });
}
