#include "pages/ScrollableTextView.h"
#include "theme/FontResource.h"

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
    EXPECT_EQ (shortHeight, (int) (20.0 + content.getTextHeight()));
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
    EXPECT_GE (content.getNumLines(), 7);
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

TEST (ScrollableTextView, ALongTextInBlocksLooksExactlyLikeOneLayoutOfTheWholeText)
{
    // Lines in two faces over five blocks: some lines of the second block wrap at the view's width,
    // in the third one breaks at a carriage return of its own and one ends in the "\r" of a "\r\n".
    const auto regular = getRegularFont (18.0f), bold = getBoldFont (18.0f);
    TextBlocks blocks;
    juce::AttributedString whole;
    whole.setJustification (juce::Justification::left);
    whole.setWordWrap (juce::AttributedString::byWord);
    whole.setLineSpacing (0.0f);

    for (int i = 0; i < 5 * TextBlocks::linesPerBlock; ++i)
    {
        auto line = "Line " + juce::String (i);

        if (i / TextBlocks::linesPerBlock == 1 && i % 7 == 3)
            line << " runs on for a good while, far wider than the view, so that it wraps twice or more";
        else if (i == 70)
            line << " breaks\rhere";
        else if (i == 71)
            line << "\r";

        const auto& font = i % 5 == 0 ? bold : regular;
        blocks.appendLine (line, font, juce::Colours::white);
        whole.append (line + "\n", font, juce::Colours::white);
    }

    ScrollableTextView view;
    view.setSize (320, 300);
    view.setText (blocks);

    // Only what it needed to know its height has been laid out: the block that wraps, the block with
    // its own line break and the last one.
    auto& content = view.getContainer();
    ASSERT_EQ (blocks.getBlocks().size(), 5u);
    EXPECT_EQ (content.getNumBlocksLaidOut(), 3);

    juce::TextLayout reference;
    reference.createLayoutWithBalancedLineLengths (whole, 300.0f);
    ASSERT_EQ (content.getHeight(), (int) (20.0f + reference.getHeight()));
    EXPECT_EQ (content.getNumLines(), reference.getNumLines());

    juce::Image expected (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
    {
        juce::Graphics g (expected);
        reference.draw (g, { 0.0f, 10.0f, 300.0f, reference.getHeight() });
    }

    const auto drawn = content.createComponentSnapshot (content.getLocalBounds());
    EXPECT_EQ (content.getNumBlocksLaidOut(), (int) blocks.getBlocks().size());
    EXPECT_EQ (content.getHeight(), (int) (20.0f + reference.getHeight())) << "no block came out of its size";

    int differing = 0;

    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}
