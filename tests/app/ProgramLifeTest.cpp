// The built program's life in its real window, against the demo store: what it shows when no web
// browser can be started, how it closes while an installation runs, and how it ends after the
// answer to its own update.

#include "DemoStore.h"
#include "support/ChildProgram.h"
#include "support/InstallerFixtures.h"
#include "support/TestSupport.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
const juce::String programTitle ("QVX Stackard");

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName().replace ("'", "'\\''") + "'";
}

bool writeScript (const juce::File& file, const juce::String& body)
{
    return file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n") && file.setExecutePermission (true);
}

/** The program in a new profile whose plug-in folders were confirmed before, the demo store, an
    xdg-open that records what it was asked and fails, and stand-in installer tools whose package
    installer waits until the test lets it go. */
class ProgramLifeGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "Installations run their privileged lines as they are only for root.";

        for (auto* folder : { "Components", "VST", "VST3" })
            ASSERT_TRUE (pluginFolder().getChildFile (folder).createDirectory());

        ASSERT_TRUE (aaxFolder().createDirectory());
        ASSERT_TRUE (volumes.createDirectory());

        auto* preferences = new juce::DynamicObject();
        preferences->setProperty ("firstLaunchCompleted", "true");
        preferences->setProperty ("hideFreewareEula", "true");
        preferences->setProperty ("au_path", pluginFolder().getChildFile ("Components").getFullPathName());
        preferences->setProperty ("vst_path", pluginFolder().getChildFile ("VST").getFullPathName());
        preferences->setProperty ("vst3_path", pluginFolder().getChildFile ("VST3").getFullPathName());
        preferences->setProperty ("aax_path", aaxFolder().getFullPathName());
        ASSERT_TRUE (preferencesFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (preferencesFile().replaceWithText (juce::JSON::toString (juce::var (preferences))));

        ASSERT_TRUE (tools.createDirectory());
        ASSERT_TRUE (writeScript (tools.getChildFile ("xdg-open"),
                                  "printf '%s\\n' \"$*\" >> " + quoted (launches) + "\nexit 3\n"));
        ASSERT_TRUE (
            juce::File (QVX_STANDINS_DIR "/qvx-hdiutil").createSymbolicLink (tools.getChildFile ("qvx-hdiutil"), true));
        ASSERT_TRUE (writeScript (tools.getChildFile ("qvx-installer"),
                                  "touch " + quoted (installerStarted) + "\nwhile [ ! -e " + quoted (installerRelease)
                                      + " ]; do sleep 0.05; done\nexec '" QVX_STANDINS_DIR "/qvx-installer' \"$@\"\n"));

        startStore (qvxfixture::DemoStore::getDefaultFolder());
    }

    /** Starts the demo store over demoFolder in place of the one running. */
    void startStore (const juce::File& demoFolder)
    {
        store = nullptr;
        const auto portFile = scratch.getFolder().getNonexistentChildFile ("store", ".port");
        store = std::make_unique<qvxtest::ChildProgram> (juce::StringArray { QVX_BINARY_DIR
                                                                             "/tools/fixture-store/qvx-demo-store",
                                                                             "--port-file", portFile.getFullPathName(),
                                                                             "--demo", demoFolder.getFullPathName() },
                                                         juce::StringArray(), scratch / "store.log");
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return portFile.loadFileAsString().endsWithChar ('\n'); }, 10000));
        storeOrigin = "http://127.0.0.1:" + portFile.loadFileAsString().trim();
    }

    /** A copy of the demo folder whose catalog names these client versions. */
    juce::File demoNamingClients (const juce::String& minVersion, const juce::String& latestVersion)
    {
        const auto folder = scratch.getFolder().getNonexistentChildFile ("demo", "");
        EXPECT_TRUE (qvxfixture::DemoStore::getDefaultFolder().copyDirectoryTo (folder));
        const auto catalogFile = folder.getChildFile ("catalog.json");
        auto catalog = juce::JSON::parse (catalogFile);

        if (auto* object = catalog.getDynamicObject())
        {
            object->setProperty ("minClientVersion", minVersion);
            object->setProperty ("latestClientVersion", latestVersion);
        }

        EXPECT_TRUE (catalogFile.replaceWithText (juce::JSON::toString (catalog)));
        return folder;
    }

    /** The update package of version in the profile's installer cache, as a finished download
        leaves it: a stand-in package that installs installedUpdate(). */
    void cacheUpdate (const juce::String& version)
    {
        const auto payload = scratch.getFolder().getNonexistentChildFile ("payload", "");
        qvxtest::writeTextFile (payload.getChildFile ("Payload/opt/QVX Stackard/version.txt"), version);
        const auto content = scratch.getFolder().getNonexistentChildFile ("content", "");
        qvxtest::writeZip (content.getChildFile ("QVX Stackard.pkg"), payload);
        qvxtest::writeZip (home.getChildFile (".config/Brinmoor Labs/QVX Stackard/cache/installers/QVX Stackard")
                               .getChildFile (version)
                               .getChildFile ("QVX Stackard Mac.zip"),
                           content);
    }

    juce::File installedUpdate() const { return installRoot.getChildFile ("opt/QVX Stackard/version.txt"); }

    std::unique_ptr<qvxtest::ChildProgram> startProgram (const juce::String& name, const juce::File& mapFile)
    {
        return std::make_unique<qvxtest::ChildProgram> (
            juce::StringArray { QVX_APP_BINARY },
            juce::StringArray {
                "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=",
                "PATH=" + tools.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}),
                "QVX_STORE_URL=" + storeOrigin, "QVX_INSTALL_ROOT=" + installRoot.getFullPathName(),
                "QVX_VOLUMES_ROOT=" + volumes.getFullPathName(), "QVX_STANDINS_DIR=" + tools.getFullPathName(),
                "QVX_UI_PROBE=" + mapFile.getFullPathName() },
            scratch / (name + ".log"));
    }

    /** Starts the program with the window map in probe and waits until it shows the library. */
    ::testing::AssertionResult startAndShowLibrary()
    {
        program = startProgram ("program", probe);

        if (driver.waitFor (
                [] (const qvxtest::WindowMap& m) { return m.has ("row:Lumen Tuner.install") && ! m.has ("progress"); },
                30000))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << driver.last.describe() << (scratch / "program.log").loadFileAsString();
    }

    static int countWindows()
    {
        int count = 0;

        for (auto& title : qvxtest::listWindowTitles())
            if (title == programTitle)
                ++count;

        return count;
    }

    juce::File pluginFolder() const { return installRoot.getChildFile ("Library/Audio/Plug-Ins"); }
    juce::File aaxFolder() const
    {
        return installRoot.getChildFile ("Library/Application Support/Avid/Audio/Plug-Ins");
    }
    juce::File preferencesFile() const
    {
        return home.getChildFile (".config/Brinmoor Labs/QVX Stackard/preferences.conf");
    }

    qvxtest::ScratchFolder scratch { "program-life" };
    juce::File home = scratch / "home";
    juce::File installRoot = home.getChildFile ("root");
    juce::File volumes = scratch / "Volumes";
    juce::File tools = scratch / "tools";
    juce::File launches = scratch / "launched.txt";
    juce::File installerStarted = scratch / "installer.started";
    juce::File installerRelease = scratch / "installer.release";
    juce::File probe = scratch / "map.txt";
    juce::String storeOrigin;
    std::unique_ptr<qvxtest::ChildProgram> store, program;
    qvxtest::WindowDriver driver { probe };
};
} // namespace

