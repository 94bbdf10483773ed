#include "pages/ScrollableTextView.h"

#include <gtest/gtest.h>

namespace
{
juce::AttributedString textOfLines (int lineCount)
{
    juce::AttributedString text;

    for (int i = 0; i < lineCount; ++i)
        text.append ("Line " + juce::String (i) + " of the changelog\n", juce::Font (18.0f), juce::Colours::white);

    return text;
}

bool drawsAnything (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    }

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;

    return false;
}
} // namespace

TEST (ScrollableTextView, EmptyTextGivesAContentOfBothMarginsThatDrawsNothing)
{
    ScrollableTextView view;
    EXPECT_EQ (view.getViewedComponent(), &view.getContainer());

    view.setSize (300, 200);
    auto& content = view.getContainer();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 280, 20));
    EXPECT_FALSE (drawsAnything (content));

    view.setText (textOfLines (1));
    EXPECT_TRUE (drawsAnything (content));
}

TEST (ScrollableTextView, ContentIsAsTallAsItsTextAndFollowsTheViewWidth)
{
    ScrollableTextView view;
    view.setSize (400, 200);
    view.setText (textOfLines (3));

    auto& content = view.getContainer();
    const auto shortHeight = content.getHeight();
    EXPECT_EQ (content.getWidth(), 380);
    EXPECT_EQ (shortHeight, (int) (20.0 + content.getTextLayout().getHeight()));
    EXPECT_GT (shortHeight, 3 * 18);

    // Shorter than the view: nothing scrolls.
    view.setViewPosition (0, 100);
    EXPECT_EQ (view.getViewPositionY(), 0);

    // A narrower view wraps the lines: the content grows taller.
    view.setSize (120, 200);
    EXPECT_EQ (content.getWidth(), 100);
    EXPECT_GT (content.getHeight(), shortHeight);

    // Narrower than both margins: a width of 0, and the new text is laid out all the same.
    view.setSize (15, 200);
    view.setText (textOfLines (7));
    EXPECT_EQ (content.getWidth(), 0);
    EXPECT_GE (content.getTextLayout().getNumLines(), 7);
}

TEST (ScrollableTextView, NewTextKeepsTheScrollPositionAsFarAsItsHeightAllows)
{
    ScrollableTextView view;
    view.setSize (400, 200);
    view.setText (textOfLines (60));
    ASSERT_GT (view.getContainer().getHeight(), 1000);

    view.setViewPosition (0, 400);
    EXPECT_EQ (view.getViewPositionY(), 400);

    view.setText (textOfLines (50));
    EXPECT_EQ (view.getViewPositionY(), 400);

    view.setText (textOfLines (2));
    EXPECT_EQ (view.getViewPositionY(), 0);
}
