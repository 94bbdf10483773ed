/*
 * Draws buttons and labels as link text, with no faces or boxes. Text buttons paint only their
 * text, in the underlined SemiBold link font sized by glyphHeight from the button's height. Toggle
 * buttons show right-aligned SemiBold text, dimmed when disabled. Labels draw and report the link
 * font. No colour table is applied, so the base look's colours stay.
 */
#include "theme/LookAndFeelCustomLink.h"

#include "theme/FontResource.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

LookAndFeelCustomLink::LookAndFeelCustomLink() = default;

LookAndFeelCustomLink::~LookAndFeelCustomLink() = default;

juce::Font LookAndFeelCustomLink::getLinkFont()
{
    auto font = getSemiBoldFont (18.0f);
    font.setUnderline (true);
    return font;
}

// Left empty so a link button has no face; drawButtonText paints everything that shows.
void LookAndFeelCustomLink::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelCustomLink::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto font = getLinkFont();
    font.setHeight (glyphHeight ((float) button.getHeight(), button.findColour (juce::TextButton::buttonOnColourId)));
    g.setFont (font);
    drawCentredButtonText (g, button, buttonTextColour (button), 0.2f);
}

void LookAndFeelCustomLink::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto h = button.getHeight();
    const auto enabled = button.isEnabled();
    auto on = button.findColour (juce::TextButton::buttonOnColourId);

    // glyphHeight receives this faded colour, so a disabled toggle sizes its text from it.
    if (! enabled)
        on = on.withMultipliedAlpha (0.2f);

    auto font = getSemiBoldFont (18.0f);
    font.setHeight (glyphHeight ((float) h, on));
    g.setFont (font);

    const auto colour = buttonTextColour (button);
    // Text is inset 1 pixel on each side, kept to one line, and drawn at 0.3 of its alpha when
    // disabled.
    drawTextWithShadow (g, button.getButtonText(), { 1, 0, button.getWidth() - 2, h },
                        contrastingShadow (colour, enabled), enabled ? colour : colour.withMultipliedAlpha (0.3f),
                        juce::Justification::centredRight, 1, 1.0f);
}

void LookAndFeelCustomLink::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawPlainLabel (g, label, getLinkFont(), 18.0f);
}

juce::Font LookAndFeelCustomLink::getLabelFont (juce::Label&)
{
    return getLinkFont();
}
