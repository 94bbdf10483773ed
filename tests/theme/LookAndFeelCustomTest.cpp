// The base look's drawing rules, read from a recording graphics context (no pixels, no display).

#include "theme/LookAndFeelCustom.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

using qvxtest::ExpectedFill;
using qvxtest::recordDrawing;
using qvxtest::roundedRectangle;

namespace
{
class LookAndFeelCustomTest : public ::testing::Test
{
protected:
    template <typename ComponentType>
    void attach (ComponentType& component, int w, int h)
    {
        component.setLookAndFeel (&look);
        component.setSize (w, h);
    }

    void TearDown() override
    {
        for (auto* c : { static_cast<juce::Component*> (&button), static_cast<juce::Component*> (&toggle),
                         static_cast<juce::Component*> (&label), static_cast<juce::Component*> (&combo),
                         static_cast<juce::Component*> (&slider), static_cast<juce::Component*> (&editor) })
            c->setLookAndFeel (nullptr);
    }

    LookAndFeelCustom look;
    juce::TextButton button { "OK" };
    juce::ToggleButton toggle { "Check" };
    juce::Label label { {}, "Hello" };
    juce::ComboBox combo;
    juce::Slider slider;
    juce::TextEditor editor;
};

juce::uint8 alphaOf (const qvxtest::RecordingContext::Operation& op)
{
    return op.colour().getAlpha();
}
} // namespace

//==============================================================================
TEST_F (LookAndFeelCustomTest, ButtonBackgroundIsARimARingAndAFaceWithItsCornerRule)
{
    struct Case
    {
        const char* what;
        int w, h;
        bool enabled, toggledOn, highlighted, down, transparentOnColour;
        std::vector<ExpectedFill> fills;
    };

    const auto off = juce::Colour (0xff303030);
    const auto on = juce::Colour (0xff666666);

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
        juce::TextButton b ("b");
        attach (b, c.w, c.h);
        b.setEnabled (c.enabled);
        b.setToggleState (c.toggledOn, juce::dontSendNotification);

        if (c.transparentOnColour)
            b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00666666));

        const auto drawn = recordDrawing (
            [&] (juce::Graphics& g) { look.drawButtonBackground (g, b, juce::Colours::red, c.highlighted, c.down); });

        qvxtest::expectFills (drawn, c.fills);
        b.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelCustomTest, ButtonTextIsSemiBold18WithAShadowOnePixelBelow)
{
    attach (button, 100, 30);

    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        button.setEnabled (enabled);

        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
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
        EXPECT_EQ (text[0].colour().getARGB(), enabled ? 0xffeeeeeeu : 0x4ceeeeeeu);

        // Centred in the button, between the indents of 4 pixels.
        const auto textBounds = text[0].bounds.getUnion (text[1].bounds);
        EXPECT_NEAR (textBounds.getCentreX(), 50.0f, 1.5f);
        EXPECT_GT (textBounds.getY(), 4.0f);
        EXPECT_LT (textBounds.getBottom(), 26.0f);
    }

    // The toggle state picks the text colour.
    button.setEnabled (true);
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff112233));
    button.setToggleState (true, juce::dontSendNotification);
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    EXPECT_EQ (drawn.glyphsOfPass ("OK", 1).at (0).colour().getARGB(), 0xff112233u);
    // Dark text gets a white shadow at half alpha.
    EXPECT_EQ (drawn.glyphsOfPass ("OK", 0).at (0).colour().getARGB(), 0x80ffffffu);
}

