/*
 * Draws tab-style toggle buttons, combo boxes, popup menus, text buttons and labels in the tabs
 * colour table. Toggles and combo boxes share one layered face: an outer rim, a brighter inset rim
 * at 2 pixels, and a dark radial glass face on top. An on toggle or an enabled combo box gets a
 * faint double rim with a tinted glass face. Otherwise a dark shadow rim is drawn, and idle tabs
 * get a grey face. Menu items keep their text colour when highlighted, and every icon or tick sits
 * in one fixed place. Item sizes are measured in the Italic face.
 */
#include "theme/LookAndFeelNiceTabs.h"

#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"
#include "theme/ThemeColourTable.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

namespace
{
/** The dark glass face of a tab or combo box: a radial gradient from the centre (whole-pixel
    halves of the size) out to the top-left corner. */
void fillGlassFace (juce::Graphics& g, juce::Rectangle<int> bounds, float inset, juce::Colour inner)
{
    // Only the size sets the centre, so the gradient is right only for bounds at the origin, as
    // both callers pass. For a 101 by 30 face, the centre is (50, 15), and the colour runs out to
    // the near-black top-left corner.
    g.setGradientFill (juce::ColourGradient (inner, (float) (bounds.getWidth() / 2), (float) (bounds.getHeight() / 2),
                                             juce::Colour (0xff090909), 0.0f, 0.0f, true));
    fillInsetRoundedRectangle (g, bounds, inset, 3.0f);
}

juce::Colour glassColourFor (juce::Colour colour)
{
    // Any hue becomes a dark, muted version of itself for the centre of the glass.
    return colour.withBrightness (0.21f).withSaturation (0.5f);
}

/** The faint double rim of an active tab or combo box: two layers of the colour at a low alpha. */
void fillDoubleRim (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, juce::uint8 alpha)
{
    // Both layers use the same translucent colour, so where they overlap it stacks darker, leaving
    // a lighter outer pixel.
    g.setColour (colour.withAlpha (alpha));
    g.fillRoundedRectangle (bounds.toFloat(), 4.0f);
    fillInsetRoundedRectangle (g, bounds, 1.0f, 3.0f);
}

/** The dark rim of an idle tab or a disabled combo box, left out when the reference colour is
    transparent. */
void fillShadowRim (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour reference)
{
    if (reference.getAlpha() == 0)
        return;

    g.setColour (juce::Colour (0x33000000));
    g.fillRoundedRectangle (bounds.toFloat(), 3.0f);
}
} // namespace

LookAndFeelNiceTabs::LookAndFeelNiceTabs()
{
    ThemeColourTable::tabs().applyTo (*this);
}

LookAndFeelNiceTabs::~LookAndFeelNiceTabs() = default;

//==============================================================================
void LookAndFeelNiceTabs::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getRegularFont (20.0f));
    drawCentredButtonText (g, button, buttonTextColour (button), 0.5f);
}

void LookAndFeelNiceTabs::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds();
    const auto enabled = button.isEnabled();
    const auto isOn = button.getToggleState();
    // The on and off colours already take the pressed and highlighted state into account, through
    // the 0.3 factors.
    const auto [on, off] =
        buttonFaceColours (button, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, 0.3f, 0.3f);

    // An on tab gets the faint double rim. An off tab gets the shadow rim, which is skipped when
    // the on colour is transparent.
    if (isOn)
        fillDoubleRim (g, bounds, on, 0x17);
    else
        fillShadowRim (g, bounds, on);

    // The glass at a 3.5-pixel inset covers all but a 1.5-pixel ring of this brighter layer.
    g.setColour ((isOn ? on : off).brighter (0.2f));
    fillInsetRoundedRectangle (g, bounds, 2.0f, 3.0f);

    // Only on tabs tint the glass from their colour; off tabs share a fixed dark grey.
    fillGlassFace (g, bounds, 3.5f, isOn ? glassColourFor (on) : juce::Colour (0xff252525));

    auto colour = buttonTextColour (button);

    // Highlight and disabled can both apply: the text is brightened first, then its alpha is
    // halved.
    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.3f);

    if (! enabled)
        colour = colour.withMultipliedAlpha (0.5f);

    // Text lies between equal top and bottom insets from textIndent, on at most two lines.
    const auto yIndent = textIndent (button);
    g.setColour (colour);
    g.setFont (getSemiBoldFont (18.0f));
    g.drawFittedText (button.getButtonText(), 1, yIndent, button.getWidth() - 2, button.getHeight() - 2 * yIndent,
                      juce::Justification::centred, 2);
}

