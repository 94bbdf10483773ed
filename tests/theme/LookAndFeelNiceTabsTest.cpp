/*
 * Checks the tab-style look by reading back the shapes and glyphs recorded while each draw call
 * runs. It covers popup menu items (text colour, opacity, highlight, tick, icon, submenu arrow,
 * ideal sizes and separators), toggle buttons drawn as tabs, the combo box arrow, and button and
 * label text. Each test builds its own look, sets it on any component it draws and clears it again
 * at the end. drawItem fixes the label and shortcut, so the menu tests differ only in the flags,
 * colour and icon they pass.
 */
#include "theme/LookAndFeelNiceTabs.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include <gtest/gtest.h>

using qvxtest::recordDrawing;
using qvxtest::roundedRectangle;

namespace
{
// Draws one menu item that is not a separator, labelled "Install" with the shortcut "Ctrl+I", and
// returns what was recorded. A null colour means the item has no text colour of its own, and a
// null icon means it has no icon.
qvxtest::RecordingContext drawItem (LookAndFeelNiceTabs& look, juce::Rectangle<int> area, bool active, bool highlighted,
                                    bool ticked, bool subMenu, const juce::Colour* colour = nullptr,
                                    const juce::Drawable* icon = nullptr)
{
    return recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, area, false, active, highlighted, ticked, subMenu, "Install", "Ctrl+I", icon,
                                colour);
    });
}
} // namespace

TEST (LookAndFeelNiceTabs, MenuItemsKeepTheirTextColourAndShowTicksInTheAccent)
{
    LookAndFeelNiceTabs look;
    const juce::Rectangle<int> area (0, 0, 220, 28);
    const auto own = juce::Colour (0xff123456);

    struct Case
    {
        const char* what;
        bool active, highlighted, ticked;
        const juce::Colour* colour;
        juce::uint32 text;
        float opacity;
    };

    // Rows: an item's own colour replaces the default 0xfff0f0f0 unless it is ticked, when the
    // accent 0xff00fff9 wins. Highlighting leaves the text colour alone. An inactive item is drawn
    // at opacity 0.3, which shows as alpha 0x4c on the glyph.
    const Case cases[] { { "plain", true, false, false, nullptr, 0xfff0f0f0, 1.0f },
                         { "own colour", true, false, false, &own, 0xff123456, 1.0f },
                         { "ticked with own colour: the accent", true, false, true, &own, 0xff00fff9, 1.0f },
                         { "highlighted keeps its colour", true, true, false, nullptr, 0xfff0f0f0, 1.0f },
                         { "inactive at opacity 0.3", false, false, false, nullptr, 0x4cf0f0f0, 0.3f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto drawn = drawItem (look, area, c.active, c.highlighted, c.ticked, false, c.colour);

        // The shortcut is not drawn in this look.
        ASSERT_EQ (drawn.text(), "Install");
        const auto glyphs = drawn.glyphs();
        EXPECT_EQ (glyphs[0].colour().getARGB(), c.text);
        EXPECT_FLOAT_EQ (glyphs[0].opacity, c.opacity);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 16.0f);
        // The text starts between x 13 and 16 whatever the flags are.
        EXPECT_GE (glyphs[0].bounds.getX(), 13.0f);
        EXPECT_LT (glyphs[0].bounds.getX(), 16.0f);

        const auto shapes = drawn.shapes();
        // next walks the shapes in drawing order: the highlight first, then the tick. The final
        // check requires that nothing else was drawn.
        size_t next = 0;

        if (c.highlighted)
        {
            ASSERT_FALSE (shapes.empty());
            // The highlight is the 220 by 28 area inset by 1 on every side.
            EXPECT_EQ (shapes[0].bounds, juce::Rectangle<float> (1, 1, 218, 26));
            EXPECT_EQ (shapes[0].colour().getARGB(), 0xff505050u);
            ++next;
        }

        if (c.ticked)
        {
            ASSERT_GT (shapes.size(), next);
            EXPECT_EQ (shapes[next].colour().getARGB(), 0xff00fff9u);
            // The tick must lie within the place (22, 6, 22, 16), with 0.1 of slack. Its centre
            // must be near x 33, which is 22 + 22 / 2.
            EXPECT_TRUE (juce::Rectangle<float> (21.9f, 5.9f, 22.2f, 16.2f).contains (shapes[next].bounds));
            EXPECT_NEAR (shapes[next].bounds.getCentreX(), 33.0f, 0.5f);
            ++next;
        }

        EXPECT_EQ (shapes.size(), next);
    }
}

