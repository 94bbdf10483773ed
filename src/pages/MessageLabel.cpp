#include "pages/MessageLabel.h"

#include "theme/ThemeDrawing.h"

namespace
{
/** The glyphs of text wrapped to the area's width, the first line's baseline one ascent below its
    top. */
juce::GlyphArrangement wrap (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, area.getX(), area.getY() + font.getAscent(), area.getWidth(),
                             juce::Justification::left);
    return glyphs;
}

/** Ends the glyphs (the last of which lie on the line at baseline) in "...", taking away from the
    end of that line what the dots need of the width up to right. */
void endInDots (juce::GlyphArrangement& glyphs, const juce::Font& font, float left, float right, float baseline)
{
    juce::GlyphArrangement dots;
    dots.addLineOfText (font, "...", 0.0f, 0.0f);
    const auto dotsWidth = dots.getBoundingBox (0, -1, true).getWidth();
    auto x = left;

    for (auto last = glyphs.getNumGlyphs() - 1; last >= 0; --last)
    {
        const auto& glyph = glyphs.getGlyph (last);

        if (glyph.getBaselineY() < baseline - 0.5f)
            break;

        if (! glyph.isWhitespace() && glyph.getRight() + dotsWidth <= right)
        {
            x = glyph.getRight();
            break;
        }

        glyphs.removeRangeOfGlyphs (last, 1);
    }

    glyphs.addLineOfText (font, "...", x, baseline);
}
} // namespace

void MessageLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    const auto colour = findColour (textColourId);

    // An invisible text draws no shadow either, which would show as a ghost text.
    if (colour.isTransparent())
        return;

    const auto glyphs = arrange (getText(), getWidth(), getHeight());
    g.setColour (ThemeDrawing::labelShadow (colour));
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour.withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    glyphs.draw (g);
}

int MessageLabel::countLines (const juce::String& text, int width) const
{
    auto lines = 1;
    const juce::PositionedGlyph* previous = nullptr;

    for (auto& glyph : wrap (getFont(), text, getTextArea (width, getHeightForLines (1))))
    {
        if (previous != nullptr && glyph.getBaselineY() != previous->getBaselineY())
            ++lines;

        previous = &glyph;
    }

    return lines;
}

int MessageLabel::getHeightForLines (int lines) const
{
    // The text area is two pixels less high; the two to spare keep a line from being counted out.
    return juce::roundToInt (getFont().getHeight()) * lines + 4;
}

juce::GlyphArrangement MessageLabel::arrange (const juce::String& text, int width, int height) const
{
    const auto textFont = getFont();
    const auto area = getTextArea (width, height);
    auto glyphs = wrap (textFont, text, area);

    // The lines the height holds; the rest gives way to "..." at the end of the last of them.
    const auto lines = juce::jmax (1, (int) ((float) height / textFont.getHeight()));
    const auto lastBaseline = area.getY() + textFont.getAscent() + (float) (lines - 1) * textFont.getHeight();
    auto shown = 0;

    while (shown < glyphs.getNumGlyphs() && glyphs.getGlyph (shown).getBaselineY() <= lastBaseline + 0.5f)
        ++shown;

    if (shown < glyphs.getNumGlyphs())
    {
        glyphs.removeRangeOfGlyphs (shown, -1);
        endInDots (glyphs, textFont, area.getX(), area.getRight(), lastBaseline);
    }

    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          getJustificationType());
    return glyphs;
}

juce::Rectangle<float> MessageLabel::getTextArea (int width, int height) const
{
    const auto left = getBorderSize().getLeft();
    return juce::Rectangle<int> (left, 1, width - 2 * left, height - 2).toFloat();
}
