/*
 * Checks the symbol look, which draws icon-font glyphs as button text, as pill-shaped toggle
 * buttons and as label content. The fixture gives a text button, a toggle button and a label the
 * look for each test and takes it away afterwards. Each test then varies the size, the enabled and
 * toggle states and the button's on colour, and compares the recorded fills and glyphs.
 */
#include "theme/LookAndFeelCustomSymbol.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

using qvxtest::recordDrawing;
using qvxtest::roundedRectangle;

namespace
{
// One glyph string serves both as the button's text and as the key for finding its glyphs in each
// drawing pass.
const auto closeGlyph = IconGlyphs::text (IconGlyphs::cross);

struct SymbolLookTest : public ::testing::Test
{
    SymbolLookTest()
    {
        for (auto* c : { static_cast<juce::Component*> (&button), static_cast<juce::Component*> (&toggle),
                         static_cast<juce::Component*> (&label) })
            c->setLookAndFeel (&look);
    }

    // Detaches the look from every component so that none keeps a pointer to it while the members
    // are destroyed.
    ~SymbolLookTest() override
    {
        for (auto* c : { static_cast<juce::Component*> (&button), static_cast<juce::Component*> (&toggle),
                         static_cast<juce::Component*> (&label) })
            c->setLookAndFeel (nullptr);
    }

    LookAndFeelCustomSymbol look;
    juce::TextButton button { closeGlyph };
    juce::ToggleButton toggle { IconGlyphs::text (IconGlyphs::refresh) };
    juce::Label label { {}, IconGlyphs::text (IconGlyphs::tick) };
};
} // namespace

TEST_F (SymbolLookTest, ButtonGlyphsAreHalfTheButtonHighOrTallerWithoutAFace)
{
    struct Case
    {
        const char* what;
        bool enabled, transparentOn;
        float height;
        juce::uint32 glyph, shadow;
    };

    // For a 34-pixel button the height is 34 / 2 = 17, or 34 / 1.6 = 21.25 when the on colour is
    // transparent. Disabling scales alpha by 0.2: the glyph goes from 0xff to 0x33 and the shadow
    // from 0x33 to 0x0a.
    const Case cases[] { { "own colours", true, false, 17.0f, 0xffffffff, 0x33000000 },
                         { "no face", true, true, 21.25f, 0xffffffff, 0x33000000 },
                         { "disabled", false, false, 17.0f, 0x33ffffff, 0x0a000000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        button.setSize (34, 34);
        button.setEnabled (c.enabled);
        button.setColour (juce::TextButton::buttonOnColourId,
                          juce::Colour (c.transparentOn ? 0x00181818u : 0xff181818u));

        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        const auto shadow = drawn.glyphsOfPass (closeGlyph, 0);
        const auto glyph = drawn.glyphsOfPass (closeGlyph, 1);
        ASSERT_EQ (glyph.size(), 1u);
        ASSERT_EQ (shadow.size(), 1u);
        EXPECT_EQ (glyph[0].font.getTypefacePtr(), getIconTypeface());
        EXPECT_FLOAT_EQ (glyph[0].font.getHeight(), c.height);
        EXPECT_EQ (glyph[0].colour().getARGB(), c.glyph);
        EXPECT_EQ (shadow[0].colour().getARGB(), c.shadow);
        // The glyph and its shadow are exactly one pixel apart vertically.
        EXPECT_FLOAT_EQ (qvxtest::verticalOffset (glyph, shadow), 1.0f);
        // The glyph is centred horizontally at 34 / 2 = 17.
        EXPECT_NEAR (glyph[0].bounds.getCentreX(), 17.0f, 1.0f);
    }

    // With no text, nothing at all is drawn, not even a shadow.
    button.setButtonText ({});
    EXPECT_TRUE (
        recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); }).operations.empty());
}

