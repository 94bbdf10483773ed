/*
 * Draws buttons, toggle buttons and labels whose text is icon glyphs, in the icon font. Text
 * buttons get only the centred glyph text. A toggle button becomes a pill in layers: an optional
 * dark backing, a brighter rim, the fill for its state, then the glyph text. Labels draw at 18 but
 * report 14 when asked for their font.
 */
#include "theme/LookAndFeelCustomSymbol.h"

#include "theme/FontResource.h"
#include "theme/ThemeColourTable.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

LookAndFeelCustomSymbol::LookAndFeelCustomSymbol()
{
    // Applied at construction, so whatever the base look draws for components using this look also
    // takes these colours.
    ThemeColourTable::symbol().applyTo (*this);
}

LookAndFeelCustomSymbol::~LookAndFeelCustomSymbol() = default;

void LookAndFeelCustomSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (
        getIconFont (glyphHeight ((float) button.getHeight(), button.findColour (juce::TextButton::buttonOnColourId))));
    drawCentredButtonText (g, button, buttonTextColour (button), 0.2f);
}

void LookAndFeelCustomSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto enabled = button.isEnabled();
    const auto [on, off] =
        buttonFaceColours (button, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, 0.2f, 0.2f);

    const auto fill = button.getToggleState() ? on : off;
    // Integer halving: a height of 25 gives a corner of 12.0, so the ends are nearly round.
    const auto corner = (float) (h / 2);

    // A fully transparent on colour leaves the pill without its dark backing.
    if (on.getAlpha() != 0)
    {
        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);
    }

    // The brighter layer at a 1-pixel inset shows only as a thin rim around the 2-pixel inset
    // fill.
    g.setColour (fill.brighter (0.1f));
    fillInsetRoundedRectangle (g, button.getLocalBounds(), 1.0f, corner);
    g.setColour (fill);
    fillInsetRoundedRectangle (g, button.getLocalBounds(), 2.0f, corner);

    // The glyph is sized from the on colour even when the toggle is off, so both states use the
    // same height.
    g.setFont (getIconFont (glyphHeight ((float) h, on)));

    const auto colour = buttonTextColour (button);
    drawTextWithShadow (g, button.getButtonText(), { 1, 0, w - 2, h }, contrastingShadow (colour, enabled),
                        enabled ? colour : colour.withMultipliedAlpha (0.3f), juce::Justification::centred, 2);
}

void LookAndFeelCustomSymbol::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawPlainLabel (g, label, getIconFont (18.0f), 18.0f);
}

juce::Font LookAndFeelCustomSymbol::getLabelFont (juce::Label&)
{
    // JUCE asks for this font outside drawLabel, such as when it creates the label's editor.
    return getIconFont (14.0f);
}
