/*
 * Tests the main window built directly, without an application object: its first-start size,
 * place, colour and title-bar buttons, the limits its constrainer keeps, how a window state stored
 * in the preferences is restored or ignored, and that becoming active hands the keyboard focus to
 * the main component. The fixture resets the program's data before and after each test, and
 * destroys any window first in TearDown. open() builds a window and pumps messages until it shows;
 * tests that open several windows set window to nullptr between them, so only one exists at a
 * time.
 */
#include "app/MainComponent.h"
#include "app/QVXLibrary.h"
#include "settings/PreferenceStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class MainWindowGui : public ::testing::Test
{
protected:
    void SetUp() override { qvxtest::resetProgramData(); }

    void TearDown() override
    {
        // The window is destroyed before the data is reset, so the reset is the last thing to
        // touch the program's data.
        window = nullptr;
        qvxtest::resetProgramData();
    }

    QVXLibrary::MainWindow& open()
    {
        window = std::make_unique<QVXLibrary::MainWindow> ("QVX Stackard");
        // The window shows asynchronously; pumping first lets callers read its real bounds and
        // peer.
        qvxtest::pumpUntil ([this] { return window->isShowing(); });
        return *window;
    }

    std::unique_ptr<QVXLibrary::MainWindow> window;
};
} // namespace

TEST_F (MainWindowGui, FirstStartIsCentredAt700By800WithTheMainComponentInside)
{
    auto& w = open();

    EXPECT_EQ (w.getName(), "QVX Stackard");
    EXPECT_TRUE (w.isUsingNativeTitleBar());
    EXPECT_EQ (w.getWidth(), 700);
    EXPECT_EQ (w.getHeight(), 800);
    EXPECT_EQ (w.getBackgroundColour(), juce::Colour (0xff202020));
    // Bit tests on the style flags: the maximise button is absent, while minimise and close are
    // present.
    EXPECT_EQ (w.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_NE (w.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (w.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);

    const auto mainArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Checked to within a pixel, since an odd difference between the area and 700 by 800 rounds
    // the centre.
    EXPECT_NEAR (w.getBounds().getCentreX(), mainArea.getCentreX(), 1);
    EXPECT_NEAR (w.getBounds().getCentreY(), mainArea.getCentreY(), 1);

    auto* content = dynamic_cast<MainComponent*> (w.getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getBounds(), w.getLocalBounds());

    // The main component wrote the default settings while it was built.
    EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("onlineMode"), "true");
}

TEST_F (MainWindowGui, SizeLimitsHoldWhenTheEdgesAreDragged)
{
    auto& w = open();
    auto* constrainer = w.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // The expected maximum height is that of all displays together, taken from the total bounds of
    // their user areas.
    const auto screenHeight = juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getHeight();
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 700);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1000);
    EXPECT_EQ (constrainer->getMaximumHeight(), screenHeight);

    // The X window is made after the limits were set: its peer holds them all the same (JUCE sends
    // them to the window manager from there).
    auto* peer = w.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getConstrainer(), constrainer);
    EXPECT_NE (peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable, 0);

    struct Drag
    {
        juce::Rectangle<int> wanted;
        int width, height;
    };

    // Each drag asks for bounds and expects the clamped size: 100 by 100 rises to the 640 by 700
    // minimum, 5000 by 5000 falls to 1000 wide and the screen height, and 800 by 750 lies inside
    // the limits and is kept.
    for (auto drag : { Drag { { 10, 10, 100, 100 }, 640, 700 }, Drag { { 10, 10, 5000, 5000 }, 1000, screenHeight },
                       Drag { { 10, 10, 800, 750 }, 800, 750 } })
    {
        w.setBoundsConstrained (drag.wanted);
        EXPECT_EQ (w.getWidth(), drag.width);
        EXPECT_EQ (w.getHeight(), drag.height);
    }
}

TEST_F (MainWindowGui, StoredWindowStateIsRestoredAndTheCloseButtonStoresIt)
{
    PreferenceStore::getInstance()->getPreference ("window");
    // The stored state is x, y, width and height, the form that getWindowStateAsString gives back
    // below.
    PreferenceStore::getInstance()->setPreference ("window", "40 50 820 760");

    auto& w = open();
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (40, 50, 820, 760));

    w.setBounds (60, 70, 900, 720);
    w.closeButtonPressed(); // no application object here, so only the state is stored
    EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("window"), w.getWindowStateAsString());
    EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("window"), "60 70 900 720");
}

TEST_F (MainWindowGui, AWindowStoredMaximisedComesBackMaximised)
{
    // The fs prefix marks the stored state as full screen.
    PreferenceStore::getInstance()->setPreference ("window", "fs 40 50 820 760");

    auto& w = open();
    EXPECT_TRUE (w.isFullScreen());
}

TEST_F (MainWindowGui, UnreadableStoredStateNeitherMovesNorCentresTheWindow)
{
    PreferenceStore::getInstance()->getPreference ("window");
    PreferenceStore::getInstance()->setPreference ("window", "rubbish");

    auto& w = open();
    const auto mainArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // An unreadable state is ignored, so the window keeps neither the centred place nor the 700
    // width of a first start.
    EXPECT_NE (w.getBounds().getCentre(), mainArea.getCentre());
    EXPECT_NE (w.getWidth(), 700);
}

TEST_F (MainWindowGui, AStoredStateOfNumbersBeyondAnyDesktopIsAsUnreadableAsRubbish)
{
    // JUCE adds and multiplies the stored numbers as ints: these overflow them.
    PreferenceStore::getInstance()->getPreference ("window");
    PreferenceStore::getInstance()->setPreference ("window", "rubbish");
    // The place a window takes with an unreadable state is the reference that each overflowing
    // state must match.
    const auto unreadPlace = open().getBounds();
    window = nullptr;

    // Each state is out of range in a different part: the position, the size, a full-screen state,
    // a frame suffix, and a single very large width.
    for (const auto* state : { "2147483000 2147483000 820 760", "40 50 2147483647 2147483647",
                               "fs 2147483647 2147483647 2147483647 2147483647",
                               "40 50 820 760 frame 2147483647 -2147483648 5 5", "40 50 8200000 760" })
    {
        SCOPED_TRACE (state);
        PreferenceStore::getInstance()->setPreference ("window", state);
        auto& w = open();
        EXPECT_EQ (w.getBounds(), unreadPlace);
        EXPECT_FALSE (w.isFullScreen());
        window = nullptr;
    }

    // Six digits are still read.
    PreferenceStore::getInstance()->setPreference ("window", "100000 50 820 760");
    EXPECT_NE (open().getBounds(), unreadPlace);
}

TEST_F (MainWindowGui, BecomingActiveGivesTheMainComponentTheKeyboardFocus)
{
    auto& w = open();
    auto* content = w.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->getWantsKeyboardFocus());

    // The pumpUntil result is not asserted, because activation depends on the window manager.
    // activeWindowStatusChanged is then called directly, so the hand-over of focus is tested even
    // if activation does not come within 2000.
    w.toFront (true);
    qvxtest::pumpUntil ([&] { return w.isActiveWindow(); }, 2000);
    w.activeWindowStatusChanged();
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return content->hasKeyboardFocus (false); }, 2000));
}
