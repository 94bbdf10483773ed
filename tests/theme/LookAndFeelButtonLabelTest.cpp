/*
 * Checks the regular and bold button-label looks against the font faces they should use. It covers
 * the fitting width, an empty background, and text drawn as a shadow pass followed by a text pass.
 * Each case pairs a look with its face and with the height its text is drawn at, whatever the
 * button's height.
 */
#include "theme/LookAndFeelButtonLabel.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"
#include "theme/LookAndFeelButtonLabelBold.h"

#include <gtest/gtest.h>

TEST (LookAndFeelButtonLabel, PlainLeftAlignedTextWithAFixedShadowAndAWidthThatFitsExactly)
{
    LookAndFeelButtonLabel regularLook;
    LookAndFeelButtonLabelBold boldLook;

    struct Case
    {
        LookAndFeelButtonLabel* look;
        juce::Typeface::Ptr face;
        float drawnHeight;
    };

    const Case cases[] { { &regularLook, FontResource::getInstance()->regular, 16.0f },
                         { &boldLook, FontResource::getInstance()->semiBold, 18.0f } };

    for (const auto& c : cases)
    {
        juce::TextButton button ("v1.0.3");
        button.setLookAndFeel (c.look);
        button.setSize (120, 30);

        // The width to fit is the text's width in the font at the height asked about, nothing added.
        for (auto height : { 16, 18, 30 })
        {
            juce::Font font (c.face);
            font.setHeight ((float) height);
            EXPECT_EQ (c.look->getTextButtonWidthToFitText (button, height), font.getStringWidth ("v1.0.3"));
        }

        EXPECT_EQ (button.getBestWidthForHeight (30), c.look->getTextButtonWidthToFitText (button, 30));
        EXPECT_TRUE (qvxtest::recordDrawing ([&] (juce::Graphics& g) {
                         c.look->drawButtonBackground (g, button, {}, true, false);
                     }).operations.empty());

        for (auto enabled : { true, false })
        {
            button.setEnabled (enabled);
            const auto drawn =
                qvxtest::recordDrawing ([&] (juce::Graphics& g) { c.look->drawButtonText (g, button, false, false); });
            const auto shadow = drawn.glyphsOfPass ("v1.0.3", 0);
            const auto text = drawn.glyphsOfPass ("v1.0.3", 1);
            ASSERT_EQ (text.size(), 6u);
            // Disabling scales the alpha. The shadow goes from 0x33 (51) to 0x0a (51 * 0.2 =
            // 10.2), and the text goes from 0xff to 0x4c (255 * 0.3 = 76.5).
            EXPECT_EQ (shadow[0].colour().getARGB(), enabled ? 0x33000000u : 0x0a000000u);
            EXPECT_EQ (text[0].colour().getARGB(), enabled ? 0xffeeeeeeu : 0x4ceeeeeeu);
            EXPECT_EQ (text[0].font.getTypefacePtr(), c.face);
            // The drawn height stays at 16 or 18 on a 30-pixel button, so it does not follow the
            // button's height.
            EXPECT_FLOAT_EQ (text[0].font.getHeight(), c.drawnHeight);
            EXPECT_FLOAT_EQ (text[0].font.getHorizontalScale(), 1.0f);
            EXPECT_NEAR (text[0].bounds.getX(), 1.0f, 1.5f); // left-aligned
        }

        // Clears the look so the button no longer points at it when the button is destroyed at the
        // end of the pass.
        button.setLookAndFeel (nullptr);
    }
}
