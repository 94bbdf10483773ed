// Starts the real program: without a display it ends with a failure; a first start opens the one
// window, a second start of the same user ends at once without a window while another user's copy
// runs beside it (also when the data folder cannot hold the lock's file, whatever the second
// start's environment), a start removes what a killed write or installation left, and closing the
// window stores its state before the program ends.

#include "settings/DataFolders.h"
#include "support/ChildProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using qvxtest::countWindows;

TEST (ApplicationProcessGui, SingleInstanceAndTheCloseButtonStoresTheWindow)
{
    qvxtest::ScratchFolder home ("app-home");
    const auto temporary = home / "tmp";
    const juce::StringArray environment { "HOME=" + home.getFolder().getFullPathName(),
                                          "XDG_CONFIG_HOME=", "TMPDIR=" + temporary.getFullPathName() };
    const juce::String title ("QVX Stackard");
    ASSERT_EQ (countWindows (title), 0);

    // A cache write that a kill interrupted an hour ago.
    const auto dataFolder = home.getFolder().getChildFile (".config/Brinmoor Labs/QVX Stackard");
    const auto leftByAKill = dataFolder.getChildFile ("cache/.library.conf.tmp-Kd93hX");
    ASSERT_TRUE (leftByAKill.getParentDirectory().createDirectory());
    ASSERT_TRUE (leftByAKill.replaceWithText ("{ \"software\": ["));
    ASSERT_TRUE (leftByAKill.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    // And the folder of an installation that a kill interrupted, with the unpacked package in it.
    const auto installFolderLeft = temporary.getChildFile ("qvx-install-Kd93hX");
    ASSERT_TRUE (installFolderLeft.createDirectory());
    ASSERT_TRUE (installFolderLeft.getChildFile ("Echo Tape.pkg").replaceWithText ("package"));
    ASSERT_TRUE (
        installFolderLeft.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    qvxtest::ChildProgram first ({ QVX_APP_BINARY }, environment, home / "first.log");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 1 || ! first.isRunning(); }, 20000))
        << (home / "first.log").loadFileAsString();
    ASSERT_TRUE (first.isRunning());

    // Removed beside the start, by the copy that holds the lock.
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! leftByAKill.exists() && ! installFolderLeft.exists(); }, 10000));

    qvxtest::ChildProgram second ({ QVX_APP_BINARY }, environment, home / "second.log");
    EXPECT_EQ (second.waitForExit (10000), 0) << "a second start must end by itself";
    EXPECT_EQ (countWindows (title), 1);
    EXPECT_TRUE (first.isRunning());

    // Another user (another home, another data folder) runs a copy of their own at the same time.
    qvxtest::ScratchFolder otherHome ("app-other-home");
    qvxtest::ChildProgram other ({ QVX_APP_BINARY },
                                 { "HOME=" + otherHome.getFolder().getFullPathName(), "XDG_CONFIG_HOME=" },
                                 otherHome / "other.log");
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 2 || ! other.isRunning(); }, 20000))
        << (otherHome / "other.log").loadFileAsString();
    EXPECT_TRUE (other.isRunning()) << "another user's copy must run";
    other.kill();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 1; }, 10000));

    const auto preferences = dataFolder.getChildFile ("preferences.conf");
    EXPECT_FALSE (preferences.loadFileAsString().contains ("\"window\""));

    EXPECT_EQ (qvxtest::closeWindowUntilEnded (first, title), 0);
    EXPECT_TRUE (preferences.loadFileAsString().contains ("\"window\": \"")) << preferences.loadFileAsString();
}

