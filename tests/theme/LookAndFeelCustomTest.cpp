// The base look's drawing rules for buttons, toggles, labels, editors and fonts, read from a
// recording graphics context (no pixels, no display).

#include "support/LookAndFeelCustomFixture.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

using qvxtest::alphaOf;
using qvxtest::ExpectedFill;
using qvxtest::recordDrawing;
using qvxtest::roundedRectangle;

namespace
{
// An empty subclass, so TEST_F runs these tests on the shared fixture under this suite's name.
class LookAndFeelCustomTest : public qvxtest::LookAndFeelCustomFixture
{
};
} // namespace

//==============================================================================
TEST_F (LookAndFeelCustomTest, ButtonBackgroundIsARimARingAndAFaceWithItsCornerRule)
{
    // One row per button state: its size, the five state flags, and the fills the look must
    // record, listed as outer rim, ring and face.
    struct Case
    {
        const char* what;
        int w, h;
        // transparentOnColour gives the on colour alpha 0 while the button stays off. That row
        // shows the rim depending on this colour's alpha, not on the toggle state.
        bool enabled, toggledOn, highlighted, down, transparentOnColour;
        std::vector<ExpectedFill> fills;
    };

    // The colours the expected fills are built from. In the plain and hovered rows the ring is the
    // face's colour brightened by a further 0.3.
    const auto off = juce::Colour (0xff303030);
    const auto on = juce::Colour (0xff666666);

    // The rim fills the whole bounds, the ring is inset by 1 and the face by 2. A 30 by 30 button
    // gets corner 15, half its side, while 31 by 30 already falls back to 5. In the 1 by 3 row the
    // ring would be 1 - 2 = -1 wide and is expected at 0 wide and 3 - 2 = 1 high; the face is 0 by
    // 0.
    const std::vector<Case> cases {
        { "square is round",
          30,
          30,
          true,
          false,
          false,
          false,
          false,
          { { roundedRectangle (0, 0, 30, 30, 15), 0x4c000000 },
            { roundedRectangle (1, 1, 28, 28, 15), off.brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 26, 26, 15), 0xff303030 } } },
        { "not square: corner 5",
          31,
          30,
          true,
          false,
          false,
          false,
          false,
          { { roundedRectangle (0, 0, 31, 30, 5), 0x4c000000 },
            { roundedRectangle (1, 1, 29, 28, 5), off.brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 27, 26, 5), 0xff303030 } } },
        { "disabled: no rim, 30 % alpha",
          60,
          30,
          false,
          false,
          false,
          false,
          false,
          { { roundedRectangle (1, 1, 58, 28, 5), off.withMultipliedAlpha (0.3f).brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 56, 26, 5), 0x4c303030 } } },
        { "transparent on colour: no rim",
          60,
          30,
          true,
          false,
          false,
          false,
          true,
          { { roundedRectangle (1, 1, 58, 28, 5), off.brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 56, 26, 5), 0xff303030 } } },
        { "on and pressed: darker on colour",
          60,
          30,
          true,
          true,
          false,
          true,
          false,
          { { roundedRectangle (0, 0, 60, 30, 5), 0x4c000000 },
            { roundedRectangle (1, 1, 58, 28, 5), on.darker (0.2f).brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 56, 26, 5), 0xff555555 } } },
        { "hovered: brighter",
          60,
          30,
          true,
          false,
          true,
          false,
          false,
          { { roundedRectangle (0, 0, 60, 30, 5), 0x4c000000 },
            { roundedRectangle (1, 1, 58, 28, 5), off.brighter (0.2f).brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 56, 26, 5), off.brighter (0.2f).getARGB() } } },
        { "tiny: sizes never negative",
          1,
          3,
          true,
          false,
          false,
          false,
          false,
          { { roundedRectangle (0, 0, 1, 3, 5), 0x4c000000 },
            { roundedRectangle (1, 1, 0, 1, 5), off.brighter (0.3f).getARGB() },
            { roundedRectangle (2, 2, 0, 0, 5), 0xff303030 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh button for each row, so no state or colour set for an earlier row carries over.
        juce::TextButton b ("b");
        attach (b, c.w, c.h);
        b.setEnabled (c.enabled);
        b.setToggleState (c.toggledOn, juce::dontSendNotification);

        // Only this row overrides the on colour: the same grey as on, but with alpha 0.
        if (c.transparentOnColour)
            b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00666666));

        // Red is passed as the background colour, yet no expected fill contains red.
        const auto drawn = recordDrawing (
            [&] (juce::Graphics& g) { look.drawButtonBackground (g, b, juce::Colours::red, c.highlighted, c.down); });

        qvxtest::expectFills (drawn, c.fills);
        b.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelCustomTest, ButtonTextIsSemiBold18WithAShadowOnePixelBelow)
{
    // The button is 100 by 30, so the centre checked below is x 50. The 4-pixel indents leave rows
    // 4 to 26 for the text.
    attach (button, 100, 30);

    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        button.setEnabled (enabled);

        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        // The button's text "OK" is recorded in two passes: the first is taken as the shadow, the
        // second is the text itself. Each pass has one glyph per letter.
        const auto shadow = drawn.glyphsOfPass ("OK", 0);
        const auto text = drawn.glyphsOfPass ("OK", 1);
        ASSERT_EQ (shadow.size(), 2u);
        ASSERT_EQ (text.size(), 2u);

        EXPECT_EQ (text[0].font.getTypefacePtr(), FontResource::getInstance()->semiBold);
        EXPECT_FLOAT_EQ (text[0].font.getHeight(), 18.0f);
        EXPECT_FLOAT_EQ (qvxtest::verticalOffset (text, shadow), 1.0f);

        // Light text: a black shadow at a fifth of its alpha, and a fifth again when disabled; the
        // text itself at 30 % when disabled.
        EXPECT_EQ (shadow[0].colour().getARGB(), enabled ? 0x33000000u : 0x0a000000u);
        // In numbers: the shadow's 0x33 is 51, a fifth of 255, and the disabled 0x0a is 10, a
        // fifth of 51 rounded down. The disabled text's 0x4c is 76, 30 % of 255.
        EXPECT_EQ (text[0].colour().getARGB(), enabled ? 0xffeeeeeeu : 0x4ceeeeeeu);

        // Centred in the button, between the indents of 4 pixels.
        const auto textBounds = text[0].bounds.getUnion (text[1].bounds);
        // 50 is half the 100-pixel width. The 1.5 pixels of slack allow for where the glyph boxes
        // fall.
        EXPECT_NEAR (textBounds.getCentreX(), 50.0f, 1.5f);
        EXPECT_GT (textBounds.getY(), 4.0f);
        EXPECT_LT (textBounds.getBottom(), 26.0f);
    }

    // The toggle state picks the text colour.
    button.setEnabled (true);
    // The on text colour only shows once the toggle state is on. A dark colour is chosen so the
    // shadow checked below turns white.
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff112233));
    button.setToggleState (true, juce::dontSendNotification);
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    EXPECT_EQ (drawn.glyphsOfPass ("OK", 1).at (0).colour().getARGB(), 0xff112233u);
    // Dark text gets a white shadow at half alpha.
    EXPECT_EQ (drawn.glyphsOfPass ("OK", 0).at (0).colour().getARGB(), 0x80ffffffu);
}

