/*
 * Drawing helpers shared by the looks for button text, shadows, face colours, rounded fills and
 * labels; each computes from its arguments and the component's colours and keeps no state.
 * drawCentredButtonText combines textIndent, buttonTextColour, contrastingShadow and
 * drawTextWithShadow, buttonFaceColours runs pointerShaded on both face colours, and
 * drawPlainLabel lays its text out in labelTextArea.
 */
#include "theme/ThemeDrawing.h"

namespace ThemeDrawing
{
int textIndent (const juce::Component& component)
{
    // proportionOfHeight rounds, so a 10-pixel button gives 3, and a 30-pixel one gives 9, capped
    // to 4.
    return juce::jmin (4, component.proportionOfHeight (0.3f));
}

juce::Colour buttonTextColour (const juce::Button& button)
{
    return button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                      : juce::TextButton::textColourOffId);
}

juce::Colour contrastingShadow (juce::Colour textColour, bool enabled)
{
    auto shadow = textColour.contrasting (1.0f);
    // Example: white text gets a black shadow, whose brightness 0 means alpha × 0.2; black text
    // gets a white shadow at alpha × 0.5.
    shadow = shadow.withMultipliedAlpha (shadow.getBrightness() > 0.5f ? 0.5f : 0.2f);
    return enabled ? shadow : shadow.withMultipliedAlpha (0.2f);
}

float glyphHeight (float buttonHeight, juce::Colour onColour)
{
    // Example: a 32-pixel button gives 16 with an opaque on colour and 20 with a transparent one.
    return onColour.getAlpha() != 0 ? buttonHeight * 0.5f : buttonHeight / 1.6f;
}

void drawTextWithShadow (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour shadow,
                         juce::Colour colour, juce::Justification justification, int maximumLines,
                         float minimumHorizontalScale)
{
    g.setColour (shadow);
    // The shadow goes first so that the text paints over it where the two overlap.
    g.drawFittedText (text, area.translated (0, 1), justification, maximumLines, minimumHorizontalScale);
    g.setColour (colour);
    g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
}

juce::Colour pointerShaded (juce::Colour colour, bool isDown, bool isHighlighted, float brighterAmount)
{
    // Pressing wins over hovering, so a face that is both pressed and hovered is only darkened.
    if (isDown)
        return colour.darker (0.2f);

    return isHighlighted ? colour.brighter (brighterAmount) : colour;
}

ButtonFaceColours buttonFaceColours (const juce::Button& button, bool isDown, bool isHighlighted, float brighterAmount,
                                     float disabledAlpha)
{
    ButtonFaceColours colours {
        pointerShaded (button.findColour (juce::TextButton::buttonOnColourId), isDown, isHighlighted, brighterAmount),
        pointerShaded (button.findColour (juce::TextButton::buttonColourId), isDown, isHighlighted, brighterAmount)
    };

    // Fading happens after the pointer shading, so a hovered disabled button is both brightened
    // and faded.
    if (! button.isEnabled())
    {
        colours.on = colours.on.withMultipliedAlpha (disabledAlpha);
        colours.off = colours.off.withMultipliedAlpha (disabledAlpha);
    }

    return colours;
}

void drawCentredButtonText (juce::Graphics& g, juce::TextButton& button, juce::Colour shadowBase, float disabledAlpha)
{
    const auto yIndent = textIndent (button);
    const auto enabled = button.isEnabled();
    const auto colour = buttonTextColour (button);

    // Example: a 100 × 24 button has yIndent 4 (7 capped), so the text sits from x 1, 98 wide, in
    // a 16-pixel band starting at y 4.
    drawTextWithShadow (g, button.getButtonText(),
                        { 1, yIndent, button.getWidth() - 2, button.getHeight() - 2 * yIndent },
                        contrastingShadow (shadowBase, enabled),
                        enabled ? colour : colour.withMultipliedAlpha (disabledAlpha), juce::Justification::centred, 2);
}

void fillInsetRoundedRectangle (juce::Graphics& g, juce::Rectangle<int> bounds, float inset, float cornerSize)
{
    const auto area = bounds.toFloat();
    // Example: 10 × 20 bounds with inset 6 give a fill at (6, 6) that is 0 wide and 8 high.
    g.fillRoundedRectangle (area.getX() + inset, area.getY() + inset, juce::jmax (0.0f, area.getWidth() - 2.0f * inset),
                            juce::jmax (0.0f, area.getHeight() - 2.0f * inset), cornerSize);
}

juce::Colour labelShadow (juce::Colour textColour)
{
    // Light text gets a shadow that contrasts with its grey; dark text a fixed soft black.
    auto shadow = textColour.getBrightness() < 0.6f ? juce::Colour (0x66000000)
                                                    : textColour.withMultipliedSaturation (0.0f).contrasting (1.0f);
    return shadow.withMultipliedAlpha (shadow.getBrightness() > 0.5f ? 0.5f : 0.3f);
}

juce::Rectangle<int> labelTextArea (const juce::Label& label)
{
    const auto left = label.getBorderSize().getLeft();
    // Only the left border width is used, mirrored on the right, and the height loses 2 pixels at
    // the bottom. Example: a 100-wide label with a left border of 5 gives x 5, width 90.
    return { left, 0, label.getWidth() - 2 * left, label.getHeight() - 2 };
}

void drawPlainLabel (juce::Graphics& g, const juce::Label& label, const juce::Font& font, float lineHeight)
{
    // Disabled labels draw at half their colour's alpha.
    const auto factor = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (factor));
    g.setFont (font);

    // Whole lines that fit the height, rounded down: a 30-pixel label with lineHeight 14 gets 2
    // lines, and a 10-pixel one gets 0, raised to 1.
    const auto lines = juce::jmax (1, (int) ((float) label.getHeight() / lineHeight));
    g.drawFittedText (label.getText(), labelTextArea (label), label.getJustificationType(), lines,
                      label.getMinimumHorizontalScale());
}
} // namespace ThemeDrawing