TEST (ApplicationProcessGui, WithADataFolderThatCannotHoldTheLockOneCopyRunsWhateverItsEnvironment)
{
    // A folder where the lock's file belongs: the data folder cannot hold it (as an immutable or
    // unwritable folder cannot, which a test cannot make for root).
    qvxtest::ScratchFolder home ("app-unusable-home");
    const auto dataFolder = home.getFolder().getChildFile (".config/Brinmoor Labs/QVX Stackard");
    ASSERT_TRUE (dataFolder.getChildFile ("instance.lock").createDirectory());

    const auto homeLink = home / "home-link";
    const auto runtime = home / "runtime";
    ASSERT_TRUE (home.getFolder().createSymbolicLink (homeLink, true));
    ASSERT_TRUE (runtime.createDirectory() && (home / "tmp-1").createDirectory() && (home / "tmp-2").createDirectory());
    ASSERT_EQ (::chmod (runtime.getFullPathName().toRawUTF8(), 0700), 0);

    const auto environment = [&] (const juce::File& homeSpelt, const juce::String& temporary,
                                  const juce::String& runtimeFolder) {
        return juce::StringArray { "HOME=" + homeSpelt.getFullPathName(), "XDG_CONFIG_HOME=", "TMPDIR=" + temporary,
                                   "XDG_RUNTIME_DIR=" + runtimeFolder };
    };
    const auto firstEnvironment =
        environment (home.getFolder(), (home / "tmp-1").getFullPathName(), runtime.getFullPathName());

    const juce::String title ("QVX Stackard");
    ASSERT_EQ (countWindows (title), 0);
    qvxtest::ChildProgram first ({ QVX_APP_BINARY }, firstEnvironment, home / "first.log");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 1 || ! first.isRunning(); }, 20000))
        << (home / "first.log").loadFileAsString();
    ASSERT_TRUE (first.isRunning());

    const struct
    {
        const char* name;
        juce::StringArray environment;
    } seconds[] = {
        { "another TMPDIR",
          environment (home.getFolder(), (home / "tmp-2").getFullPathName(), runtime.getFullPathName()) },
        { "no XDG_RUNTIME_DIR", environment (home.getFolder(), (home / "tmp-1").getFullPathName(), {}) },
        { "HOME through a link",
          environment (homeLink, (home / "tmp-1").getFullPathName(), runtime.getFullPathName()) },
        { "no folder to write in", environment (home.getFolder(), "/nonexistent", {}) },
    };

    for (auto& second : seconds)
    {
        SCOPED_TRACE (second.name);
        const auto log = home / (juce::String (second.name).replace (" ", "-") + ".log");
        qvxtest::ChildProgram start ({ QVX_APP_BINARY }, second.environment, log);
        EXPECT_EQ (start.waitForExit (10000), 0) << "a second start must end by itself\n" << log.loadFileAsString();
        EXPECT_EQ (countWindows (title), 1);
    }

    // Killed, the running copy leaves nothing behind that stops the next start.
    first.kill();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 0; }, 10000));
    qvxtest::ChildProgram next ({ QVX_APP_BINARY }, seconds[1].environment, home / "next.log");
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 1 || ! next.isRunning(); }, 20000))
        << (home / "next.log").loadFileAsString();
    EXPECT_TRUE (next.isRunning()) << (home / "next.log").loadFileAsString();
    next.kill();
}

TEST (ApplicationProcess, WithoutADisplayItSaysSoAndEndsWithAFailure)
{
    // DISPLAY names an X server that is not there: JUCE knows no screen then. (An empty DISPLAY is
    // no test of it: JUCE takes it for ":0".)
    int number = 900;

    while (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists()
           || juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
        ++number;

    qvxtest::ScratchFolder home ("app-no-display");
    const auto log = home / "program.log";
    qvxtest::ChildProgram program ({ QVX_APP_BINARY },
                                   { "HOME=" + home.getFolder().getFullPathName(),
                                     "XDG_CONFIG_HOME=", "DISPLAY=:" + juce::String (number) },
                                   log);
    EXPECT_EQ (program.waitForExit (20000), 1) << log.loadFileAsString();
    EXPECT_TRUE (log.loadFileAsString().contains ("no display to open the window on")) << log.loadFileAsString();
}