TEST (LookAndFeelNiceTabs, IconsSitInAFixedPlaceAndSubMenusGetAnArrow)
{
    LookAndFeelNiceTabs look;

    juce::DrawablePath icon;
    juce::Path square;
    square.addRectangle (0, 0, 10, 10);
    icon.setPath (square);
    icon.setFill (juce::Colours::red);

    // This item is both ticked and given an icon, so only one of the two can appear.
    auto drawn = drawItem (look, { 0, 0, 220, 28 }, true, false, true, false, nullptr, &icon);
    ASSERT_EQ (drawn.shapes().size(), 1u); // the icon, not the tick
    EXPECT_EQ (drawn.shapes()[0].colour(), juce::Colours::red);
    // Scaled to cover the place (22, 6, 22, 16), centred on it.
    EXPECT_EQ (drawn.shapes()[0].bounds, juce::Rectangle<float> (22, 3, 22, 22));
    EXPECT_GE (drawn.glyphs()[0].bounds.getX(), 37.0f); // 1 + 12 + 24 in from the left

    drawn = drawItem (look, { 0, 0, 220, 28 }, true, false, false, true);
    ASSERT_EQ (drawn.shapes().size(), 1u);
    const auto arrow = drawn.shapes()[0].bounds;
    // The arrow's height is 0.6 of the ascent of the regular 18 font. Its width term is the
    // integer part of that height plus 5. The arrow's left edge is expected that far in from x
    // 219, one pixel inside the 220 width.
    const auto arrowH = getRegularFont (18.0f).getAscent() * 0.6f;
    const auto arrowW = (int) arrowH + 5;
    EXPECT_FLOAT_EQ (arrow.getX(), (float) (219 - arrowW));
    EXPECT_NEAR (arrow.getHeight(), arrowH, 0.01f);
    // 14 is half the 28-pixel height.
    EXPECT_NEAR (arrow.getCentreY(), 14.0f, 0.01f);
    // The text must end at least 3 pixels before the arrow starts.
    EXPECT_LE (drawn.glyphs().back().bounds.getRight(), (float) (219 - arrowW - 3));
}

TEST (LookAndFeelNiceTabs, EveryItemIs28HighAndSeparatorsAre100Wide)
{
    LookAndFeelNiceTabs look;
    const juce::Font italic (FontResource::getInstance()->italic);

    // The standard height never changes an item's row height of 28. Item width is the text
    // measured in the italic face plus 71. Separators are always 100 wide and half the standard
    // height, or 10 when it is 0, so 17 gives 8 and 40 gives 20.
    for (auto standard : { 0, 17, 40 })
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize ("Uninstall", false, standard, w, h);
        EXPECT_EQ (h, 28);
        EXPECT_EQ (w, italic.getStringWidth ("Uninstall") + 71);

        look.getIdealPopupMenuItemSize ({}, true, standard, w, h);
        EXPECT_EQ (w, 100);
        EXPECT_EQ (h, standard > 0 ? standard / 2 : 10);
    }

    // A separator in a 2-pixel area skips no row.
    const auto drawn = recordDrawing ([&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 100, 2 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    // Two 1-pixel lines on rows 0 and 1, each inset 15 from both sides of the 100-pixel width, so
    // 70 wide.
    ASSERT_EQ (drawn.operations.size(), 2u);
    EXPECT_EQ (drawn.operations[0].bounds, juce::Rectangle<float> (15, 0, 70, 1));
    EXPECT_EQ (drawn.operations[1].bounds, juce::Rectangle<float> (15, 1, 70, 1));
}

TEST (LookAndFeelNiceTabs, ToggleButtonsAreTabsWithAGlassFace)
{
    LookAndFeelNiceTabs look;
    juce::ToggleButton tab ("Software");
    tab.setLookAndFeel (&look);
    tab.setSize (100, 30);

    // On: a faint double rim in the accent colour, a ring, then the glass face.
    tab.setToggleState (true, juce::dontSendNotification);
    auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, tab, false, false); });
    auto shapes = drawn.shapes();
    ASSERT_EQ (shapes.size(), 4u);
    // Worked insets for the 100 by 30 tab: the rim is the full bounds with corner 4, and the ring
    // is inset 1 with corner 3. The face is inset 3.5, giving 100 - 7 = 93 by 30 - 7 = 23.
    EXPECT_TRUE (shapes[0].path == roundedRectangle (0, 0, 100, 30, 4));
    EXPECT_EQ (shapes[0].colour().getARGB(), 0x17f1c92eu);
    EXPECT_TRUE (shapes[1].path == roundedRectangle (1, 1, 98, 28, 3));
    // The ring is the accent brightened by 0.2.
    EXPECT_EQ (shapes[2].colour(), juce::Colour (0xfff1c92e).brighter (0.2f));
    EXPECT_TRUE (shapes[3].path == roundedRectangle (3.5f, 3.5f, 93, 23, 3));
    ASSERT_TRUE (shapes[3].isGradient());
    EXPECT_EQ (shapes[3].fill.gradient->getColourAtPosition (1.0), juce::Colour (0xff090909));
    // The face's gradient starts at the tab's centre, (50, 15).
    EXPECT_EQ (shapes[3].fill.gradient->point1, juce::Point<float> (50, 15));
    EXPECT_EQ (drawn.text(), "Software");
    EXPECT_EQ (drawn.glyphs()[0].colour().getARGB(), 0xfff1c92eu);
    EXPECT_EQ (drawn.glyphs()[0].font.getTypefacePtr(), FontResource::getInstance()->semiBold);

    // Off and without an on colour: no rim at all; the face starts from a fixed dark grey.
    tab.setToggleState (false, juce::dontSendNotification);
    // The on colour gets alpha 0 while the tab is off. The shape count then drops from 4 to 2,
    // leaving only the ring and the face.
    tab.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00f1c92e));
    drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, tab, false, false); });
    shapes = drawn.shapes();
    ASSERT_EQ (shapes.size(), 2u);
    EXPECT_EQ (shapes[1].fill.gradient->getColourAtPosition (0.0), juce::Colour (0xff252525));
    // Off, the text turns from the accent to grey.
    EXPECT_EQ (drawn.glyphs()[0].colour().getARGB(), 0xffbbbbbbu);

    tab.setLookAndFeel (nullptr);
}

