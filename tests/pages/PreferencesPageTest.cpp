/*
 * Tests the preferences page: the scroll step slider that reads, clamps and stores
 * "scrollStepSize" and tells its listeners, the four switches stored at once under fixed keys, the
 * layout of the column, and the button that opens the maker folder only when it exists. Listeners
 * log their ids into one shared vector, so the order in which they are told can be checked. The
 * last test runs the page inside the main component and checks that the stored step reaches the
 * library's scroll bar.
 */
#include "pages/PreferencesPage.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "support/MainComponentHarness.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using qvxtest::waitForPostedMessages;

// Records its id into a log shared by all recorders, so the log shows both how many listeners were
// told and in what order.
struct ChangeRecorder : PreferencesPage::Listener
{
    ChangeRecorder (std::vector<int>& logToUse, int idToUse)
        : log (logToUse)
        , id (idToUse)
    {
    }

    void preferencesChanged() override { log.push_back (id); }

    std::vector<int>& log;
    int id;
};

/** A preferences page on a fresh profile, with two listeners. */
class PreferencesPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        page.addListener (&first);
        page.addListener (&second);
        // first is added twice, yet the expected logs hold it once, so adding the same listener
        // again does not make it hear twice.
        page.addListener (&first);
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    static PreferenceStore& preferences() { return *PreferenceStore::getInstance(); }

    PreferencesPage page;
    std::vector<int> changes;
    ChangeRecorder first { changes, 1 }, second { changes, 2 };
};
} // namespace

// Each row starts with a fresh page, whose slider stands at 1. An empty preference gives the
// default step of 8; a stored value out of range is clamped to 50; one that does not read as a
// number in range shows 1, and since the slider does not move, nothing is stored or told.
TEST_F (PreferencesPageTest, ShowingTakesTheStoredStepAndStoresItOnlyWhenTheSliderMoved)
{
    struct Row
    {
        const char* stored;
        double shown;
        const char* storedAfter;
        bool told;
    };

    // A fresh slider stands at 1: "abc" reads as 0, is kept at 1, and so is no change.
    const Row rows[] = {
        { "", 8.0, "8", true },
        { "12", 12.0, "12", true },
        { "abc", 1.0, "abc", false },
        { "99", 50.0, "50", true },
        // No number the program can hold: read as "abc" is.
        { "1e2147483648", 1.0, "1e2147483648", false },
        { "1e999", 1.0, "1e999", false },
        { "nan", 1.0, "nan", false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("\"") + row.stored + "\"");
        preferences().setPreference ("scrollStepSize", row.stored);
        PreferencesPage fresh;
        fresh.addListener (&first);
        fresh.addListener (&second);
        changes.clear();

        fresh.pageShown();
        EXPECT_EQ (fresh.scrollStepSlider.getValue(), row.shown);
        // The slider's change arrives through a posted message, so nothing is stored or told until
        // those messages run.
        EXPECT_TRUE (changes.empty()) << "the slider tells a moment later";

        ASSERT_TRUE (waitForPostedMessages());
        EXPECT_EQ (preferences().getPreference ("scrollStepSize"), row.storedAfter);
        // When the value changed, each listener hears once, second before first.
        EXPECT_EQ (changes, (row.told ? std::vector<int> { 2, 1 } : std::vector<int> {}));

        // Shown again with the value it holds: nothing to store, nobody to tell.
        changes.clear();
        // Showing the page again with the value it already holds moves nothing, so nothing is
        // stored or told.
        fresh.pageShown();
        ASSERT_TRUE (waitForPostedMessages());
        EXPECT_TRUE (changes.empty());
    }
}

