/*
 * Switches the label-style look to SemiBold at height 18. The base's drawLabelText still does the
 * drawing and, through the virtual call, picks up this getTextButtonFont.
 */
#include "theme/LookAndFeelButtonLabelBold.h"

#include "theme/FontResource.h"

LookAndFeelButtonLabelBold::LookAndFeelButtonLabelBold() = default;

LookAndFeelButtonLabelBold::~LookAndFeelButtonLabelBold() = default;

juce::Font LookAndFeelButtonLabelBold::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return getSemiBoldFont ((float) buttonHeight);
}

void LookAndFeelButtonLabelBold::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawLabelText (g, button, 18);
}