TEST (LookAndFeelNiceTabs, ComboBoxArrowSquareFollowsTheHeight)
{
    LookAndFeelNiceTabs look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);

    // For 200 by 30 the arrow square is (170, 0, 30, 30), centred at x 185. For 20 by 30 it is
    // (-10, 0, 30, 30), centred at x 5. The glyph height is half of h, here 15.
    for (auto [w, h] : { std::pair<int, int> { 200, 30 }, std::pair<int, int> { 20, 30 } })
    {
        box.setSize (w, h);
        const auto drawn =
            recordDrawing ([&] (juce::Graphics& g) { look.drawComboBox (g, w, h, false, 0, 0, 0, 0, box); });
        const auto glyphs = drawn.glyphs();
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_EQ (glyphs[0].glyph, (int) IconGlyphs::angleDown);
        EXPECT_EQ (glyphs[0].colour().getARGB(), 0xfff1c92eu);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), (float) h * 0.5f);
        // Centred in the square (w - h, 0, h, h): left of the box when it is narrower than high.
        EXPECT_NEAR (glyphs[0].bounds.getCentreX(), (float) (w - h) + (float) h * 0.5f, 1.0f);
    }

    juce::Label text;
    look.positionComboBoxText (box, text);
    EXPECT_EQ (text.getJustificationType(), juce::Justification::centred);
    // The box was last sized 20 by 30. The text label is expected one pixel in from the top and
    // bottom, so 28 high, and left with no width.
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (2, 1, 0, 28));
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeelNiceTabs, ButtonAndLabelTextIsRegular20)
{
    LookAndFeelNiceTabs look;
    juce::TextButton button ("Go");
    juce::Label label ({}, "Hi");
    button.setLookAndFeel (&look);
    label.setLookAndFeel (&look);
    button.setSize (80, 30);
    label.setSize (80, 30);

    auto drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    ASSERT_EQ (drawn.glyphsOfPass ("Go", 1).size(), 2u);
    EXPECT_FLOAT_EQ (drawn.glyphsOfPass ("Go", 1)[0].font.getHeight(), 20.0f);
    // Disabled, this text keeps its grey but drops to alpha 0x80.
    EXPECT_EQ (drawn.glyphsOfPass ("Go", 1)[0].colour().getARGB(), 0xffbbbbbbu);

    button.setEnabled (false);
    drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    EXPECT_EQ (drawn.glyphsOfPass ("Go", 1)[0].colour().getARGB(), 0x80bbbbbbu);

    drawn = recordDrawing ([&] (juce::Graphics& g) { look.drawLabel (g, label); });
    // Unlike the base look's labels, no outline shape is recorded here.
    EXPECT_TRUE (drawn.shapes().empty());
    EXPECT_EQ (drawn.text(), "Hi");
    EXPECT_FLOAT_EQ (drawn.glyphs()[0].font.getHeight(), 20.0f);
    EXPECT_EQ (look.getLabelFont (label).getTypefacePtr(), FontResource::getInstance()->regular);

    button.setLookAndFeel (nullptr);
    label.setLookAndFeel (nullptr);
}
