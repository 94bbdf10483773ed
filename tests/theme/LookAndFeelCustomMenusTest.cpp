// The base look's drawing rules for menus, combo boxes, sliders, tooltips and scroll bars, read
// from a recording graphics context (no pixels, no display).

#include "support/LookAndFeelCustomFixture.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

using qvxtest::alphaOf;
using qvxtest::ExpectedFill;
using qvxtest::recordDrawing;
using qvxtest::roundedRectangle;

namespace
{
// Empty subclass that gives these tests their own suite name while they use the fixture's look,
// combo, slider and attach helper.
class LookAndFeelCustomMenusTest : public qvxtest::LookAndFeelCustomFixture
{
};
} // namespace

//==============================================================================
TEST_F (LookAndFeelCustomMenusTest, MenuItemIdealSizes)
{
    struct Case
    {
        juce::String text;
        bool separator;
        int standardHeight, width, height;
    };

    // Expected width of a text item: the text's width in the regular face at 18 pixels, plus 54,
    // which is also the width of an empty item.
    const auto itemWidth = [] (const juce::String& text) { return getRegularFont (18.0f).getStringWidth (text) + 54; };

    // Non-separator items are 27 high whether the standard height is 0 or 40. Separators are 50
    // wide, and 10 high at standard height 0 but 12 high at 25.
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

TEST_F (LookAndFeelCustomMenusTest, MenuItemsAndSeparators)
{
    // A separator: 15 pixels in from both sides, a dark row and a light one below the middle.
    auto drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    ASSERT_EQ (drawn.operations.size(), 2u);
    // The 200 x 20 item has its middle at y 10. The dark row sits at y 9 and the light row at y
    // 10, each 200 - 2 * 15 = 170 wide.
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
    // The highlight fills the item inset by one pixel: 200 - 2 = 198 wide and 27 - 2 = 25 high.
    EXPECT_EQ (drawn.shapes().front().bounds, juce::Rectangle<float> (1, 1, 198, 25));
    EXPECT_EQ (drawn.shapes().front().colour().getARGB(), 0xff404040u);
    const auto text = drawn.glyphsOfPass ("ScanCtrl+S");
    // Four glyphs of "Scan" come first, then six of "Ctrl+S", so text[4] is the shortcut's first
    // glyph.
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
    // The tick is the only shape, and it must fit inside 5, 5, 24 x 17.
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
    // The icon's own red fill is the one shape drawn, so no tick is added when an icon is given.
    EXPECT_EQ (drawn.shapes().front().colour(), juce::Colours::red);

    // A sub-menu arrow at the right; the item's own colour when given.
    const auto own = juce::Colour (0xff12ab34);
    drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, true, false, false, true, "More", {}, nullptr, &own);
    });
    ASSERT_EQ (drawn.shapes().size(), 1u);
    // The arrow is the only shape and starts past x 180 of the 200-wide item. The text colour
    // comes from the item's own colour, not from the look.
    EXPECT_GT (drawn.shapes().front().bounds.getX(), 180.0f);
    EXPECT_EQ (drawn.glyphs().front().colour(), own);
}

TEST_F (LookAndFeelCustomMenusTest, MenuBackgroundHasALightTopAndLeftEdge)
{
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 120, 80); });
    const auto shapes = drawn.shapes();
    ASSERT_EQ (shapes.size(), 4u);
    // First the whole 120 x 80 area is filled, then three edge shapes are drawn on top of it.
    EXPECT_EQ (shapes[0].bounds, juce::Rectangle<float> (0, 0, 120, 80));
    EXPECT_EQ (shapes[0].colour().getARGB(), 0xff202020u);
    EXPECT_EQ (shapes[1].colour().getARGB(), 0x33000000u);
    EXPECT_EQ (shapes[2].colour().getARGB(), 0x33ffffffu);
    // The light top edge spans the full width of 120. The last shape is 78 high, two pixels less
    // than the menu.
    EXPECT_EQ (shapes[2].bounds.getWidth(), 120.0f);
    EXPECT_EQ (shapes[3].bounds.getHeight(), 78.0f);
}

TEST_F (LookAndFeelCustomMenusTest, ComboBoxIsAFaceWithAChevronSquareAsHighAsTheBox)
{
    for (auto enabled : { true, false })
    {
        attach (combo, 160, 30);
        combo.setEnabled (enabled);
        const auto drawn =
            recordDrawing ([&] (juce::Graphics& g) { look.drawComboBox (g, 160, 30, false, 0, 0, 0, 0, combo); });
        // Disabling halves the face's alpha, from 0xff to 0x80. The face is a single rounded
        // rectangle with corner 3 covering the whole box.
        qvxtest::expectFills (drawn, { { roundedRectangle (0, 0, 160, 30, 3), enabled ? 0xff202020u : 0x80202020u } });

        const auto glyphs = drawn.glyphs();
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_EQ (glyphs[0].glyph, (int) IconGlyphs::angleDown);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 15.0f);
        EXPECT_EQ (glyphs[0].colour().getARGB(), 0xffffffffu);
        // The chevron square is as wide as the 30-pixel box is high, so it spans x 130 to 160 with
        // its centre at 160 - 15 = 145. The glyph is 30 / 2 = 15 high.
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

TEST_F (LookAndFeelCustomMenusTest, RotarySlidersAndSliderParts)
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
        // The first shape is twice the radius wide, size - 4: 2 * 13 = 26 for size 30 and 2 * 12 =
        // 24 for size 28. Only the larger radius adds the third fill.
        EXPECT_NEAR (shapes[0].bounds.getWidth(), (float) size - 4.0f, 0.5f) << size;
    }

    struct Thumb
    {
        int w, h, radius;
    };

    // The thumb radius depends on the slider's size: 6 for a long, thin 200 x 8 slider, 7 for 40 x
    // 40, and 2 when the slider has no size.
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