TEST_F (LookAndFeelCustomTest, ToggleButtonsDrawTheirBoxAndTheTickOrCircleGlyph)
{
    // One row per toggle: its height, whether it is a radio button, whether it is on and enabled,
    // and its text. It also gives where the 20 by 20 box should sit and the corners of its three
    // layers.
    struct Case
    {
        const char* what;
        int h;
        bool radio, on, enabled;
        juce::String text;
        int boxY;
        float outerCorner, ringCorner, faceCorner;
    };

    // In 30 pixels y 5 centres the box, (30 - 20) / 2, while in 19 pixels it goes to the top. A
    // check box steps its corners down 6, 5, 4 with each inset, and a radio button keeps 15 on all
    // three.
    const Case cases[] {
        { "check box, ticked", 30, false, true, true, "Check", 5, 6, 5, 4 },
        { "radio, on", 30, true, true, true, "Radio", 5, 15, 15, 15 },
        { "19 high: box at the top", 19, false, false, true, "Low", 0, 6, 5, 4 },
        { "disabled, ticked, no text", 30, false, true, false, {}, 5, 6, 5, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ToggleButton t (c.text);
        attach (t, 120, c.h);
        t.setEnabled (c.enabled);
        t.setToggleState (c.on, juce::dontSendNotification);

        // The group id is the only setting that differs for the radio row, so the look must tell
        // radio from check box by it.
        if (c.radio)
            t.setRadioGroupId (1);

        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, t, false, false); });
        // Disabling lowers only the ring and face to alpha 0x4c, and the outer rim stays
        // 0x99000000 either way. The alpha is OR'ed onto each layer's RGB.
        const auto alpha = c.enabled ? 0xff000000u : 0x4c000000u;
        const auto y = (float) c.boxY;
        qvxtest::expectFills (drawn,
                              { { roundedRectangle (0, y, 20, 20, c.outerCorner), 0x99000000 },
                                { roundedRectangle (1, y + 1, 18, 18, c.ringCorner), alpha | 0x535353u },
                                { roundedRectangle (2, y + 2, 16, 16, c.faceCorner), alpha | 0x202020u } });

        const auto glyphs = drawn.glyphs();
        const auto textColour = c.enabled ? 0xffeeeeeeu : 0x4ceeeeeeu;

        // When on, the first glyph is the mark, sized from the button height: 30 * 0.42 = 12.6 for
        // the tick and 30 * 0.28 = 8.4 for the circle. Its centre must lie inside the box.
        if (c.on)
        {
            ASSERT_FALSE (glyphs.empty());
            const auto& mark = glyphs.front();
            EXPECT_EQ (mark.glyph, (int) (c.radio ? IconGlyphs::circle : IconGlyphs::tick));
            EXPECT_EQ (mark.font.getTypefacePtr(), getIconTypeface());
            EXPECT_FLOAT_EQ (mark.font.getHeight(), (float) c.h * (c.radio ? 0.28f : 0.42f));
            EXPECT_EQ (mark.colour().getARGB(), textColour);
            EXPECT_TRUE (juce::Rectangle<float> (0, y, 20, 20).contains (mark.bounds.getCentre()));
        }

        // Drops the mark so only the text's glyphs remain. Their count must equal the text length,
        // so the textless disabled row expects none.
        const auto textGlyphs =
            c.on ? std::vector<qvxtest::RecordingContext::Operation> (glyphs.begin() + 1, glyphs.end()) : glyphs;
        EXPECT_EQ (textGlyphs.size(), (size_t) c.text.length());

        for (const auto& glyph : textGlyphs)
        {
            EXPECT_EQ (glyph.font.getTypefacePtr(), FontResource::getInstance()->regular);
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 18.0f);
            // x 30 keeps the text clear of the 20-pixel box.
            EXPECT_GE (glyph.bounds.getX(), 30.0f);
            EXPECT_EQ (glyph.colour().getARGB(), textColour);
        }

        t.setLookAndFeel (nullptr);
    }

    // The tick box of JUCE's own drawing is not used: it draws nothing.
    const auto drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawTickBox (g, toggle, 0, 0, 20, 20, true, true, false, false); });
    EXPECT_TRUE (drawn.operations.empty());
}