TEST_F (SymbolLookTest, ToggleButtonsArePillShapedGlyphButtons)
{
    struct Case
    {
        const char* what;
        bool enabled, on, highlighted, down, transparentOn;
        std::vector<qvxtest::ExpectedFill> fills;
        float glyphHeight;
    };

    const auto face = juce::Colour (0xff181818);
    // The ring is the case's face colour made 0.1 brighter, so it follows the face through
    // darkening and alpha changes.
    const auto ring = [] (juce::Colour c) { return c.brighter (0.1f).getARGB(); };

    // For a 60 x 30 toggle there is a rim over the whole bounds, a ring inset by 1 and the face
    // inset by 2. Each has corner 15, half the height, which makes the pill shape.
    const Case cases[] {
        { "idle",
          true,
          false,
          false,
          false,
          false,
          { { roundedRectangle (0, 0, 60, 30, 15), 0x4c000000 },
            { roundedRectangle (1, 1, 58, 28, 15), ring (face) },
            { roundedRectangle (2, 2, 56, 26, 15), 0xff181818 } },
          15.0f },
        { "down and hovered: darker",
          true,
          true,
          true,
          true,
          false,
          { { roundedRectangle (0, 0, 60, 30, 15), 0x4c000000 },
            { roundedRectangle (1, 1, 58, 28, 15), ring (face.darker (0.2f)) },
            { roundedRectangle (2, 2, 56, 26, 15), face.darker (0.2f).getARGB() } },
          15.0f },
        { "no face colour: no rim, taller glyph",
          true,
          false,
          false,
          false,
          true,
          { { roundedRectangle (1, 1, 58, 28, 15), ring (face) }, { roundedRectangle (2, 2, 56, 26, 15), 0xff181818 } },
          30.0f / 1.6f },
        { "disabled: a fifth of the alpha",
          false,
          false,
          false,
          false,
          false,
          { { roundedRectangle (0, 0, 60, 30, 15), 0x4c000000 },
            { roundedRectangle (1, 1, 58, 28, 15), ring (face.withMultipliedAlpha (0.2f)) },
            { roundedRectangle (2, 2, 56, 26, 15), face.withMultipliedAlpha (0.2f).getARGB() } },
          15.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        toggle.setSize (60, 30);
        toggle.setEnabled (c.enabled);
        // dontSendNotification changes the state used for drawing without calling any listeners.
        toggle.setToggleState (c.on, juce::dontSendNotification);
        toggle.setColour (juce::TextButton::buttonOnColourId,
                          juce::Colour (c.transparentOn ? 0x00181818u : 0xff181818u));

        const auto drawn =
            recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, c.highlighted, c.down); });
        // A transparent on colour drops the outer rim and leaves two fills. Disabling multiplies
        // the face's alpha by 0.2 but leaves the rim unchanged.
        qvxtest::expectFills (drawn, c.fills);

        const auto glyphs = drawn.glyphs();
        ASSERT_EQ (glyphs.size(), 2u);
        EXPECT_EQ (glyphs[1].glyph, (int) IconGlyphs::refresh);
        // The glyph height is 30 / 2 = 15, or 30 / 1.6 = 18.75 when there is no face colour.
        EXPECT_FLOAT_EQ (glyphs[1].font.getHeight(), c.glyphHeight);
        // Disabled toggle glyphs keep 0.3 of their alpha (0x4c), while the disabled button glyphs
        // above keep 0x33.
        EXPECT_EQ (glyphs[1].colour().getARGB(), c.enabled ? 0xffffffffu : 0x4cffffffu);
    }
}

TEST_F (SymbolLookTest, LabelsAreGlyphsOnlyAtHeight18)
{
    for (auto [h, enabled] : { std::pair<int, bool> { 30, true }, std::pair<int, bool> { 10, false } })
    {
        label.setSize (40, h);
        label.setEnabled (enabled);
        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawLabel (g, label); });

        EXPECT_TRUE (drawn.shapes().empty()) << "no background, no outline";
        ASSERT_EQ (drawn.text(), IconGlyphs::text (IconGlyphs::tick));
        // The drawn height is 18 on both the 30-high and the 10-high label, and a disabled label
        // halves the glyph alpha to 0x80.
        EXPECT_FLOAT_EQ (drawn.glyphs()[0].font.getHeight(), 18.0f);
        EXPECT_EQ (drawn.glyphs()[0].colour().getARGB(), enabled ? 0xffffffffu : 0x80ffffffu);
    }

    EXPECT_EQ (look.getLabelFont (label).getTypefacePtr(), getIconTypeface());
    // getLabelFont reports a height of 14 even though the drawn glyphs are 18 high.
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 14.0f);
}