TEST_F (LookAndFeelCustomMenusTest, TooltipsOpenAwayFromTheMouseTowardsTheMiddle)
{
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const auto small = look.getTooltipBounds ("Rescan", { 100, 100 }, area);
    const auto w = small.getWidth();
    const auto h = small.getHeight();
    // A one-line tooltip's size is the text width in the regular face at 16 plus 20, by the line
    // height plus 10, truncated to whole pixels.
    EXPECT_EQ (w, (int) (getRegularFont (16.0f).getStringWidthFloat ("Rescan") + 20.0f));
    EXPECT_EQ (h, (int) (getRegularFont (16.0f).getHeight() + 10.0f));

    struct Case
    {
        juce::Point<int> mouse;
        juce::Point<int> topLeft;
    };

    // Each axis is chosen on its own. In the left half the left edge is at mouse x + 24, otherwise
    // the right edge is at mouse x - 12. In the top half the top is at mouse y + 6, otherwise the
    // bottom is at mouse y - 6. At 990, 5 that gives x 990 - 12 - w and y 11.
    for (auto c : { Case { { 100, 100 }, { 124, 106 } },                  // top left: right and below
                    Case { { 900, 700 }, { 900 - 12 - w, 700 - 6 - h } }, // bottom right: left and above
                    Case { { 900, 100 }, { 900 - 12 - w, 106 } }, Case { { 100, 700 }, { 124, 700 - 6 - h } },
                    Case { { 500, 400 }, { 524, 406 } }, // the centre itself counts as left and top
                    Case { { 990, 5 }, { 990 - 12 - w, 11 } } })
        EXPECT_EQ (look.getTooltipBounds ("Rescan", c.mouse, area).getPosition(), c.topLeft) << c.mouse.toString();

    // Kept inside the area, cut to its width when wider.
    EXPECT_EQ (look.getTooltipBounds ("Rescan", { 1, 795 }, area).getBottom(), 789);
    // At 1, 795 the mouse is in the bottom half, so the bottom lands at 795 - 6 = 789. In the
    // narrow area the tooltip would start at 10 + 24 = 34, but cut to 60 wide it moves back to x
    // 0.
    const auto narrow = look.getTooltipBounds ("A long tooltip text", { 10, 10 }, { 0, 0, 60, 800 });
    EXPECT_EQ (narrow.getWidth(), 60);
    EXPECT_EQ (narrow.getX(), 0);

    // Long texts wrap into balanced lines no wider than 400.
    const auto longText = juce::String::repeatedString ("Installs the latest version of every product you own. ", 3);
    const auto wrapped = look.getTooltipBounds (longText, { 10, 10 }, area);
    // The limit of 420 allows 400 for wrapped text plus the 20 of padding seen for one line. A
    // height above three line heights rules out one or two lines.
    EXPECT_LE (wrapped.getWidth(), 420);
    EXPECT_GT (wrapped.getHeight(), 3 * (int) getRegularFont (16.0f).getHeight());
}

TEST_F (LookAndFeelCustomMenusTest, TooltipIsFilledAndItsTextStartsTenPixelsIn)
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
    // The text has 10 pixels on each side, matching the 20 that getTooltipBounds adds to the text
    // width.
    EXPECT_NEAR (textBounds.getRight(), (float) bounds.getWidth() - 10.0f, 2.0f);
}

TEST_F (LookAndFeelCustomMenusTest, ScrollbarsDrawOnlyAnInsetRoundedThumb)
{
    juce::ScrollBar bar (true);
    auto drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawScrollbar (g, bar, 0, 0, 20, 300, true, 40, 0, false, false); });
    EXPECT_TRUE (drawn.operations.empty());

    const auto idle = juce::Colour (0xff313131).contrasting (0.1f).getARGB();
    const auto hovered = juce::Colour (0xff313131).withMultipliedBrightness (1.1f).contrasting (0.2f).getARGB();

    drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawScrollbar (g, bar, 0, 0, 20, 300, true, 40, 100, false, false); });
    // The thumb is inset by 5 on every side of the 20-wide bar: the span 40 to 140 becomes 45 to
    // 135, which is 90 long.
    qvxtest::expectFills (drawn, { { roundedRectangle (5, 45, 10, 90, 3), idle } });

    drawn = recordDrawing (
        [&] (juce::Graphics& g) { look.drawScrollbar (g, bar, 0, 0, 300, 16, false, 40, 100, true, false); });
    // On a horizontal bar 16 high the inset is 4, so both cases fit a quarter of the bar's
    // thickness. A hovered thumb uses the brighter, more contrasting colour.
    qvxtest::expectFills (drawn, { { roundedRectangle (44, 4, 92, 8, 3), hovered } });
}