TEST_F (LookAndFeelCustomTest, ToggleButtonsDrawTheirBoxAndTheTickOrCircleGlyph)
{
    struct Case
    {
        const char* what;
        int h;
        bool radio, on, enabled;
        juce::String text;
        int boxY;
        float outerCorner, ringCorner, faceCorner;
    };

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

        if (c.radio)
            t.setRadioGroupId (1);

        const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, t, false, false); });
        const auto alpha = c.enabled ? 0xff000000u : 0x4c000000u;
        const auto y = (float) c.boxY;
        qvxtest::expectFills (drawn,
                              { { roundedRectangle (0, y, 20, 20, c.outerCorner), 0x99000000 },
                                { roundedRectangle (1, y + 1, 18, 18, c.ringCorner), alpha | 0x535353u },
                                { roundedRectangle (2, y + 2, 16, 16, c.faceCorner), alpha | 0x202020u } });

        const auto glyphs = drawn.glyphs();
        const auto textColour = c.enabled ? 0xffeeeeeeu : 0x4ceeeeeeu;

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

        const auto textGlyphs =
            c.on ? std::vector<qvxtest::RecordingContext::Operation> (glyphs.begin() + 1, glyphs.end()) : glyphs;
        EXPECT_EQ (textGlyphs.size(), (size_t) c.text.length());

        for (const auto& glyph : textGlyphs)
        {
            EXPECT_EQ (glyph.font.getTypefacePtr(), FontResource::getInstance()->regular);
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 18.0f);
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
    struct Case
    {
        int h;
        juce::String text;
        float fontHeight;
        int extra;
    };

    for (const auto& c : { Case { 20, {}, 12.0f, 28 }, Case { 20, "Scan on start", 12.0f, 28 },
                           Case { 40, "Scan on start", 13.0f, 32 } })
    {
        toggle.setButtonText (c.text);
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

    const Case cases[] {
        { "white text: black shadow at 30 %", 0xffffffff, true, 30, 0x4c000000, 0xffffffff },
        { "dark text: soft black at 30 %", 0xff333333, true, 30, 0x1f000000, 0xff333333 },
        { "disabled: the text at half alpha, the shadow as it was", 0xffffffff, false, 30, 0x4c000000, 0x80ffffff },
        { "lower than its font: still one line", 0xffffffff, true, 10, 0x4c000000, 0xffffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        label.setColour (juce::Label::textColourId, juce::Colour (c.textColour));
        label.setEnabled (c.enabled);
        label.setFont (getRegularFont (18.0f));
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
    attach (editor, 150, 24);

    auto drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.fillTextEditorBackground (g, 150, 24, editor);
        look.drawTextEditorOutline (g, 150, 24, editor);
    });
    qvxtest::expectFills (drawn, { { roundedRectangle (0, 1, 150, 23, 2), 0xff404040 } });

    editor.setReadOnly (true);
    drawn = recordDrawing ([&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 150, 24, editor); });
    EXPECT_TRUE (drawn.operations.empty());

    editor.setReadOnly (false);
    editor.setEnabled (false);
    drawn = recordDrawing ([&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 150, 24, editor); });
    EXPECT_TRUE (drawn.operations.empty());
}

TEST_F (LookAndFeelCustomTest, ButtonsAndSlidersShowTheHandOnlyWhileEnabled)
{
    juce::Component parent;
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

    parent.removeAllChildren();
}

TEST_F (LookAndFeelCustomTest, EveryFontWithoutItsOwnTypefaceIsOpenSansRegular)
{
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

//==============================================================================
TEST_F (LookAndFeelCustomTest, MenuItemIdealSizes)
{
    struct Case
    {
        juce::String text;
        bool separator;
        int standardHeight, width, height;
    };

    const auto itemWidth = [] (const juce::String& text) { return getRegularFont (18.0f).getStringWidth (text) + 54; };

    for (const auto& c :
         { Case { {}, false, 0, 54, 27 }, Case { "Preferences", false, 40, itemWidth ("Preferences"), 27 },
           Case { {}, true, 0, 50, 10 }, Case { {}, true, 25, 50, 12 } })
    {
        int w = -1, h = -1;
        look.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.width) << c.text << " " << c.separator << " " << c.standardHeight;
        EXPECT_EQ (h, c.height) << c.text << " " << c.separator << " " << c.standardHeight;
    }
}

