/*
 * Tests the closable-page behaviour through a PluginConfigPage. A close-button click notifies each
 * registered listener once, the last added first, and a click from any other button notifies
 * nobody. With no listeners the click leaves the page in place. The button keeps its icon, its
 * colours and its top-right place, and stays above children added later. A separate test checks
 * that an InitialPage is empty at creation and paints nothing.
 */
#include "pages/ClosablePageView.h"
#include "pages/InitialPage.h"
#include "pages/PluginConfigPage.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Appends its id to a log shared between listeners, so one vector shows the order of calls across
// all of them, and keeps the page it was told about.
struct RecordingListener : ClosablePageView::PageListener
{
    RecordingListener (std::vector<int>& logToUse, int idToUse)
        : log (logToUse)
        , id (idToUse)
    {
    }

    void pageClosed (ClosablePageView* page) override
    {
        log.push_back (id);
        lastPage = page;
    }

    std::vector<int>& log;
    int id;
    ClosablePageView* lastPage = nullptr;
};
} // namespace

TEST (ClosablePageView, CloseButtonTellsEachListenerOnceFromTheLastAddedToTheFirst)
{
    PluginConfigPage page;
    std::vector<int> log;
    RecordingListener first (log, 1), second (log, 2), third (log, 3);

    page.addPageListener (&first);
    page.addPageListener (&second);
    // The second listener is added twice, yet the expected log holds 2 only once, so adding a
    // listener again does not register it twice.
    page.addPageListener (&second);
    page.addPageListener (&third);

    // The handler is called directly with the close button, with no mouse involved.
    page.buttonClicked (&page.closeButton);
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 }));
    // The page passes itself to its listeners.
    EXPECT_EQ (first.lastPage, &page);

    // Other buttons are not the close button.
    juce::TextButton other;
    log.clear();
    page.buttonClicked (&other);
    EXPECT_TRUE (log.empty());
}

TEST (ClosablePageView, ClickWithoutListenersDoesNothingAndTheButtonIsAnIconOnTop)
{
    juce::Component parent;
    PluginConfigPage page;
    parent.addAndMakeVisible (page);

    // With no listeners, the click neither detaches nor hides the page; only listeners act on a
    // close.
    page.buttonClicked (&page.closeButton);
    EXPECT_EQ (page.getParentComponent(), &parent);
    EXPECT_TRUE (page.isVisible());

    EXPECT_EQ (page.closeButton.getButtonText(), IconGlyphs::text (IconGlyphs::cross));
    EXPECT_EQ (page.closeButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff181818));
    EXPECT_EQ (page.closeButton.findColour (juce::TextButton::textColourOffId), juce::Colours::white);

    // Children a page adds later stay below the close button.
    juce::Component later;
    page.addAndMakeVisible (later);
    // The last child is the topmost one, so the close button stays in front of anything the page
    // adds afterwards.
    EXPECT_EQ (page.getChildren().getLast(), &page.closeButton);
}

TEST (ClosablePageView, CloseButtonSitsInTheTopRightCornerEvenOfANarrowPage)
{
    PluginConfigPage page;

    for (auto width : { 700, 54, 20 })
    {
        page.setSize (width, 300);
        // Width 700 gives x 646 and width 20 gives x -34: the button always stays 54 pixels from
        // the right edge, even when that puts it left of the page.
        EXPECT_EQ (page.closeButton.getBounds(), juce::Rectangle<int> (width - 54, 10, 34, 34));
    }
}

TEST (InitialPage, DrawsNothingAndCoversNothing)
{
    InitialPage page;
    EXPECT_TRUE (page.getBounds().isEmpty());
    EXPECT_EQ (page.getNumChildComponents(), 0);

    page.setSize (100, 100);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        page.paintEntireComponent (g, true);
    }

    // The image was cleared to transparent, so any non-zero alpha would mean the page painted
    // something.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
