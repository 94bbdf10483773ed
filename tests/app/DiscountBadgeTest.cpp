#include "app/DiscountBadge.h"

#include <gtest/gtest.h>

TEST (DiscountBadge, StartsHiddenTextlessInTheTurnedBlue)
{
    DiscountBadge badge;
    EXPECT_EQ (badge.badgeColour, juce::Colour (0xffff7a4d));
    EXPECT_EQ (DiscountBadge::getDefaultColour(), juce::Colour (0xffff7a4d));
    EXPECT_TRUE (badge.upperText.isEmpty());
    EXPECT_TRUE (badge.lowerText.isEmpty());
}

TEST (DiscountBadge, StarHasFortyEightCornersAroundItsCentre)
{
    const auto& star = DiscountBadge::getStarPath();
    EXPECT_TRUE (star.isUsingNonZeroWinding());

    const auto bounds = star.getBounds();
    EXPECT_NEAR (bounds.getX(), 0.8644f, 0.01f);
    EXPECT_NEAR (bounds.getY(), 0.8644f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 107.1356f, 0.01f);
    EXPECT_NEAR (bounds.getBottom(), 107.1356f, 0.01f);

    int corners = 0, closes = 0;

    for (juce::Path::Iterator it (star); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
        {
            const auto radius = juce::Point<float> (it.x1, it.y1).getDistanceFrom ({ 54.0f, 54.0f });
            EXPECT_NEAR (radius, corners % 2 == 0 ? 53.1356f : 46.4415f, 0.001f);

            if (corners == 0)
            {
                EXPECT_NEAR (it.x1, 54.0f, 0.001f);
                EXPECT_NEAR (it.y1, 0.8644f, 0.001f);
            }

            ++corners;
        }
        else if (it.elementType == juce::Path::Iterator::closePath)
        {
            ++closes;
        }
    }

    EXPECT_EQ (corners, 48);
    EXPECT_EQ (closes, 1);
}

TEST (DiscountBadge, DrawsShadowRimAndBodyOfTheStarWithSaleOnly)
{
    DiscountBadge badge;
    badge.setSize (107, 107);

    juce::Image image (juce::Image::ARGB, 107, 107, true);
    {
        juce::Graphics g (image);
        badge.paintButton (g, false, false);
    }

    const auto body = badge.badgeColour.darker (0.65f);
    const auto rim = badge.badgeColour.brighter (0.3f);
    const auto sale = badge.badgeColour.brighter (0.8f);

    // Inside the inner star, away from the text: the darkened body.
    EXPECT_EQ (image.getPixelAt (53, 22), body);
    EXPECT_EQ (image.getPixelAt (53, 90), body);

    // The outline between the outer star and the inner one: the brightened rim.
    EXPECT_EQ (image.getPixelAt (53, 6), rim);

    // Below the star, off its rim: the shadow (its lowest point is 5 px lower than the star's),
    // translucent (stored premultiplied, so a channel may be off by one).
    const auto shadow = image.getPixelAt (53, 105);
    EXPECT_EQ (shadow.getAlpha(), 0x99);
    EXPECT_NEAR (shadow.getRed(), 0x22, 1);
    EXPECT_EQ (shadow.getRed(), shadow.getBlue());

    // "SALE" on the body line at baseline 63, and nothing on the empty text lines.
    auto countOf = [&] (juce::Colour colour, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 20; x < 87; ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;
        return count;
    };

    EXPECT_GT (countOf (sale, 35, 64), 100);
    EXPECT_EQ (countOf (badge.badgeColour.brighter (0.4f), 20, 37), 0);
    EXPECT_EQ (countOf (badge.badgeColour.brighter (0.4f), 66, 80), 0);

    badge.upperText = "Spring";
    badge.lowerText = "20% OFF";
    {
        juce::Graphics g (image);
        badge.paintButton (g, false, false);
    }
    EXPECT_GT (countOf (badge.badgeColour.brighter (0.4f), 20, 37), 10);
    EXPECT_GT (countOf (badge.badgeColour.brighter (0.4f), 66, 80), 10);
}
