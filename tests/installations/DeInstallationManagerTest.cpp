/*
 * Tests that the deinstallation manager removes a product's plug-in bundles, refuses any listed
 * path that is not one of them, treats titles literally and reports failures as text. Each run
 * sets the manager's title and file list, starts its thread, and pumps the message loop until the
 * recording listener gets one more result string. Elevation is switched through InstallerPlatform
 * to stand for a refused password. PATH is prefixed with a fake "rm" to show that the manager
 * checks the bundles are really gone.
 */
#include "installations/DeInstallationManager.h"
#include "installations/FormatScan.h"
#include "platform/InstallerPlatform.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using qvxtest::ScratchMachine;

using qvxtest::RecordingListener;

class DeInstallationManagerTest : public ::testing::Test
{
protected:
    // The listener is attached once for the fixture's life, so the results of every run pile up in
    // listener.results in order.
    DeInstallationManagerTest() { manager.addListener (&listener); }

    // Creates a bundle named title plus the format's extension, such as "Echo Tape.vst3", in that
    // format's plug-in folder, with version 1.0.0.
    juce::File bundle (const PluginFormat& format, const juce::String& title = "Echo Tape") const
    {
        const auto file = machine.folderOf (format).getChildFile (title + "." + format.extension);
        qvxtest::makeBundle (file, "1.0.0");
        return file;
    }

    // Returns the result of one run, or "(no result)" after 30 seconds; an empty file list still
    // starts the thread and yields a result.
    juce::String uninstall (const juce::String& title, const juce::Array<juce::File>& files)
    {
        // Counting earlier results lets the wait below and the read at the end see only this run's
        // result.
        const auto before = listener.results.size();
        manager.title = title;
        manager.filesToRemove = files;
        manager.startThread();

        if (! qvxtest::pumpUntil ([&] { return listener.results.size() > before; }, 30000))
            return "(no result)";

        // The result is posted just before the thread ends: the next run waits for that end.
        EXPECT_TRUE (manager.waitForThreadToExit (30000));
        return listener.results[before];
    }

    ScratchMachine machine;
    RecordingListener listener;
    DeInstallationManager manager;
};
} // namespace

TEST_F (DeInstallationManagerTest, RemovesTheProductsBundlesInOneStep)
{
    // The AAX folder has blanks, like the title; a copy in the home folder's twin counts too.
    const auto aax = bundle (PluginFormatTable::aax);
    const auto vst3 = bundle (PluginFormatTable::vst3);
    const auto homeVst = machine.homeTwinOf (PluginFormatTable::vst).getChildFile ("Echo Tape.vst");
    qvxtest::makeBundle (homeVst, "1.0.0");
    const auto otherProduct = bundle (PluginFormatTable::vst3, "Other Tape");
    // Never created: a listed bundle that does not exist does not make the run fail.
    const auto alreadyGone = machine.folderOf (PluginFormatTable::au).getChildFile ("Echo Tape.component");

    juce::var record (new juce::DynamicObject());
    record.getDynamicObject()->setProperty ("title", "Echo Tape");
    reanalyzeProduct (record);
    EXPECT_EQ (record["installed_vst3"].toString(), vst3.getFullPathName());
    EXPECT_EQ (record["installed_aax_version"].toString(), "1.0.0");

    EXPECT_EQ (uninstall ("Echo Tape", { vst3, aax, homeVst, alreadyGone }), "finished");
    reanalyzeProduct (record);
    EXPECT_FALSE (record.hasProperty ("installed_vst3"));
    EXPECT_FALSE (record.hasProperty ("installed_aax_version"));
    EXPECT_FALSE (aax.exists());
    EXPECT_FALSE (vst3.exists());
    EXPECT_FALSE (homeVst.exists());
    EXPECT_TRUE (otherProduct.isDirectory());
    // The run leaves its input list as given, the missing path included.
    EXPECT_EQ (manager.filesToRemove.size(), 4);
}

