/*
 * Draws the header's sale badge: a built-in star path is filled three times at shifted or inset
 * bounds to make a shadow, a light rim and a dark face, and three centred lines of text go over
 * it. setSale shortens and stores the texts and colour, then repaints, so paintButton draws the
 * new sale.
 */
#include "app/DiscountBadge.h"

#include "core/DisplayText.h"
#include "theme/FontResource.h"
#include "theme/PathDrawing.h"

#include <QvxResources.h>

DiscountBadge::DiscountBadge()
    : badgeColour (getDefaultColour())
{
}

const juce::Path& DiscountBadge::getStarPath()
{
    // Built on the first call and shared by every badge after that.
    static const juce::Path star = loadBuiltInPath (QvxResources::BadgeStar_path, QvxResources::BadgeStar_pathSize);
    return star;
}

void DiscountBadge::setSale (const juce::String& tooltip, const juce::String& upper, const juce::String& lower,
                             juce::Colour colour)
{
    // The texts are the store's sale name and time.
    setTooltip (shortenForDisplay (tooltip));
    upperText = shortenForDisplay (upper);
    lowerText = shortenForDisplay (lower);
    badgeColour = colour;
    repaint();
}

void DiscountBadge::resized()
{
}

void DiscountBadge::paintButton (juce::Graphics& g, bool, bool)
{
    const auto& star = getStarPath();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto centreX = getWidth() / 2;

    g.setColour (juce::Colour (0x99222222));
    // The shadow is the same star moved 5 pixels down, so the rim drawn next hides all of it but a
    // lower edge.
    g.fillPath (star, getTransformToFit (star, { 5.0f, 10.0f, w - 10.0f, h - 10.0f }));

    g.setColour (badgeColour.brighter (0.3f));
    g.fillPath (star, getTransformToFit (star, { 5.0f, 5.0f, w - 10.0f, h - 10.0f }));

    g.setColour (badgeColour.darker (0.65f));
    // Inset 2 pixels further on each side than the rim, which leaves a 2-pixel bright border
    // around the dark face.
    g.fillPath (star, getTransformToFit (star, { 7.0f, 7.0f, w - 14.0f, h - 14.0f }));

    g.setColour (badgeColour.brighter (0.4f));
    g.setFont (getBoldFont (17.0f));
    // The baselines 36, 63 and 79 are fixed pixels that fit the 107-pixel square the main
    // component gives the badge.
    g.drawSingleLineText (upperText, centreX, 36, juce::Justification::horizontallyCentred);

    g.setColour (badgeColour.brighter (0.8f));
    g.setFont (getBoldFont (39.0f));
    g.drawSingleLineText ("SALE", centreX, 63, juce::Justification::horizontallyCentred);

    g.setColour (badgeColour.brighter (0.4f));
    g.setFont (getBoldFont (17.0f));
    g.drawSingleLineText (lowerText, centreX, 79, juce::Justification::horizontallyCentred);
}