//==============================================================================
void LookAndFeelNiceTabs::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String&, const juce::Drawable* icon,
                                             const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawMenuSeparator (g, area);
        return;
    }

    // The 1-pixel reduction keeps the highlight inside the item's edges.
    auto r = area.reduced (1);

    // The highlight changes only the background: the text keeps its colour.
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }

    // The tick colour overrides any text colour the caller passed for the item.
    if (isTicked)
        g.setColour (juce::Colour (tickedItemColour));
    else
        g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId));

    // Set after the colour, so whichever colour was chosen is dimmed.
    if (! isActive)
        g.setOpacity (0.3f);

    g.setFont (getRegularFont (16.0f));
    r.removeFromLeft (12);

    // Icons and the tick share one fixed place at the item's left.
    const juce::Rectangle<float> iconArea ((float) area.getX() + 22.0f, (float) area.getY() + 6.0f, 22.0f, 16.0f);

    if (icon != nullptr)
        r.removeFromLeft (24);

    drawMenuItemIcon (g, iconArea, icon, isTicked);

    if (hasSubMenu)
    {
        // The arrow slot is its height plus 5, capped by the space left. For example, an arrow
        // height of 7.2 gives a 12-pixel slot.
        const auto arrowW = juce::jmin (r.getWidth(), (int) getSubMenuArrowHeight() + 5);
        drawSubMenuArrow (g, (float) (r.getRight() - arrowW), (float) r.getCentreY());
        r.removeFromRight (arrowW);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
}

void LookAndFeelNiceTabs::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                     int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 100;
        // A separator is half the standard item height, or 10 when none is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // Every item is 28 high; the width is measured in the Italic face at JUCE's default height,
    // with room for the item's left margin, icon and arrow.
    const juce::Font font (FontResource::getInstance()->italic);
    // With JUCE's default font height of 14, this gives 28, and the width gains 56 on top of the
    // text and its 15-pixel margin.
    idealHeight = juce::roundToInt (font.getHeight() * 2.0f);
    idealWidth = font.getStringWidth (text) + 15 + 2 * idealHeight;
}

//==============================================================================
void LookAndFeelNiceTabs::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                        juce::ComboBox& box)
{
    const juce::Rectangle<int> bounds (0, 0, width, height);
    const auto enabled = box.isEnabled();
    auto colour = box.findColour (juce::ComboBox::buttonColourId);

    // The colour is faded before the rim is chosen, so a fully transparent button colour also
    // drops the shadow rim.
    if (isButtonDown)
        colour = colour.darker (0.2f);

    if (! enabled)
        colour = colour.withMultipliedAlpha (0.3f);

    if (enabled)
        fillDoubleRim (g, bounds, colour, 0x19);
    else
        fillShadowRim (g, bounds, colour);

    g.setColour (colour.brighter (0.2f));
    fillInsetRoundedRectangle (g, bounds, 2.0f, 3.0f);

    // Inset by 4 rather than the tabs' 3.5, leaving a 2-pixel ring of the brighter layer.
    fillGlassFace (g, bounds, 4.0f, glassColourFor (colour));

    g.setColour (box.findColour (juce::ComboBox::textColourId));
    // The arrow fills a square at the right edge, as wide as the box is high, at half that height.
    // A 120 by 30 box puts it at x 90, 15 high.
    g.setFont (getIconFont ((float) height * 0.5f));
    g.drawFittedText (IconGlyphs::text (IconGlyphs::angleDown), width - height, 0, height, height,
                      juce::Justification::centred, 1);
}

void LookAndFeelNiceTabs::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label is inset 2 pixels on the left and 1 pixel top and bottom, and is 20 pixels
    // narrower than the box.
    label.setBounds (2, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void LookAndFeelNiceTabs::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Drawn in the same Regular 20 that getLabelFont reports, so the label's editor matches its
    // text.
    drawPlainLabel (g, label, getRegularFont (20.0f), 20.0f);
}

juce::Font LookAndFeelNiceTabs::getLabelFont (juce::Label&)
{
    return getRegularFont (20.0f);
}
