/*
 * Gives text buttons a 14-point regular font and draws their text with the shared centred-text
 * routine, taking the shadow's base colour from the pointer rather than the toggle state.
 */
#include "theme/LookAndFeelSmall.h"

#include "theme/FontResource.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

LookAndFeelSmall::LookAndFeelSmall() = default;

LookAndFeelSmall::~LookAndFeelSmall() = default;

juce::Font LookAndFeelSmall::getTextButtonFont (juce::TextButton&, int)
{
    return getRegularFont (14.0f);
}

void LookAndFeelSmall::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                       bool shouldDrawButtonAsDown)
{
    // Set here because drawCentredButtonText draws in the current font; getTextButtonFont ignores
    // its height argument, so the 14 passed is never read.
    g.setFont (getTextButtonFont (button, 14));

    // The shadow follows the pointer (hover or press), the text the toggle state.
    const auto shadowBase =
        button.findColour (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? juce::TextButton::textColourOnId
                                                                                   : juce::TextButton::textColourOffId);
    // Disabled text keeps 0.3 of its alpha.
    drawCentredButtonText (g, button, shadowBase, 0.3f);
}