TEST_F (LookAndFeelCustomTest, ToggleWidthToFitIsTheTextWidthPlusTheBoxAndMargin)
{
    // The toggle's height, its text, the font height the text is expected to be measured at, and
    // the pixels added beyond the text width.
    struct Case
    {
        int h;
        juce::String text;
        float fontHeight;
        int extra;
    };

    // At height 20 the text is measured at 12 and 28 is added, so empty text gives a width of 28.
    // At height 40 it is measured at 13 and 32 is added.
    for (const auto& c : { Case { 20, {}, 12.0f, 28 }, Case { 20, "Scan on start", 12.0f, 28 },
                           Case { 40, "Scan on start", 13.0f, 32 } })
    {
        toggle.setButtonText (c.text);
        // Width 5 is only a starting value to be replaced. The position set next checks that the
        // resize keeps the top-left and the height.
        attach (toggle, 5, c.h);
        toggle.setTopLeftPosition (7, 9);
        look.changeToggleButtonWidthToFitText (toggle);

        EXPECT_EQ (toggle.getWidth(), getRegularFont (c.fontHeight).getStringWidth (c.text) + c.extra) << c.text;
        EXPECT_EQ (toggle.getHeight(), c.h);
        EXPECT_EQ (toggle.getPosition(), juce::Point<int> (7, 9));
    }
}