TEST_F (PreferencesPageTest, MovingTheSliderStoresAWholeNumberAndTellsEachListenerOnce)
{
    EXPECT_EQ (page.scrollStepSlider.getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (page.scrollStepSlider.getRange(), juce::Range<double> (1.0, 50.0));

    // A fractional value is stored as a whole number: 12.4 becomes "12".
    page.scrollStepSlider.setValue (12.4, juce::sendNotificationSync);
    EXPECT_EQ (preferences().getPreference ("scrollStepSize"), "12");
    EXPECT_EQ (changes, (std::vector<int> { 2, 1 }));

    page.scrollStepSlider.setValue (12.0, juce::sendNotificationSync);
    // The slider already holds 12, so setting 12 again sends nothing.
    EXPECT_EQ (changes.size(), 2u) << "no change, no message";

    page.scrollStepSlider.setValue (0.0, juce::sendNotificationSync);
    // A value below the range is clamped to 1 before it is stored.
    EXPECT_EQ (preferences().getPreference ("scrollStepSize"), "1");
}

TEST_F (PreferencesPageTest, SwitchesAreStoredAtOnceAndShownFromThePreferences)
{
    page.pageShown();
    ASSERT_TRUE (waitForPostedMessages());
    changes.clear();

    ASSERT_EQ (page.preferenceToggles.size(), 4);
    const juce::StringArray keys { "muteClientUpdateNotifications", "hideFreewareEula",
                                   "alwaysRefreshAfterReturnFromCheckout", "alwaysRefreshAfterRedeem" };
    EXPECT_EQ (page.preferenceKeys, keys);

    for (int row = 0; row < 4; ++row)
    {
        auto& toggle = *page.preferenceToggles[row];
        EXPECT_EQ (toggle.getButtonText(), page.preferenceTexts[row]);
        EXPECT_FALSE (toggle.getToggleState());

        // Each click stores the new state at once, as "true" or "false".
        ASSERT_TRUE (qvxtest::click (toggle));
        EXPECT_EQ (preferences().getPreference (keys[row]), "true");
        ASSERT_TRUE (qvxtest::click (toggle));
        EXPECT_EQ (preferences().getPreference (keys[row]), "false");
    }

    EXPECT_TRUE (changes.empty()) << "switches are read where they are needed; nobody is told";

    // Only "true" shows a switch on.
    const char* const stored[] = { "true", "false", "yes", "" };

    for (int row = 0; row < 4; ++row)
        preferences().setPreference (keys[row], stored[row]);

    // Showing the page reads the switches from the preferences again: only row 0, stored as
    // "true", shows on; "false", "yes" and "" show off.
    page.pageShown();

    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (page.preferenceToggles[row]->getToggleState(), row == 0) << keys[row];
}

// The column is 560 wide, centred across the page's width: (700 - 560) / 2 = 70 and (1000 - 560) /
// 2 = 220. Vertically, each extra pixel of height lowers the heading by half a pixel and adds half
// a pixel to the content: 800 tall moves the heading from 24 to 124 and the content height from
// 312 to 412.
TEST_F (PreferencesPageTest, LayoutCentresTheColumnAroundA600PixelPage)
{
    struct Row
    {
        int width, height;
        int x;   // the content's x on the page
        int top; // the heading's y inside the content
        int contentHeight;
    };

    // Lower than 600 the column rises and its heading is cut off at the content's top.
    const Row rows[] = {
        { 700, 600, 70, 24, 312 },
        { 700, 800, 70, 124, 412 },
        { 700, 500, 70, -26, 262 },
        { 1000, 600, 220, 24, 312 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        page.setSize (row.width, row.height);

        // t is how far the heading has moved from where it sits on a 600-pixel page; every row
        // below moves with it, so at 800 tall the slider sits at 100 + 80 = 180.
        const auto t = row.top - 24;
        EXPECT_EQ (page.contentComponent.getBounds(), juce::Rectangle<int> (row.x, 20, 560, row.contentHeight));
        EXPECT_EQ (page.closeButton.getBounds(), juce::Rectangle<int> (row.width - 54, 10, 34, 34));
        EXPECT_EQ (page.titleLabel.getBounds(), juce::Rectangle<int> (0, row.top, 560, 34));
        EXPECT_EQ (page.scrollStepLabel.getBounds(), juce::Rectangle<int> (0, t + 78, 160, 34));
        EXPECT_EQ (page.scrollStepSlider.getBounds(), juce::Rectangle<int> (170, t + 80, 60, 30));

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (page.preferenceToggles[i]->getBounds(), juce::Rectangle<int> (0, t + 122 + 34 * i, 560, 34));

        EXPECT_EQ (page.openFolderButton.getBounds(), juce::Rectangle<int> (0, t + 278, 240, 34));
    }
}

TEST_F (PreferencesPageTest, OpensTheMakerFolderOnlyWhenItExists)
{
    qvxtest::RecordingDesktop desktop;
    const juce::File makerFolder (getMakerFolder());
    // With the maker folder gone, the first click must open nothing.
    ASSERT_TRUE (makerFolder.deleteRecursively());

    ASSERT_TRUE (qvxtest::click (page.openFolderButton));
    EXPECT_TRUE (desktop.openedFolders.isEmpty());

    ASSERT_TRUE (makerFolder.createDirectory());
    ASSERT_TRUE (qvxtest::click (page.openFolderButton));
    ASSERT_EQ (desktop.openedFolders.size(), 1);
    // Once the folder exists, one click opens exactly that folder through the recording desktop.
    EXPECT_EQ (desktop.openedFolders[0], makerFolder);
    EXPECT_EQ (page.openFolderButton.getButtonText(), "Open library dir in finder");
}

//==============================================================================
// The page in the main component, which applies the step it stores.
using PreferencesPageGui = qvxtest::MainComponentHarness;

TEST_F (PreferencesPageGui, TheStepSetOnThePageScrollsTheLibrary)
{
    // Started in the main component, the page's stored step is applied to the library page's
    // vertical scroll bar.
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    auto& scrollBar = m.libraryPage.viewport.getVerticalScrollBar();

    // The first visit stores the usual step.
    m.showPage (PageIndex::preferencesPage);
    // The first visit stores the default step of 8 once the slider's posted message has run.
    ASSERT_TRUE (qvxtest::waitForPostedMessages());
    EXPECT_EQ (preferences().getPreference ("scrollStepSize"), "8");
    EXPECT_EQ (m.preferencesPage.contentComponent.getBounds(), juce::Rectangle<int> (70, 20, 560, 312 + 45))
        << "a 690 pixel tall page: the column 45 pixels lower";
    EXPECT_EQ (m.preferencesPage.titleLabel.getText(), "Application Preferences");

    m.preferencesPage.scrollStepSlider.setValue (20.0, juce::sendNotificationSync);
    // Moving the slider to 20 changes the library scroll bar's single step straight away.
    EXPECT_EQ (scrollBar.getSingleStepSize(), 20);
    snapshot (m, "preferences");

    // The close button leads back to the library page.
    ASSERT_TRUE (qvxtest::click (m.preferencesPage.closeButton));
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
}
