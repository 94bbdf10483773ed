#include "pages/AutoSizeLabel.h"

namespace
{
void resetString (juce::AttributedString& string, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    string.clear();
    string.append (text, font, colour);
    string.setJustification (juce::Justification::topLeft);
}
} // namespace

void AutoSizeLabel::setText (const juce::String& newText, juce::Colour colour, const juce::Font& font)
{
    if (newText == text)
        return;

    text = newText;
    resetString (textString, text, font, colour);
    resetString (shadowString, text, font, getShadowColour());

    if (textWidth < 1)
        return;

    layOut();
}

void AutoSizeLabel::setTextWidth (int width)
{
    // The page lays its labels out at every resize of the window, mostly at the same width: a
    // layout of the same text at the same width (one for the text, one for its shadow, and the
    // glyphs' first loading at the start) would come out the same.
    if (width == textWidth)
        return;

    textWidth = width;
    resized();
}

float AutoSizeLabel::getTextHeight() const
{
    return textLayout.getHeight();
}

void AutoSizeLabel::resized()
{
    // Our own setBounds below calls back here with the size just computed: nothing to redo.
    if (! settingOwnSize)
        layOut();
}

void AutoSizeLabel::layOut()
{
    textLayout.createLayout (textString, (float) textWidth, 1.0e7f);
    shadowLayout.createLayout (shadowString, (float) textWidth, 1.0e7f);

    const juce::ScopedValueSetter<bool> ownSize (settingOwnSize, true);
    setBounds (getX(), getY(), textWidth, (int) textLayout.getHeight() + 1);
}

void AutoSizeLabel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    shadowLayout.draw (g, { 0.0f, 1.0f, width, height });
    textLayout.draw (g, { 0.0f, 0.0f, width, height });
}