TEST_F (LookAndFeelCustomTest, LabelsDrawAShadowedTextThatIsNeverSqueezed)
{
    struct Case
    {
        const char* what;
        juce::uint32 textColour;
        bool enabled;
        int h;
        juce::uint32 shadow, text;
    };

    // White text casts black at 0x4c, and dark 0x333333 text casts a softer black at 0x1f.
    // Disabling halves the text's alpha but leaves the shadow. The 10-pixel row is lower than the
    // 18-pixel font.
    const Case cases[] {
        { "white text: black shadow at 30 %", 0xffffffff, true, 30, 0x4c000000, 0xffffffff },
        { "dark text: soft black at 30 %", 0xff333333, true, 30, 0x1f000000, 0xff333333 },
        { "disabled: the text at half alpha, the shadow as it was", 0xffffffff, false, 30, 0x4c000000, 0x80ffffff },
        { "lower than its font: still one line", 0xffffffff, true, 10, 0x4c000000, 0xffffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same label serves every row, so each row sets its colour, enabled state, font and
        // border again before drawing.
        label.setColour (juce::Label::textColourId, juce::Colour (c.textColour));
        label.setEnabled (c.enabled);
        label.setFont (getRegularFont (18.0f));
        // BorderSize takes top, left, bottom, right, so the left border is 5.
        label.setBorderSize ({ 1, 5, 1, 5 });
        attach (label, 200, c.h);

        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawLabel (g, label); });
        const auto shadow = drawn.glyphsOfPass ("Hello", 0);
        const auto text = drawn.glyphsOfPass ("Hello", 1);
        ASSERT_EQ (shadow.size(), 5u);
        ASSERT_EQ (text.size(), 5u);
        EXPECT_EQ (shadow[0].colour().getARGB(), c.shadow);
        EXPECT_EQ (text[0].colour().getARGB(), c.text);
        EXPECT_FLOAT_EQ (qvxtest::verticalOffset (text, shadow), 1.0f);
        // A horizontal scale of 1 means the text was not squeezed to fit, even in the 10-pixel
        // row.
        EXPECT_FLOAT_EQ (text[0].font.getHorizontalScale(), 1.0f);
        EXPECT_GE (text[0].bounds.getX(), 5.0f); // the border's left width

        // The outline comes last, in this look's table transparent (as the background, which
        // Graphics does not even fill).
        const auto shapes = drawn.shapes();
        ASSERT_EQ (shapes.size(), 1u);
        EXPECT_EQ (shapes.back().bounds, juce::Rectangle<float> (0, 0, 200, (float) c.h));
        EXPECT_EQ (shapes.back().colour().getAlpha(), 0);
    }
}

TEST_F (LookAndFeelCustomTest, ALabelWithInvisibleTextDrawsNoShadowEither)
{
    // A fully transparent text colour: with no glyphs at all expected, the shadow is skipped too
    // rather than drawn on its own.
    label.setColour (juce::Label::textColourId, juce::Colour (0x00000000));
    attach (label, 200, 30);
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawLabel (g, label); });
    EXPECT_TRUE (drawn.glyphs().empty());

    // Only its (transparent) outline.
    ASSERT_EQ (drawn.shapes().size(), 1u);
    EXPECT_EQ (drawn.shapes()[0].colour().getAlpha(), 0);
}