TEST_F (DeInstallationManagerTest, PathsThatAreNotTheProductsBundlesRemoveNothing)
{
    const auto vst3 = bundle (PluginFormatTable::vst3);
    const auto elsewhere = machine.scratch / "Documents/Echo Tape.vst3";
    elsewhere.createDirectory();

    // Each of these fails the whole run: a bundle outside the plug-in folders, another product's
    // bundle, the plug-in folder itself, and a bundle one folder deeper.
    for (auto& forged :
         { elsewhere, bundle (PluginFormatTable::vst3, "Other Tape"), machine.folderOf (PluginFormatTable::vst3),
           machine.folderOf (PluginFormatTable::vst3).getChildFile ("sub/Echo Tape.vst3") })
    {
        EXPECT_EQ (uninstall ("Echo Tape", { vst3, forged }),
                   "Failed to deinstall: " + forged.getFullPathName()
                       + " is not a plug-in of this product in a plug-in folder; nothing was removed.");
        // The genuine bundle listed first survives, so every path is checked before anything is
        // removed.
        EXPECT_TRUE (vst3.isDirectory());
        // The "sub" folder is never created, so that last path has no parent.
        EXPECT_TRUE (forged.exists() || ! forged.getParentDirectory().exists());
    }

    EXPECT_TRUE (elsewhere.isDirectory());

    // Without a usable title nothing can be matched.
    EXPECT_TRUE (uninstall ("..", { vst3 }).startsWith ("Failed to deinstall: "));
    EXPECT_TRUE (vst3.isDirectory());
}

TEST_F (DeInstallationManagerTest, HostileTitlesRemoveOnlyTheLiteralBundle)
{
    const juce::File marker ("/qvx-hostile-title-ran");
    // Cleared before and after, so a leftover file cannot decide the final check.
    marker.deleteFile();
    const auto keep = bundle (PluginFormatTable::vst3, "Echo Tape");

    // Shell quoting, command substitution, backticks and a glob; each run must remove only the
    // bundle whose name is the title as written.
    for (auto& title : { juce::String ("A\"; rm -rf \"$HOME\"; \""), juce::String ("$(touch qvx-hostile-title-ran)"),
                         juce::String ("`touch qvx-hostile-title-ran`"), juce::String ("*") })
    {
        const auto target = bundle (PluginFormatTable::vst3, title);
        EXPECT_EQ (uninstall (title, { target }), "finished") << title;
        EXPECT_FALSE (target.exists()) << title;
    }

    EXPECT_TRUE (keep.isDirectory());
    EXPECT_TRUE (machine.home.isDirectory());
    EXPECT_FALSE (marker.exists());
    marker.deleteFile();
}

TEST_F (DeInstallationManagerTest, RefusedRightsAndSurvivingBundlesFail)
{
    const auto vst3 = bundle (PluginFormatTable::vst3);

    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    EXPECT_EQ (uninstall ("Echo Tape", { vst3 }), "Failed to deinstall: User canceled.");
    EXPECT_TRUE (vst3.isDirectory());

    // Nothing to remove asks for nothing: this succeeds although rights would be refused.
    EXPECT_EQ (uninstall ("Echo Tape", {}), "finished");
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);

    // An "rm" that reports success but removes nothing: the bundle is still there, so the run failed.
    const auto fakeBin = machine.scratch / "bin";
    // A script that only exits with 0, put first on PATH so that it is found before the system's
    // "rm".
    qvxtest::writeTextFile (fakeBin.getChildFile ("rm"), "#!/bin/bash\nexit 0\n");
    fakeBin.getChildFile ("rm").setExecutePermission (true);
    // Kept so PATH is restored right after the run, before the expectations.
    const juce::String path (std::getenv ("PATH"));
    ::setenv ("PATH", (fakeBin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    const auto result = uninstall ("Echo Tape", { vst3 });
    ::setenv ("PATH", path.toRawUTF8(), 1);

    EXPECT_EQ (result, "Failed to deinstall: " + vst3.getFullPathName() + " could not be removed.");
    EXPECT_TRUE (vst3.isDirectory());
}