TEST_F (ProgramLifeGui, APageNoBrowserCanOpenIsShownInAMessageBox)
{
    using Map = qvxtest::WindowMap;
    ASSERT_TRUE (startAndShowLibrary());

    // xdg-open finds no browser: the program says so and gives the address to open by hand.
    ASSERT_TRUE (driver.openMenu ("header.menu", "menu.item:Feedback and support"));
    ASSERT_TRUE (driver.moveTo ("menu.item:Feedback and support", 2000));
    ASSERT_TRUE (driver.click ("menu.item:QVX Stackard manual", 2000));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("alert") == "Web Browser Not Available"; }))
        << driver.last.describe();
    const auto address = launches.loadFileAsString().trim();
    EXPECT_TRUE (address.startsWith ("https://")) << address;

    // The address stands whole in a field of the box, and "Copy" puts it on the desktop's clipboard.
    EXPECT_EQ (driver.last.text ("alert.editor:0"), address);
    // (Reading the clipboard sends this process's claim to it before the program's.)
    juce::SystemClipboard::copyTextToClipboard ("something else");
    ASSERT_EQ (juce::SystemClipboard::getTextFromClipboard(), "something else");
    ASSERT_TRUE (driver.click ("alert.button:Copy"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return ! m.has ("alert"); }));
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return juce::SystemClipboard::getTextFromClipboard() == address; }, 10000))
        << juce::SystemClipboard::getTextFromClipboard();

    // "OK" only closes the box.
    ASSERT_TRUE (driver.openMenu ("header.menu", "menu.item:Feedback and support"));
    ASSERT_TRUE (driver.moveTo ("menu.item:Feedback and support", 2000));
    ASSERT_TRUE (driver.click ("menu.item:QVX Stackard manual", 2000));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("alert") == "Web Browser Not Available"; }))
        << driver.last.describe();
    ASSERT_TRUE (driver.click ("alert.button:OK"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return ! m.has ("alert"); }));
}