TEST_F (LookAndFeelCustomTest, TextEditorsHaveABackgroundOnlyWhenEditableAndNoOutlineUnfocused)
{
    // The editor never has focus in this test, so drawTextEditorOutline must add nothing to the
    // single background fill.
    attach (editor, 150, 24);

    auto drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.fillTextEditorBackground (g, 150, 24, editor);
        look.drawTextEditorOutline (g, 150, 24, editor);
    });
    // The background starts one pixel from the top: y 1, height 24 - 1 = 23, corner 2.
    qvxtest::expectFills (drawn, { { roundedRectangle (0, 1, 150, 23, 2), 0xff404040 } });

    editor.setReadOnly (true);
    drawn = recordDrawing ([&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 150, 24, editor); });
    EXPECT_TRUE (drawn.operations.empty());

    // Read-only is cleared first, so the last check sees the disabled state alone.
    editor.setReadOnly (false);
    editor.setEnabled (false);
    drawn = recordDrawing ([&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 150, 24, editor); });
    EXPECT_TRUE (drawn.operations.empty());
}

TEST_F (LookAndFeelCustomTest, ButtonsAndSlidersShowTheHandOnlyWhileEnabled)
{
    juce::Component parent;
    // The label, set to ParentCursor, should report this I-beam cursor of its parent.
    parent.setMouseCursor (juce::MouseCursor::IBeamCursor);
    parent.addAndMakeVisible (button);
    parent.addAndMakeVisible (slider);
    parent.addAndMakeVisible (label);
    label.setMouseCursor (juce::MouseCursor::ParentCursor);

    EXPECT_EQ (look.getMouseCursorFor (button), juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (look.getMouseCursorFor (slider), juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (look.getMouseCursorFor (label), juce::MouseCursor::IBeamCursor);

    button.setEnabled (false);
    EXPECT_EQ (look.getMouseCursorFor (button), juce::MouseCursor::NormalCursor);

    // Disabled through a parent counts too.
    parent.setEnabled (false);
    EXPECT_EQ (look.getMouseCursorFor (slider), juce::MouseCursor::NormalCursor);

    // Detaches the widgets, which outlive this local parent, before the parent goes out of scope.
    parent.removeAllChildren();
}

TEST_F (LookAndFeelCustomTest, EveryFontWithoutItsOwnTypefaceIsOpenSansRegular)
{
    // Fonts that name no typeface of their own, in any family or style: bold and italic still map
    // to the regular face.
    for (const auto& font : { juce::Font (15.0f), juce::Font ("Arial", 12.0f, juce::Font::bold),
                              juce::Font ("Serif", 10.0f, juce::Font::italic) })
        EXPECT_EQ (look.getTypefaceForFont (font), FontResource::getInstance()->regular);

    struct Case
    {
        const char* what;
        juce::Font font;
        juce::Typeface::Ptr face;
        float height;
    };

    const auto semiBold = FontResource::getInstance()->semiBold;
    const auto regular = FontResource::getInstance()->regular;

    // Every getter gives height 18 except the alert title at 20. The button height of 40 passed to
    // getTextButtonFont does not change the font.
    const Case cases[] { { "text button", look.getTextButtonFont (button, 40), semiBold, 18 },
                         { "label", look.getLabelFont (label), regular, 18 },
                         { "popup menu", look.getPopupMenuFont(), regular, 18 },
                         { "combo box", look.getComboBoxFont (combo), regular, 18 },
                         { "slider popup", look.getSliderPopupFont (slider), semiBold, 18 },
                         { "alert title", look.getAlertWindowTitleFont(), semiBold, 20 },
                         { "alert message", look.getAlertWindowMessageFont(), regular, 18 },
                         { "alert", look.getAlertWindowFont(), semiBold, 18 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr(), c.face) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
    }

    EXPECT_EQ (look.getDefaultScrollbarWidth(), 20);
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 34);
}
