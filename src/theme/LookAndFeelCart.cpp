/*
 * Draws the cart button as two parts side by side. The shopping-cart glyph sits in a square at the
 * left, and the button text sits in the rest of the width, right-aligned.
 */
#include "theme/LookAndFeelCart.h"

#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

LookAndFeelCart::LookAndFeelCart() = default;

LookAndFeelCart::~LookAndFeelCart() = default;

void LookAndFeelCart::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto yIndent = textIndent (button);
    // The glyph square is as tall as the text area. For example, with h = 40 and yIndent = 5, side
    // = 30, so the glyph fills x 9 to 39.
    const auto side = h - 2 * yIndent;
    const auto enabled = button.isEnabled();
    const auto textColour = buttonTextColour (button);
    const auto colour = enabled ? textColour : textColour.withMultipliedAlpha (0.3f);

    g.setColour (colour);
    g.setFont (getIconFont (17.0f));
    g.drawFittedText (IconGlyphs::text (IconGlyphs::shoppingCart), 9, yIndent, side, side, juce::Justification::centred,
                      1);

    g.setFont (getRegularFont (18.0f));
    // The text starts 10 pixels past the square's width and ends 6 pixels before the right edge.
    // With side = 30 it spans x 40 to w - 6.
    drawTextWithShadow (g, button.getButtonText(), { side + 10, yIndent, w - side - 16, side },
                        contrastingShadow (textColour, enabled), colour, juce::Justification::centredRight, 2);
}
