// Starts the real program: a first start opens the one window, a second start of the same user
// ends at once without a window while another user's copy runs beside it, a start removes what a
// killed write or installation left, and closing the window stores its state before the program ends.

#include "settings/DataFolders.h"
#include "support/ChildProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
int countWindows (const juce::String& title)
{
    int count = 0;
    for (auto& t : qvxtest::listWindowTitles())
        if (t == title)
            ++count;
    return count;
}
} // namespace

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

    // A loaded machine may still be settling the freshly shown window (JUCE re-creates the native
    // window while it opens), and a close request sent to the one being replaced is lost: ask again
    // until the program ends, as a user would click the close button again.
    int exitCode = -1;

    for (int attempt = 0; attempt < 15 && exitCode < 0; ++attempt)
    {
        qvxtest::requestWindowClose (title);
        exitCode = first.waitForExit (1000);
    }

    EXPECT_EQ (exitCode, 0);
    EXPECT_TRUE (preferences.loadFileAsString().contains ("\"window\": \"")) << preferences.loadFileAsString();
}
