// The built program's life in its real window, against the demo store: what it shows when no web
// browser can be started, how it closes while an installation runs, and how it ends after the
// answer to its own update.

#include "DemoStore.h"
#include "support/DemoProgram.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
const juce::String programTitle ("QVX Stackard");

/** The program in a new profile whose plug-in folders were confirmed before, the demo store, an
    xdg-open that records what it was asked and fails, and stand-in installer tools whose package
    installer waits until the test lets it go. */
class ProgramLifeGui : public qvxtest::DemoProgram
{
protected:
    ProgramLifeGui()
        : DemoProgram ("program-life")
    {
    }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "Installations run their privileged lines as they are only for root.";

        ASSERT_NO_FATAL_FAILURE (
            makeMachine (Launch::later, "exit 3\n",
                         "touch " + quoted (installerStarted) + "\nwhile [ ! -e " + quoted (installerRelease)
                             + " ]; do sleep 0.05; done\nexec '" QVX_STANDINS_DIR "/qvx-installer' \"$@\"\n"));
        ASSERT_TRUE (startStore());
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

    /** Starts the program with the window map in probe and waits until it shows the library. */
    ::testing::AssertionResult startAndShowLibrary()
    {
        program = startProgram ("program", probe);

        if (driver.waitFor (
                [] (const qvxtest::WindowMap& m) { return m.has ("row:Lumen Tuner.install") && ! m.has ("progress"); },
                30000))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << driver.last.describe() << logOf ("program").loadFileAsString();
    }

    static int countWindows() { return qvxtest::countWindows (programTitle); }

    juce::File installerStarted = scratch / "installer.started";
    juce::File installerRelease = scratch / "installer.release";
};
} // namespace

TEST_F (ProgramLifeGui, APageNoBrowserCanOpenIsShownInAMessageBox)
{
    using Map = qvxtest::WindowMap;
    ASSERT_TRUE (startAndShowLibrary());

    // xdg-open finds no browser: the program says so and gives the address to open by hand.
    const auto openTheManual = [this] {
        if (! driver.openMenu ("header.menu", "menu.item:Feedback and support")
            || ! driver.moveTo ("menu.item:Feedback and support", 2000)
            || ! driver.click ("menu.item:QVX Stackard manual", 2000))
            return ::testing::AssertionFailure() << "the manual's menu item";

        if (! driver.waitFor ([] (const Map& m) { return m.text ("alert") == "Web Browser Not Available"; }))
            return ::testing::AssertionFailure() << driver.last.describe();

        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE (openTheManual());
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

    // "OK" only closes the box: the clipboard keeps what it held.
    juce::SystemClipboard::copyTextToClipboard ("kept");
    ASSERT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept");
    ASSERT_TRUE (openTheManual());
    ASSERT_TRUE (driver.click ("alert.button:OK"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return ! m.has ("alert"); }));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept");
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
    const auto secondLog = logOf ("second");
    EXPECT_TRUE (qvxtest::pumpUntil (
        [&] { return secondLog.loadFileAsString().contains ("is closing on this profile: waiting for it"); }, 20000))
        << secondLog.loadFileAsString();
    EXPECT_TRUE (second->isRunning()) << secondLog.loadFileAsString();
    EXPECT_EQ (countWindows(), 0);

    // The installation ends as it would have with the window open; then the program does.
    ASSERT_TRUE (installerRelease.create());
    EXPECT_EQ (first->waitForExit (30000), 0);
    EXPECT_TRUE (folderOf (PluginFormatTable::vst3).getChildFile ("Lumen Tuner.vst3").isDirectory());

    // The waiting start opens its window then.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows() == 1 || ! second->isRunning(); }, 20000))
        << secondLog.loadFileAsString();
    ASSERT_TRUE (second->isRunning());

    EXPECT_EQ (qvxtest::closeWindowUntilEnded (*second, programTitle), 0);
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
        ASSERT_TRUE (startStore (demoNamingClients (c.minVersion, "1.0.4")));
        program = startProgram ("update", probe);

        ASSERT_TRUE (driver.waitFor (
            [&] (const Map& m) {
                return m.text ("alert") == updateTitle && m.has ("alert.button:" + juce::String (c.button));
            },
            30000))
            << driver.last.describe() << logOf ("update").loadFileAsString();

        // The box gets the keyboard focus as a window manager would give it.
        const auto box = qvxtest::WindowDriver::findWindow (updateTitle);
        ASSERT_TRUE (box.isNotEmpty());
        ASSERT_TRUE (qvxtest::WindowDriver::focusWindow (box));
        ASSERT_TRUE (qvxtest::WindowDriver::pressKey (c.key));

        // The program ends, its box and window with it, and lets the next copy start.
        EXPECT_EQ (program->waitForExit (20000), 0) << logOf ("update").loadFileAsString();
        EXPECT_FALSE (qvxtest::listWindowTitles().contains (updateTitle));
        EXPECT_EQ (countWindows(), 0);
        EXPECT_EQ (installedUpdate().existsAsFile(), c.installs);
        program = nullptr;
    }
}
