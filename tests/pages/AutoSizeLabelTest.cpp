#include "pages/AutoSizeLabel.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** The rows of image, from the top, that hold at least one pixel for which test is true. */
juce::Array<int> rowsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    juce::Array<int> rows;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                rows.add (y);
                break;
            }

    return rows;
}
} // namespace

TEST (AutoSizeLabel, TakesTheHeightOfItsTextOnlyOnceItHasAWidth)
{
    AutoSizeLabel label;
    // Without a width the label is as wide as nothing and one pixel high, and a text set then
    // changes nothing until the width comes.
    label.setBounds (5, 7, 30, 30);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 7, 0, 1));
    label.setText ("Three lines\nof text\nhere", juce::Colours::white, juce::Font (18.0f));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 7, 0, 1));

    label.setTextWidth (300);
    EXPECT_GE (label.getTextHeight(), 3 * 18.0f);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 7, 300, (int) label.getTextHeight() + 1));

    // Bounds of another size from outside: the label takes its own size back at the new place.
    const auto height = label.getHeight();
    label.setBounds (40, 50, 100, 10);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (40, 50, 300, height));

    // A narrower width wraps the text onto more lines.
    label.setTextWidth (60);
    EXPECT_GT (label.getHeight(), height);
    EXPECT_EQ (label.getWidth(), 60);
}

TEST (AutoSizeLabel, SameTextAgainChangesNeitherColourNorFontAndEmptyTextIsOnePixelHigh)
{
    AutoSizeLabel label;
    label.setTextWidth (200);
    EXPECT_EQ (label.getHeight(), 1);

    label.setText ("Hello", juce::Colours::white, juce::Font (18.0f));
    const auto height = label.getHeight();

    label.setText ("Hello", juce::Colours::red, juce::Font (40.0f));
    EXPECT_EQ (label.getHeight(), height);

    const auto image = render (label);
    EXPECT_FALSE (rowsWhere (image, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200; }).isEmpty());
    EXPECT_TRUE (rowsWhere (image, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 50; }).isEmpty());

    label.setText ({}, juce::Colours::white, juce::Font (18.0f));
    EXPECT_EQ (label.getHeight(), 1);
}

TEST (AutoSizeLabel, ShadowIsHalfBlackOnePixelBelowWhateverTheTextColour)
{
    for (auto colour : { juce::Colours::white, juce::Colour (0xff4dd2ff) })
    {
        AutoSizeLabel label;
        label.setTextWidth (100);
        label.setText ("I", colour, juce::Font (40.0f));

        const auto image = render (label);
        const auto textRows = rowsWhere (image, [colour] (juce::Colour c) { return c == colour; });
        ASSERT_FALSE (textRows.isEmpty());

        // Below the last row of the letter lies one row of shadow: black at half opacity.
        const auto shadowRow = textRows.getLast() + 1;
        uint8_t strongestAlpha = 0;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, shadowRow);
            if (c.getAlpha() > strongestAlpha)
            {
                strongestAlpha = c.getAlpha();
                EXPECT_EQ (c.getRed() + c.getGreen() + c.getBlue(), 0);
            }
        }

        EXPECT_NEAR (strongestAlpha, 0x80, 2);
        EXPECT_EQ (AutoSizeLabel::getShadowColour(), juce::Colour (0x80000000));
    }
}
