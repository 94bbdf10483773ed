/*
 * Makes a one-glyph text drawable in the icon typeface for menu entries.
 */
#include "theme/MenuIcon.h"

#include "theme/FontResource.h"

std::unique_ptr<juce::Drawable> createMenuIcon (float size, juce::juce_wchar glyph, juce::Colour colour)
{
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setColour (colour);

    juce::Font font (getIconTypeface());
    // A size of zero or below becomes 0.1.
    font.setHeight (juce::jlimit (0.1f, 10000.0f, size));
    icon->setFont (font, true);
    icon->setText (juce::String::charToString (glyph));
    return icon;
}
