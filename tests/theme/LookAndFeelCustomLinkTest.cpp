/*
 * Checks the link look across three components. Text buttons are underlined semi-bold text with no
 * background, and toggle buttons are plain right-aligned text with no box. Labels are underlined
 * white text. A button's text height depends on whether its on colour is transparent.
 */
#include "theme/LookAndFeelCustomLink.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"

#include <gtest/gtest.h>

using qvxtest::recordDrawing;

TEST (LookAndFeelCustomLink, LinksAreUnderlinedSemiBoldInTheEmbeddedFaceWithoutBackground)
{
    LookAndFeelCustomLink look;
    juce::TextButton button ("Shop");
    button.setLookAndFeel (&look);
    button.setSize (80, 32);

    const auto font = LookAndFeelCustomLink::getLinkFont();
    EXPECT_TRUE (font.isUnderlined());
    EXPECT_EQ (font.getTypefacePtr(), FontResource::getInstance()->semiBold);
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);

    EXPECT_TRUE (recordDrawing ([&] (juce::Graphics& g) {
                     look.drawButtonBackground (g, button, {}, true, true);
                 }).operations.empty());

    // Half the button's height, or height / 1.6 when its on colour is transparent.
    for (auto [onColour, height] :
         { std::pair<juce::uint32, float> { 0xff666666, 16.0f }, std::pair<juce::uint32, float> { 0x00666666, 20.0f } })
    {
        // The 32-pixel button gives 32 / 2 = 16 with an opaque on colour, and 32 / 1.6 = 20 when
        // that colour's alpha is zero.
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        const auto text = drawn.glyphsOfPass ("Shop", 1);
        ASSERT_EQ (text.size(), 4u);
        EXPECT_FLOAT_EQ (text[0].font.getHeight(), height);
        EXPECT_TRUE (text[0].font.isUnderlined());
        EXPECT_EQ (text[0].font.getTypefacePtr(), FontResource::getInstance()->semiBold);
        // The underline: one piece below each glyph of both passes.
        const auto underline = drawn.shapes();
        // Four glyphs in each of a shadow pass and a text pass give 4 * 2 = 8 underline pieces,
        // and the last piece lies below the text.
        ASSERT_EQ (underline.size(), 8u);
        EXPECT_GT (underline.back().bounds.getY(), text[0].bounds.getBottom() - 1.0f);
    }

    button.setEnabled (false);
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    // Disabled link text keeps its colour but drops to alpha 0x33, a fifth of full.
    EXPECT_EQ (drawn.glyphsOfPass ("Shop", 1).at (0).colour().getARGB(), 0x33eeeeeeu);
    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeelCustomLink, TogglesAreRightAlignedTextAndLabelsPlainLinks)
{
    LookAndFeelCustomLink look;
    juce::ToggleButton toggle ("Remember me");
    juce::Label label ({}, "Lost password?");
    toggle.setLookAndFeel (&look);
    label.setLookAndFeel (&look);
    toggle.setSize (300, 30);
    label.setSize (300, 30);

    auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    EXPECT_TRUE (drawn.shapes().empty()) << "no box and no background";
    const auto text = drawn.glyphsOfPass ("Rememberme", 1);
    ASSERT_EQ (text.size(), 10u);
    EXPECT_FALSE (text[0].font.isUnderlined());
    // Height 15 is half of the toggle's 30, and unlike a text button's text it is not underlined.
    EXPECT_FLOAT_EQ (text[0].font.getHeight(), 15.0f);
    // Right-aligned: the last glyph ends within two pixels of 299, one pixel in from the 300-pixel
    // edge.
    EXPECT_NEAR (text.back().bounds.getRight(), 299.0f, 2.0f);

    drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawLabel (g, label); });
    ASSERT_EQ (drawn.text(), "Lostpassword?");
    EXPECT_TRUE (drawn.glyphs()[0].font.isUnderlined());
    EXPECT_EQ (drawn.glyphs()[0].colour().getARGB(), 0xffffffffu);
    // The label font uses the semi-bold face, the same one used for link buttons.
    EXPECT_EQ (look.getLabelFont (label).getTypefacePtr(), FontResource::getInstance()->semiBold);

    toggle.setLookAndFeel (nullptr);
    label.setLookAndFeel (nullptr);
}
