/*
 * Draws text buttons as bare, left-aligned text with no background. Drawing goes through
 * drawLabelText, which the SemiBold subclass reuses at another height. getTextButtonFont is the
 * only place the face and size are chosen, so drawing and width measurement both follow any
 * override of it.
 */
#include "theme/LookAndFeelButtonLabel.h"

#include "theme/FontResource.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

LookAndFeelButtonLabel::LookAndFeelButtonLabel() = default;

LookAndFeelButtonLabel::~LookAndFeelButtonLabel() = default;

// Left empty, so only the parent's own painting shows behind the text.
void LookAndFeelButtonLabel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font LookAndFeelButtonLabel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The height passed in becomes the font height. drawLabelText passes its fontHeight here, not
    // the button's height.
    return getRegularFont ((float) buttonHeight);
}

void LookAndFeelButtonLabel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawLabelText (g, button, 16);
}

void LookAndFeelButtonLabel::drawLabelText (juce::Graphics& g, juce::TextButton& button, int fontHeight)
{
    g.setFont (getTextButtonFont (button, fontHeight));

    const auto yIndent = textIndent (button);
    const auto enabled = button.isEnabled();
    const auto colour = buttonTextColour (button);

    // The text box is inset 1 pixel left and right and yIndent top and bottom. When disabled, the
    // shadow drops from alpha 0x33 to 0x0a and the text keeps 30% of its alpha.
    drawTextWithShadow (g, button.getButtonText(),
                        { 1, yIndent, button.getWidth() - 2, button.getHeight() - 2 * yIndent },
                        juce::Colour (enabled ? 0x33000000u : 0x0a000000u),
                        enabled ? colour : colour.withMultipliedAlpha (0.3f), juce::Justification::left, 1, 1.0f);
}

int LookAndFeelButtonLabel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    // No margin is added: the fitted width is the text's width in the font returned for
    // buttonHeight.
    return getTextButtonFont (button, buttonHeight).getStringWidth (button.getButtonText());
}