TEST_F (ProgramLifeGui, ClosingDuringAnInstallationTakesTheWindowAwayAndAStartWaitsForTheEnd)
{
    ASSERT_TRUE (startAndShowLibrary());
    auto& first = program;

    // The package installer runs, and goes on until the test lets it go.
    ASSERT_TRUE (driver.click ("row:Lumen Tuner.install"));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return installerStarted.exists(); }, 30000));

    // The window goes at once; the program stays for the installation.
    ASSERT_TRUE (qvxtest::requestWindowClose (programTitle));
    EXPECT_TRUE (qvxtest::pumpUntil ([] { return countWindows() == 0; }, 10000));
    EXPECT_TRUE (first->isRunning());

    // A start meanwhile waits for it, without a window of its own.
    auto second = startProgram ("second", scratch / "second-map.txt");
    const auto secondLog = scratch / "second.log";
    EXPECT_TRUE (qvxtest::pumpUntil (
        [&] { return secondLog.loadFileAsString().contains ("is closing on this profile: waiting for it"); }, 20000))
        << secondLog.loadFileAsString();
    EXPECT_TRUE (second->isRunning()) << secondLog.loadFileAsString();
    EXPECT_EQ (countWindows(), 0);

    // The installation ends as it would have with the window open; then the program does.
    ASSERT_TRUE (installerRelease.create());
    EXPECT_EQ (first->waitForExit (30000), 0);
    EXPECT_TRUE (pluginFolder().getChildFile ("VST3/Lumen Tuner.vst3").isDirectory());

    // The waiting start opens its window then.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows() == 1 || ! second->isRunning(); }, 20000))
        << secondLog.loadFileAsString();
    ASSERT_TRUE (second->isRunning());

    int exitCode = -1;

    for (int attempt = 0; attempt < 15 && exitCode < 0; ++attempt)
    {
        qvxtest::requestWindowClose (programTitle);
        exitCode = second->waitForExit (1000);
    }

    EXPECT_EQ (exitCode, 0);
}

TEST_F (ProgramLifeGui, AnsweringItsUpdateWithTheKeyboardEndsTheProgramPromptly)
{
    using Map = qvxtest::WindowMap;
    const juce::String updateTitle ("QVX Stackard update");

    struct Case
    {
        const char* what;
        const char* minVersion;
        const char* button;
        const char* key;
        bool installs;
    };

    // The keys only: no pointer moves, so no X event comes after the answer to wake the program.
    const Case cases[] = {
        { "Yes on the offer", "1.0.0", "Yes", "y", true },
        { "Ok on the required update", "1.0.4", "Ok", "Return", true },
        { "Cancel and quit application", "1.0.4", "Cancel and quit application", "Escape", false },
    };

    ASSERT_TRUE (installerRelease.create()); // the package installer does not wait here

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        installedUpdate().deleteFile();
        cacheUpdate ("1.0.4");
        startStore (demoNamingClients (c.minVersion, "1.0.4"));
        program = startProgram ("update", probe);

        ASSERT_TRUE (driver.waitFor (
            [&] (const Map& m) {
                return m.text ("alert") == updateTitle && m.has ("alert.button:" + juce::String (c.button));
            },
            30000))
            << driver.last.describe() << (scratch / "update.log").loadFileAsString();

        // The box gets the keyboard focus as a window manager would give it.
        const auto box = qvxtest::WindowDriver::findWindow (updateTitle);
        ASSERT_TRUE (box.isNotEmpty());
        ASSERT_TRUE (qvxtest::WindowDriver::focusWindow (box));
        ASSERT_TRUE (qvxtest::WindowDriver::pressKey (c.key));

        // The program ends, its box and window with it, and lets the next copy start.
        EXPECT_EQ (program->waitForExit (20000), 0) << (scratch / "update.log").loadFileAsString();
        EXPECT_FALSE (qvxtest::listWindowTitles().contains (updateTitle));
        EXPECT_EQ (countWindows(), 0);
        EXPECT_EQ (installedUpdate().existsAsFile(), c.installs);
        program = nullptr;
    }
}