TEST_F (LookAndFeelCustomTest, MenuItemsAndSeparators)
{
    // A separator: 15 pixels in from both sides, a dark row and a light one below the middle.
    auto drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    ASSERT_EQ (drawn.operations.size(), 2u);
    EXPECT_EQ (drawn.operations[0].bounds, juce::Rectangle<float> (15, 9, 170, 1));
    EXPECT_EQ (drawn.operations[0].colour().getARGB(), 0x33000000u);
    EXPECT_EQ (drawn.operations[1].bounds, juce::Rectangle<float> (15, 10, 170, 1));
    EXPECT_EQ (drawn.operations[1].colour().getARGB(), 0x22ffffffu);

    // Inactive and highlighted: the highlight still shows, the text is drawn at opacity 0.3.
    drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, false, true, false, false, "Scan", "Ctrl+S", nullptr,
                                nullptr);
    });
    ASSERT_FALSE (drawn.shapes().empty());
    EXPECT_EQ (drawn.shapes().front().bounds, juce::Rectangle<float> (1, 1, 198, 25));
    EXPECT_EQ (drawn.shapes().front().colour().getARGB(), 0xff404040u);
    const auto text = drawn.glyphsOfPass ("ScanCtrl+S");
    ASSERT_EQ (text.size(), 10u);
    EXPECT_FLOAT_EQ (text[0].opacity, 0.3f);
    EXPECT_EQ (alphaOf (text[0]), 76);
    EXPECT_FLOAT_EQ (text[0].font.getHeight(), 16.0f);
    EXPECT_GE (text[0].bounds.getX(), 32.0f); // after the 1-pixel inset and the icon column (25 * 5 / 4)
    // The shortcut is small and right-aligned.
    EXPECT_FLOAT_EQ (text[4].font.getHeight(), 11.0f);
    EXPECT_NEAR (text.back().bounds.getRight(), 196.0f, 2.0f);

    // Without a shortcut nothing more than the text is drawn.
    drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, true, false, false, false, "Scan", {}, nullptr, nullptr);
    });
    EXPECT_EQ (drawn.text(), "Scan");
    EXPECT_TRUE (drawn.shapes().empty());

    // Ticked without an icon: the tick fills the icon column; with an icon, only the icon shows.
    drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, true, false, true, false, "Scan", {}, nullptr, nullptr);
    });
    ASSERT_EQ (drawn.shapes().size(), 1u);
    EXPECT_TRUE (juce::Rectangle<float> (5, 5, 24, 17).contains (drawn.shapes().front().bounds));

    juce::DrawablePath icon;
    juce::Path square;
    square.addRectangle (0, 0, 10, 10);
    icon.setPath (square);
    icon.setFill (juce::Colours::red);
    drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, true, false, true, false, "Scan", {}, &icon, nullptr);
    });
    ASSERT_EQ (drawn.shapes().size(), 1u);
    EXPECT_EQ (drawn.shapes().front().colour(), juce::Colours::red);

    // A sub-menu arrow at the right; the item's own colour when given.
    const auto own = juce::Colour (0xff12ab34);
    drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, true, false, false, true, "More", {}, nullptr, &own);
    });
    ASSERT_EQ (drawn.shapes().size(), 1u);
    EXPECT_GT (drawn.shapes().front().bounds.getX(), 180.0f);
    EXPECT_EQ (drawn.glyphs().front().colour(), own);
}

TEST_F (LookAndFeelCustomTest, MenuBackgroundHasALightTopAndLeftEdge)
{
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 120, 80); });
    const auto shapes = drawn.shapes();
    ASSERT_EQ (shapes.size(), 4u);
    EXPECT_EQ (shapes[0].bounds, juce::Rectangle<float> (0, 0, 120, 80));
    EXPECT_EQ (shapes[0].colour().getARGB(), 0xff202020u);
    EXPECT_EQ (shapes[1].colour().getARGB(), 0x33000000u);
    EXPECT_EQ (shapes[2].colour().getARGB(), 0x33ffffffu);
    EXPECT_EQ (shapes[2].bounds.getWidth(), 120.0f);
    EXPECT_EQ (shapes[3].bounds.getHeight(), 78.0f);
}

