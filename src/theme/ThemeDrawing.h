#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Small drawing rules that several looks share. */
namespace ThemeDrawing
{
/** The top and bottom inset of a button's text: 30 % of its height, at most 4 pixels. */
int textIndent (const juce::Component& component);

/** The colour of a button's text for its toggle state. */
juce::Colour buttonTextColour (const juce::Button& button);

/** The shadow drawn one pixel below a button's text: the text colour's opposite (black for light
    text), at half its alpha when light and a fifth when dark, and a fifth of that again when the
    button is disabled. */
juce::Colour contrastingShadow (juce::Colour textColour, bool enabled);

/** The height of a glyph or link text on a button of the given height: half of it, or the taller
    height / 1.6 when the button's on colour is transparent (a button without a face). */
float glyphHeight (float buttonHeight, juce::Colour onColour);

/** Draws text twice with drawFittedText: first in the shadow colour one pixel below the area, then
    in the text colour inside it. */
void drawTextWithShadow (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour shadow,
                         juce::Colour colour, juce::Justification justification, int maximumLines,
                         float minimumHorizontalScale = 0.0f);

/** A face colour as the pointer shows it: darker (0.2) while pressed, else brighter by the given
    amount while hovered. */
juce::Colour pointerShaded (juce::Colour colour, bool isDown, bool isHighlighted, float brighterAmount);

/** A button's face colours (buttonOnColourId and buttonColourId) as the pointer shows them
    (pointerShaded with brighterAmount), their alpha multiplied by disabledAlpha when the button is
    disabled. */
struct ButtonFaceColours
{
    juce::Colour on, off;
};

ButtonFaceColours buttonFaceColours (const juce::Button& button, bool isDown, bool isHighlighted, float brighterAmount,
                                     float disabledAlpha);

/** Draws a text button's text centred on at most two lines, inset by textIndent at the top and
    bottom and 1 pixel at the sides, in the current font: first a contrastingShadow of shadowBase one
    pixel lower, then the toggle state's text colour, its alpha multiplied by disabledAlpha when the
    button is disabled. */
void drawCentredButtonText (juce::Graphics& g, juce::TextButton& button, juce::Colour shadowBase, float disabledAlpha);

/** Fills a rounded rectangle the size of the bounds reduced by inset on every side (never below
    zero). */
void fillInsetRoundedRectangle (juce::Graphics& g, juce::Rectangle<int> bounds, float inset, float cornerSize);

/** The shadow drawn one pixel below a label's text: for light text the opposite of its grey at half
    alpha, for dark text a soft black (0x66000000 at 0.3). */
juce::Colour labelShadow (juce::Colour textColour);

/** The text area of a label: its border's left width in from both sides, 2 pixels less high. */
juce::Rectangle<int> labelTextArea (const juce::Label& label);

/** Draws a label as text only (no background, no outline, the same while it is edited): its text
    colour (alpha halved while disabled) in font, in labelTextArea, with the label's justification
    and minimum horizontal scale, on as many lines as lineHeight fits (at least one). */
void drawPlainLabel (juce::Graphics& g, const juce::Label& label, const juce::Font& font, float lineHeight);
} // namespace ThemeDrawing
