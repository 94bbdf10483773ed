/*
 * Checks the small look's text buttons: the button font is the regular face at height 14. The
 * button stays off throughout, so its text keeps the light off colour 0xffeeeeee. The hover flag
 * alone changes the shadow, from black at alpha 0x33 to white at alpha 0x80.
 */
#include "theme/LookAndFeelSmall.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"

#include <gtest/gtest.h>

TEST (LookAndFeelSmall, SmallTextWhoseShadowFollowsThePointerAndTextTheToggleState)
{
    LookAndFeelSmall look;
    juce::TextButton button ("EULA");
    button.setLookAndFeel (&look);
    button.setSize (50, 20);
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff101010));  // dark: a white shadow
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffeeeeee)); // light: a black shadow

    EXPECT_EQ (look.getTextButtonFont (button, 40).getTypefacePtr(), FontResource::getInstance()->regular);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 14.0f);

    struct Case
    {
        bool hovered;
        juce::uint32 shadow;
    };

    for (auto c : { Case { false, 0x33000000 }, Case { true, 0x80ffffff } })
    {
        const auto drawn =
            qvxtest::recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, c.hovered, false); });
        EXPECT_EQ (drawn.glyphsOfPass ("EULA", 0).at (0).colour().getARGB(), c.shadow) << c.hovered;
        EXPECT_EQ (drawn.glyphsOfPass ("EULA", 1).at (0).colour().getARGB(), 0xffeeeeeeu) << c.hovered;
        EXPECT_FLOAT_EQ (drawn.glyphs()[0].font.getHeight(), 14.0f);
    }

    button.setLookAndFeel (nullptr);
}