TEST_F (LookAndFeelCustomTest, ComboBoxIsAFaceWithAChevronSquareAsHighAsTheBox)
{
    for (auto enabled : { true, false })
    {
        attach (combo, 160, 30);
        combo.setEnabled (enabled);
        const auto drawn =
            recordDrawing ([&] (juce::Graphics& g) { look.drawComboBox (g, 160, 30, false, 0, 0, 0, 0, combo); });
        qvxtest::expectFills (drawn, { { roundedRectangle (0, 0, 160, 30, 3), enabled ? 0xff202020u : 0x80202020u } });

        const auto glyphs = drawn.glyphs();
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_EQ (glyphs[0].glyph, (int) IconGlyphs::angleDown);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 15.0f);
        EXPECT_EQ (glyphs[0].colour().getARGB(), 0xffffffffu);
        EXPECT_NEAR (glyphs[0].bounds.getCentreX(), 145.0f, 1.0f);
        EXPECT_NEAR (glyphs[0].bounds.getCentreY(), 15.0f, 2.0f);
    }

    juce::Label text;
    look.positionComboBoxText (combo, text);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (2, 1, 140, 28));
    EXPECT_EQ (text.getFont().getTypefacePtr(), FontResource::getInstance()->regular);
    std::unique_ptr<juce::Label> box (look.createComboBoxTextBox (combo));
    EXPECT_TRUE (box->getName().isEmpty() && box->getText().isEmpty());
}

TEST_F (LookAndFeelCustomTest, RotarySlidersAndSliderParts)
{
    slider.setSliderStyle (juce::Slider::Rotary);

    // Large enough for a pointer (radius 13): track, filled ring, pointer. Smaller (radius 12): the
    // track and a small dial.
    for (auto [size, fills] : { std::pair<int, size_t> { 30, 3 }, std::pair<int, size_t> { 28, 2 } })
    {
        attach (slider, size, size);
        const auto drawn = recordDrawing (
            [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, size, size, 0.5f, -2.0f, 2.0f, slider); });
        const auto shapes = drawn.shapes();
        ASSERT_EQ (shapes.size(), fills) << size;
        EXPECT_EQ (shapes[0].colour().getARGB(), 0x80808080u);
        EXPECT_EQ (shapes.back().colour().getARGB(), 0xff303030u);
        EXPECT_NEAR (shapes[0].bounds.getWidth(), (float) size - 4.0f, 0.5f) << size;
    }

    struct Thumb
    {
        int w, h, radius;
    };

    for (auto t : { Thumb { 200, 8, 6 }, Thumb { 40, 40, 7 }, Thumb { 0, 0, 2 } })
    {
        slider.setSize (t.w, t.h);
        EXPECT_EQ (look.getSliderThumbRadius (slider), t.radius) << t.w << "x" << t.h;
    }

    std::unique_ptr<juce::Button> plus (look.createSliderButton (slider, true));
    std::unique_ptr<juce::Button> minus (look.createSliderButton (slider, false));
    EXPECT_EQ (plus->getButtonText(), "+");
    EXPECT_EQ (minus->getName(), "-");
    EXPECT_TRUE (plus->getTooltip().isEmpty());

    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff010203));
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_EQ (box->getJustificationType(), juce::Justification::topLeft);
    EXPECT_EQ (box->getFont().getTypefacePtr(), FontResource::getInstance()->semiBold);
    EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xff010203u);
    EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), 0xff010203u);
    EXPECT_EQ (box->findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff666666u);
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
}

