/*
 * Checks the cart look's button text for enabled and disabled buttons. It draws a cart icon glyph
 * in a square at the left with no shadow, then a shadowed text pass that ends six pixels before
 * the right edge.
 */
#include "theme/LookAndFeelCart.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

TEST (LookAndFeelCart, TheCartGlyphSitsInItsSquareAndTheTextEndsSixPixelsBeforeTheEdge)
{
    LookAndFeelCart look;
    juce::TextButton button ("3 items");
    button.setLookAndFeel (&look);
    button.setSize (160, 34);

    for (auto enabled : { true, false })
    {
        button.setEnabled (enabled);
        const auto drawn =
            qvxtest::recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        const auto glyphs = drawn.glyphs();
        ASSERT_FALSE (glyphs.empty());

        // yIndent 4 (34 * 0.3 = 10.2, at most 4): a square of 26 at x 9, no shadow.
        const auto& cart = glyphs[0];
        EXPECT_EQ (cart.glyph, (int) IconGlyphs::shoppingCart);
        EXPECT_EQ (cart.font.getTypefacePtr(), getIconTypeface());
        EXPECT_FLOAT_EQ (cart.font.getHeight(), 17.0f);
        // The square's side is 34 - 2 * 4 = 26, so its centre is at x 9 + 13 = 22 and y 4 + 13 =
        // 17.
        EXPECT_NEAR (cart.bounds.getCentreX(), 9.0f + 13.0f, 1.0f);
        EXPECT_NEAR (cart.bounds.getCentreY(), 4.0f + 13.0f, 1.5f);
        EXPECT_EQ (cart.colour().getARGB(), enabled ? 0xffeeeeeeu : 0x4ceeeeeeu);
        EXPECT_NE (glyphs[1].colour(), cart.colour()) << "the next glyph is the text's shadow";

        // glyphsOfPass takes the text without its space, so "3 items" gives six glyphs.
        const auto text = drawn.glyphsOfPass ("3items", 1);
        ASSERT_EQ (text.size(), 6u);
        EXPECT_EQ (text[0].font.getTypefacePtr(), FontResource::getInstance()->regular);
        EXPECT_FLOAT_EQ (text[0].font.getHeight(), 18.0f);
        // The text starts after the icon square, which ends at 9 + 26 = 35.
        EXPECT_GE (text[0].bounds.getX(), 36.0f);
        // The right edge of the text is 160 - 6 = 154.
        EXPECT_NEAR (text.back().bounds.getRight(), 154.0f, 1.5f);
    }

    button.setLookAndFeel (nullptr);
}
