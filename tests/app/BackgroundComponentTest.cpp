#include "app/BackgroundComponent.h"

#include <gtest/gtest.h>

namespace
{
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}
} // namespace

TEST (BackgroundComponent, PaintsBodyHeaderFooterLogoAndName)
{
    BackgroundComponent background;
    background.setSize (700, 800);

    juce::Image image (juce::Image::ARGB, 700, 800, true);
    {
        juce::Graphics g (image);
        background.paint (g);
    }

    const juce::Colour band (BackgroundComponent::bandColour), body (BackgroundComponent::bodyColour);

    for (auto x : { 5, 350, 694 })
    {
        EXPECT_EQ (image.getPixelAt (x, 0), band);
        EXPECT_EQ (image.getPixelAt (x, 69), band);
        EXPECT_EQ (image.getPixelAt (x, 70), body);
        EXPECT_EQ (image.getPixelAt (x, 400), body);
        EXPECT_EQ (image.getPixelAt (x, 760), body);
        EXPECT_EQ (image.getPixelAt (x, 761), band);
        EXPECT_EQ (image.getPixelAt (x, 799), band);
    }

    // The logo fills a good part of its 40 × 40 square in white, and nothing of it leaves the square
    // but its shadow.
    const juce::Rectangle<int> logoSquare (17, 16, 40, 40);
    EXPECT_GT (countPixels (image, logoSquare, juce::Colours::white), 300);
    EXPECT_EQ (countPixels (image, logoSquare.expanded (3).withRight (17), juce::Colours::white), 0);

    // The name in white right of the logo, on the header band.
    EXPECT_GT (countPixels (image, { 68, 18, 200, 30 }, juce::Colours::white), 150);
    EXPECT_EQ (countPixels (image, { 68, 50, 400, 20 }, juce::Colours::white), 0);
}

TEST (BackgroundComponent, LogoFillsItsSquareWithoutDistortion)
{
    // A logo much wider than high would shrink to a thin strip in its square.
    const auto bounds = BackgroundComponent::getLogoPath().getBounds();
    EXPECT_GT (bounds.getWidth(), 50.0f);
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 1.0f, 0.2f);
}