TEST_F (LookAndFeelCustomTest, TooltipsOpenAwayFromTheMouseTowardsTheMiddle)
{
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const auto small = look.getTooltipBounds ("Rescan", { 100, 100 }, area);
    const auto w = small.getWidth();
    const auto h = small.getHeight();
    EXPECT_EQ (w, (int) (getRegularFont (16.0f).getStringWidthFloat ("Rescan") + 20.0f));
    EXPECT_EQ (h, (int) (getRegularFont (16.0f).getHeight() + 10.0f));

    struct Case
    {
        juce::Point<int> mouse;
        juce::Point<int> topLeft;
    };

    for (auto c : { Case { { 100, 100 }, { 124, 106 } },                  // top left: right and below
                    Case { { 900, 700 }, { 900 - 12 - w, 700 - 6 - h } }, // bottom right: left and above
                    Case { { 900, 100 }, { 900 - 12 - w, 106 } }, Case { { 100, 700 }, { 124, 700 - 6 - h } },
                    Case { { 500, 400 }, { 524, 406 } }, // the centre itself counts as left and top
                    Case { { 990, 5 }, { 990 - 12 - w, 11 } } })
        EXPECT_EQ (look.getTooltipBounds ("Rescan", c.mouse, area).getPosition(), c.topLeft) << c.mouse.toString();

    // Kept inside the area, cut to its width when wider.
    EXPECT_EQ (look.getTooltipBounds ("Rescan", { 1, 795 }, area).getBottom(), 789);
    const auto narrow = look.getTooltipBounds ("A long tooltip text", { 10, 10 }, { 0, 0, 60, 800 });
    EXPECT_EQ (narrow.getWidth(), 60);
    EXPECT_EQ (narrow.getX(), 0);

    // Long texts wrap into balanced lines no wider than 400.
    const auto longText = juce::String::repeatedString ("Installs the latest version of every product you own. ", 3);
    const auto wrapped = look.getTooltipBounds (longText, { 10, 10 }, area);
    EXPECT_LE (wrapped.getWidth(), 420);
    EXPECT_GT (wrapped.getHeight(), 3 * (int) getRegularFont (16.0f).getHeight());
}

TEST_F (LookAndFeelCustomTest, TooltipIsFilledAndItsTextStartsTenPixelsIn)
{
    const auto bounds = look.getTooltipBounds ("Rescan", { 100, 100 }, { 0, 0, 1000, 800 });
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) {
        g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
        look.drawTooltip (g, "Rescan", bounds.getWidth(), bounds.getHeight());
    });

    const auto shapes = drawn.shapes();
    ASSERT_EQ (shapes.size(), 1u);
    EXPECT_EQ (shapes[0].bounds, juce::Rectangle<int> (bounds.getWidth(), bounds.getHeight()).toFloat());
    EXPECT_EQ (shapes[0].colour().getARGB(), 0xfffafafau);

    const auto glyphs = drawn.glyphs();
    ASSERT_EQ (drawn.text(), "Rescan");
    EXPECT_EQ (glyphs[0].colour().getARGB(), 0xff000000u);
    EXPECT_NEAR (glyphs[0].bounds.getX(), 10.0f, 2.0f);
    const auto textBounds = glyphs.front().bounds.getUnion (glyphs.back().bounds);
    EXPECT_NEAR (textBounds.getRight(), (float) bounds.getWidth() - 10.0f, 2.0f);
}

TEST_F (LookAndFeelCustomTest, ScrollbarsDrawOnlyAnInsetRoundedThumb)
{
    juce::ScrollBar bar (true);
    auto drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawScrollbar (g, bar, 0, 0, 20, 300, true, 40, 0, false, false); });
    EXPECT_TRUE (drawn.operations.empty());

    const auto idle = juce::Colour (0xff313131).contrasting (0.1f).getARGB();
    const auto hovered = juce::Colour (0xff313131).withMultipliedBrightness (1.1f).contrasting (0.2f).getARGB();

    drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawScrollbar (g, bar, 0, 0, 20, 300, true, 40, 100, false, false); });
    qvxtest::expectFills (drawn, { { roundedRectangle (5, 45, 10, 90, 3), idle } });

    drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawScrollbar (g, bar, 0, 0, 300, 16, false, 40, 100, true, false); });
    qvxtest::expectFills (drawn, { { roundedRectangle (44, 4, 92, 8, 3), hovered } });
}
