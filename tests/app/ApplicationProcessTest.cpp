// Starts the real program: a first start opens the one window, a second start ends at once without
// a window, and closing the window stores its state before the program ends.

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
    const juce::StringArray environment { "HOME=" + home.getFolder().getFullPathName(), "XDG_CONFIG_HOME=" };
    const juce::String title ("QVX Stackard");
    ASSERT_EQ (countWindows (title), 0);

    qvxtest::ChildProgram first ({ QVX_APP_BINARY }, environment, home / "first.log");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return countWindows (title) == 1 || ! first.isRunning(); }, 20000))
        << (home / "first.log").loadFileAsString();
    ASSERT_TRUE (first.isRunning());

    qvxtest::ChildProgram second ({ QVX_APP_BINARY }, environment, home / "second.log");
    EXPECT_GE (second.waitForExit (10000), 0) << "a second start must end by itself";
    EXPECT_EQ (countWindows (title), 1);
    EXPECT_TRUE (first.isRunning());

    const auto preferences = home.getFolder().getChildFile (".config/Brinmoor Labs/QVX Stackard/preferences.conf");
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
