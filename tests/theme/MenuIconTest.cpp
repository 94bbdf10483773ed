/*
 * Checks that createMenuIcon returns a DrawableText holding just the given glyph, in the icon
 * typeface and the given colour. The font height is held between 0.1 and 10000, so sizes of 0 and
 * -5 both give 0.1 and 20000 gives 10000.
 */
#include "theme/MenuIcon.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

TEST (MenuIcon, OneGlyphOfTheIconFontInItsColourAtAHeightHeldInRange)
{
    const struct
    {
        float size, height;
    } cases[] = { { 18.0f, 18.0f }, { 0.0f, 0.1f }, { -5.0f, 0.1f }, { 20000.0f, 10000.0f } };

    for (const auto& c : cases)
    {
        auto drawable = createMenuIcon (c.size, IconGlyphs::home, juce::Colours::white);
        auto* text = dynamic_cast<juce::DrawableText*> (drawable.get());
        ASSERT_NE (text, nullptr);

        EXPECT_EQ (text->getText(), juce::String::charToString (IconGlyphs::home));
        EXPECT_EQ (text->getColour(), juce::Colours::white);
        EXPECT_FLOAT_EQ (text->getFont().getHeight(), c.height) << c.size;
        EXPECT_EQ (text->getFont().getTypefacePtr(), getIconTypeface()) << c.size;
    }
}
