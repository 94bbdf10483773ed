/*
 * Sets up the base look that every themed widget in the program shares. The constructor loads the
 * base colour table, and the overrides draw scrollbars, buttons, toggles, alert windows, editors,
 * menus, combo boxes, labels, rotary sliders and tooltips with the embedded fonts from
 * FontResource instead of the fonts JUCE passes in. Several hooks reach one another through
 * virtual calls (getTextButtonFont, getPopupMenuFont, getComboBoxFont, getSubMenuArrowHeight,
 * getAlertWindowButtonHeight). A subclass that overrides one of them therefore also changes the
 * layout of the others.
 */
#include "theme/LookAndFeelCustom.h"

#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"
#include "theme/ThemeColourTable.h"
#include "theme/ThemeDrawing.h"

using namespace ThemeDrawing;

LookAndFeelCustom::LookAndFeelCustom()
{
    // Colours are set once, here, so every derived look starts from the same table.
    ThemeColourTable::base().applyTo (*this);
}

LookAndFeelCustom::~LookAndFeelCustom() = default;

//==============================================================================
void LookAndFeelCustom::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool isMouseOver, bool isMouseDown)
{
    // Only the thumb: the track is the view's own background.
    juce::Path thumb;

    // With no thumb (thumbSize 0) the path stays empty and nothing is drawn.
    if (thumbSize > 0)
    {
        // The thumb is inset by a quarter of the bar's thickness. At the default width of 20 that
        // gives a 10-pixel-wide thumb, 10 pixels shorter than thumbSize, with 3-pixel corners.
        const auto inset = 0.25f * (float) (isScrollbarVertical ? width : height);
        const auto area = isScrollbarVertical
            ? juce::Rectangle<float> ((float) x + inset, (float) thumbStartPosition + inset,
                                      (float) width - 2.0f * inset, (float) thumbSize - 2.0f * inset)
            : juce::Rectangle<float> ((float) thumbStartPosition + inset, (float) y + inset,
                                      (float) thumbSize - 2.0f * inset, (float) height - 2.0f * inset);
        thumb.addRoundedRectangle (area, 3.0f);
    }

    // The base grey is fixed rather than taken from the colour table. Hover or press brightens it
    // and applies contrasting with 0.2 instead of 0.1, which sets it further apart from the idle
    // thumb.
    auto colour = juce::Colour (0xff313131);
    colour = (isMouseOver || isMouseDown) ? colour.withMultipliedBrightness (1.1f).contrasting (0.2f)
                                          : colour.contrasting (0.1f);
    g.setColour (colour);
    g.fillPath (thumb);
}

int LookAndFeelCustom::getDefaultScrollbarWidth()
{
    return 20;
}

juce::Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const juce::Font&)
{
    // Any font resolved through this look gets the regular face, whatever its name or style flags.
    // Other weights have to come from the FontResource helpers.
    return FontResource::getInstance()->regular;
}

juce::MouseCursor LookAndFeelCustom::getMouseCursorFor (juce::Component& component)
{
    auto cursor = component.getMouseCursor();

    // Buttons and sliders always get the pointing hand when enabled and the normal cursor when
    // disabled, replacing any cursor set on them.
    if (dynamic_cast<juce::Button*> (&component) != nullptr || dynamic_cast<juce::Slider*> (&component) != nullptr)
        cursor = component.isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;

    // A ParentCursor is resolved by walking up the ancestors until one gives another cursor. If
    // every ancestor also says ParentCursor, that is what gets returned.
    for (auto* parent = component.getParentComponent(); cursor == juce::MouseCursor::ParentCursor && parent != nullptr;
         parent = parent->getParentComponent())
        cursor = parent->getMouseCursor();

    return cursor;
}

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    auto on = button.findColour (juce::TextButton::buttonOnColourId);
    auto off = button.findColour (juce::TextButton::buttonColourId);
    // A rim is only drawn when the on colour has some alpha. Buttons with a transparent on colour
    // get just the face.
    const auto hasRim = on.getAlpha() != 0;

    // Pointer shading is applied to both colours before the toggle state picks one, and before the
    // dimming for disabled buttons.
    on = pointerShaded (on, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, 0.2f);
    off = pointerShaded (off, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, 0.2f);

    // A square button is round.
    const auto corner = w == h ? (float) (h / 2) : 5.0f;

    // A disabled button is drawn at 30% alpha and never gets the dark rim, even when hasRim is
    // true.
    if (! button.isEnabled())
    {
        on = on.withMultipliedAlpha (0.3f);
        off = off.withMultipliedAlpha (0.3f);
    }
    else if (hasRim)
    {
        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);
    }

    // The face is filled twice: first brightened with inset argument 1, then plain with inset
    // argument 2. The brighter fill shows wherever the second leaves it uncovered.
    const auto face = button.getToggleState() ? on : off;
    g.setColour (face.brighter (0.3f));
    fillInsetRoundedRectangle (g, button.getLocalBounds(), 1.0f, corner);
    g.setColour (face);
    fillInsetRoundedRectangle (g, button.getLocalBounds(), 2.0f, corner);
}

juce::Font LookAndFeelCustom::getTextButtonFont (juce::TextButton&, int)
{
    // Always 18-pixel SemiBold, whatever height is asked for. The 16 passed by drawButtonText only
    // matters to subclasses whose getTextButtonFont uses the height.
    return getSemiBoldFont (18.0f);
}

void LookAndFeelCustom::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, 16));
    drawCentredButtonText (g, button, buttonTextColour (button), 0.3f);
}

void LookAndFeelCustom::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto h = button.getHeight();
    // The 20 x 20 box is centred vertically. For example, h = 30 gives boxY = 5.
    const auto boxY = (h - 20) / 2;
    const auto enabled = button.isEnabled();
    const auto alpha = (juce::uint8) (enabled ? 0xff : 0x4c);
    // Buttons in a radio group get corners of h / 2, which makes their box round. Others get 6, 5
    // and 4 for the three layers.
    const auto isRadio = button.getRadioGroupId() > 0;

    const auto outerCorner = isRadio ? (float) (h / 2) : 6.0f;
    const auto ringCorner = isRadio ? (float) (h / 2) : 5.0f;
    const auto faceCorner = isRadio ? (float) (h / 2) : 4.0f;

    // Three layers, each 1 pixel smaller on every side: a dark edge at 20 pixels, a grey ring at
    // 18 and the dark face at 16. Only the last two are dimmed to alpha 0x4c when disabled.
    g.setColour (juce::Colour (0x99000000));
    g.fillRoundedRectangle (0.0f, (float) boxY, 20.0f, 20.0f, outerCorner);
    g.setColour (juce::Colour ((juce::uint8) 0x53, (juce::uint8) 0x53, (juce::uint8) 0x53, alpha));
    g.fillRoundedRectangle (1.0f, (float) boxY + 1.0f, 18.0f, 18.0f, ringCorner);
    g.setColour (juce::Colour ((juce::uint8) 0x20, (juce::uint8) 0x20, (juce::uint8) 0x20, alpha));
    g.fillRoundedRectangle (2.0f, (float) boxY + 2.0f, 16.0f, 16.0f, faceCorner);

    auto colour = button.findColour (juce::ToggleButton::textColourId);

    if (! enabled)
        colour = colour.withMultipliedAlpha (0.3f);

    g.setColour (colour);

    // The mark scales with the button's height. At h = 30 the tick is 12.6 pixels and the radio
    // dot 8.4.
    if (button.getToggleState())
    {
        g.setFont (getIconFont ((float) h * (isRadio ? 0.28f : 0.42f)));
        g.drawFittedText (IconGlyphs::text (isRadio ? IconGlyphs::circle : IconGlyphs::tick), 0, boxY, 20, 20,
                          juce::Justification::centred, 1);
    }

    if (button.getButtonText().isNotEmpty())
    {
        g.setFont (getRegularFont (18.0f));
        // The text starts 30 pixels in, 10 past the box. Its height is h - 2 * boxY, which equals
        // the box's 20 pixels whenever h is at least 20.
        g.drawFittedText (button.getButtonText(), 30, boxY, button.getWidth() - 31, h - 2 * boxY,
                          juce::Justification::centredLeft, 1, 0.0f);
    }
}

void LookAndFeelCustom::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    // Measured in the face this look draws plain fonts with, taken directly rather than through the
    // desktop's default look.
    const auto h = button.getHeight();
    // The width is measured at min(0.6 h, 13) pixels, plus room for the box. At h = 30: text width
    // + 24 + 8.
    const auto font = getRegularFont (juce::jmin ((float) h * 0.6f, 13.0f));
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (h, 24) + 8, h);
}

void LookAndFeelCustom::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool,
                                     bool)
{
    // Toggle buttons draw their own box.
}

//==============================================================================
juce::AlertWindow* LookAndFeelCustom::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    // JUCE's V2 window is built first and then reshaped. Only its text buttons are moved; other
    // children keep their positions within the window.
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);

    // 25 pixels more room above and below the text, with the buttons moved down into it.
    const auto bounds = window->getBounds();
    // The window rises 25 pixels and grows 50, so its centre stays put. For example, y = 100, h =
    // 200 becomes y = 75, h = 250, with the centre still at 200.
    window->setBounds (bounds.getX(), bounds.getY() - 25, bounds.getWidth(), bounds.getHeight() + 50);

    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            child->setTopLeftPosition (child->getPosition() + juce::Point<int> (25, 40));

    return window;
}

void LookAndFeelCustom::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                      juce::TextLayout& textLayout)
{
    // This is the area inside the 1-pixel outline. jmax keeps a window of 2 pixels or less from
    // giving negative sizes.
    const auto bw = juce::jmax (0, alert.getWidth() - 2);
    const auto bh = juce::jmax (0, alert.getHeight() - 2);

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (alert.getLocalBounds().toFloat(), 1.0f);

    // Clipping to the interior keeps the background and the text layout from drawing over the
    // outline.
    g.reduceClipRegion (1, 1, bw, bh);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (1, 1, bw, bh);

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text goes 21 pixels in from the left and 20 from the top, with room kept below for the
    // buttons. For example, bh = 248 gives a text height of 248 - 34 - 20 = 194.
    textLayout.draw (g, juce::Rectangle<int> (21, 20, bw - 40, bh - getAlertWindowButtonHeight() - 20).toFloat());
}

int LookAndFeelCustom::getAlertWindowButtonHeight()
{
    // The same height sizes the alert's buttons and, in drawAlertBox, the space kept below the
    // text.
    return 34;
}

juce::Font LookAndFeelCustom::getAlertWindowTitleFont()
{
    return getSemiBoldFont (20.0f);
}

juce::Font LookAndFeelCustom::getAlertWindowMessageFont()
{
    return getRegularFont (18.0f);
}

juce::Font LookAndFeelCustom::getAlertWindowFont()
{
    return getSemiBoldFont (18.0f);
}

//==============================================================================
void LookAndFeelCustom::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Read-only and disabled editors get no background, so their parent shows through.
    if (editor.isReadOnly() || ! editor.isEnabled())
        return;

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The fill starts one pixel down, which leaves the top row uncovered.
    g.fillRoundedRectangle (0.0f, 1.0f, (float) width, (float) height - 1.0f, 2.0f);
}

void LookAndFeelCustom::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline only appears on an enabled, editable editor while it or one of its children has
    // keyboard focus.
    if (! editor.isEnabled() || ! editor.hasKeyboardFocus (true) || editor.isReadOnly())
        return;

    g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 2.0f, 2.0f);
}

//==============================================================================
void LookAndFeelCustom::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // The colour comes from this look, not from the menu component.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    // A faint dark border all round, then light lines along the top and left edges.
    g.setColour (juce::Colour (0x33000000));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, h - 1.0f, 1.0f);
}

void LookAndFeelCustom::drawMenuSeparator (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The groove is inset 15 pixels at each side and starts just above the middle. In a 10-pixel
    // area the dark line falls on row 4 and the light line on row 5.
    auto r = area.withTrimmedLeft (15).withTrimmedRight (15);
    r.removeFromTop (juce::jmax (0, r.getHeight() / 2 - 1));

    g.setColour (juce::Colour (0x33000000));
    g.fillRect (r.removeFromTop (1));
    g.setColour (juce::Colour (0x22ffffff));
    g.fillRect (r.removeFromTop (1));
}

void LookAndFeelCustom::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    const auto w = (float) width;
    const auto h = (float) height;

    // The fade runs from opaque at mid-height to transparent at the edge facing the items: the
    // bottom for the up arrow, the top for the down arrow.
    g.setGradientFill (juce::ColourGradient (background, 0.0f, h * 0.5f, background.withAlpha (0.0f), 0.0f,
                                             isScrollUpArrow ? h : 0.0f, false));
    g.fillRect (1, 1, width - 2, height - 2);

    const auto hw = w * 0.5f;
    const auto arrowW = h * 0.3f;
    // For the up arrow the base is at 0.6 h and the tip at 0.3 h, so it points up; the down arrow
    // is the reverse.
    const auto y1 = h * (isScrollUpArrow ? 0.6f : 0.3f);
    const auto y2 = h * (isScrollUpArrow ? 0.3f : 0.6f);

    juce::Path arrow;
    arrow.addTriangle (hw - arrowW, y1, hw + arrowW, y1, hw, y2);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.5f));
    g.fillPath (arrow);
}

void LookAndFeelCustom::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawMenuSeparator (g, area);
        return;
    }

    // A colour passed in is used unless the item is highlighted, where the highlighted text colour
    // replaces it.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // setOpacity replaces the current colour's alpha, so inactive items draw at 0.3 whatever alpha
    // their colour had.
    if (! isActive)
        g.setOpacity (0.3f);

    g.setFont (getRegularFont (16.0f));

    // The icon column is 5/4 of the row height, inset by 4. A 30-pixel row, after the 1-pixel
    // reduction, gives a 37-pixel column and a 29 x 22 icon area.
    drawMenuItemIcon (g, r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (4).toFloat(), icon, isTicked);

    if (hasSubMenu)
    {
        const auto centreY = (float) r.getCentreY();
        // The arrow takes a strip as wide as the arrow height, truncated to whole pixels, from the
        // right, and is drawn from that strip's left edge.
        drawSubMenuArrow (g, (float) r.removeFromRight ((int) getSubMenuArrowHeight()).getX(), centreY);
    }

    // This leaves a 3-pixel gap between the text and the right edge or the arrow.
    r.removeFromRight (3);
    g.setFont (getRegularFont (16.0f));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (getRegularFont (11.0f));
        // The shortcut shares the text's rectangle and is right-aligned in it at 11 pixels.
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}

void LookAndFeelCustom::drawMenuItemIcon (juce::Graphics& g, juce::Rectangle<float> area, const juce::Drawable* icon,
                                          bool isTicked)
{
    // An icon takes precedence: a ticked item that has an icon shows only the icon.
    if (icon != nullptr)
    {
        icon->drawWithin (g, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick is scaled to fit the icon area while keeping its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (area, true));
    }
}

float LookAndFeelCustom::getSubMenuArrowHeight()
{
    // This depends on the popup menu font through a virtual call. With the 18-pixel font it is 0.6
    // of that font's ascent.
    return 0.6f * getPopupMenuFont().getAscent();
}

void LookAndFeelCustom::drawSubMenuArrow (juce::Graphics& g, float x, float centreY)
{
    const auto height = getSubMenuArrowHeight();

    juce::Path arrow;
    // A right-pointing triangle, 0.6 times as wide as it is tall, centred on centreY.
    arrow.addTriangle (x, centreY - height * 0.5f, x, centreY + height * 0.5f, x + 0.6f * height, centreY);
    g.fillPath (arrow);
}

juce::Font LookAndFeelCustom::getPopupMenuFont()
{
    return getRegularFont (18.0f);
}

void LookAndFeelCustom::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator takes half the standard item height, or 10 when the menu gives no positive
        // standard height.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    const auto font = getPopupMenuFont();
    // With the 18-pixel font: height 27, width = text width + 54.
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    idealWidth = font.getStringWidth (text) + 2 * idealHeight;
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // The face colour comes from this look rather than from the box. Disabled boxes are drawn at
    // half alpha.
    auto face = findColour (juce::ComboBox::buttonColourId);

    if (! box.isEnabled())
        face = face.withMultipliedAlpha (0.5f);

    g.setColour (face);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // The arrow glyph sits in a square as wide as the box is tall, at its right end, at half that
    // height.
    const auto side = box.getHeight();
    g.setColour (findColour (juce::ComboBox::arrowColourId));
    g.setFont (getIconFont ((float) side * 0.5f));
    g.drawFittedText (IconGlyphs::text (IconGlyphs::angleDown), box.getWidth() - side, 0, side, side,
                      juce::Justification::centred, 1);
}

juce::Font LookAndFeelCustom::getComboBoxFont (juce::ComboBox&)
{
    return getRegularFont (18.0f);
}

juce::Label* LookAndFeelCustom::createComboBoxTextBox (juce::ComboBox&)
{
    // A plain label with no settings of its own; the combo box owns it.
    return new juce::Label();
}

void LookAndFeelCustom::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text is inset 2 pixels at the left and 1 at the top and bottom, and stops 20 pixels
    // short of the right edge.
    label.setBounds (2, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void LookAndFeelCustom::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto enabled = label.isEnabled();

    if (label.isBeingEdited())
    {
        if (enabled)
            g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else
    {
        // A disabled label draws both its text and its outline at half alpha.
        const auto factor = enabled ? 1.0f : 0.5f;
        const auto colour = label.findColour (juce::Label::textColourId);

        // A label whose text is invisible (such as the message label JUCE keeps in every alert
        // window for screen readers) draws no shadow either, which would show as a ghost text.
        if (! colour.isTransparent())
        {
            const auto font = label.getFont();
            const auto left = label.getBorderSize().getLeft();
            const auto w = label.getWidth();
            const auto h = label.getHeight();
            // The line count is how many whole font heights fit, with at least 1. For example, h =
            // 50 with an 18-pixel font gives 2 lines.
            const auto lines = juce::jmax (1, (int) ((float) h / font.getHeight()));

            g.setFont (font);
            // The text is inset by the label's left border on both sides and by 1 pixel at the top
            // and bottom.
            drawTextWithShadow (g, label.getText(), { left, 1, w - 2 * left, h - 2 }, labelShadow (colour),
                                colour.withMultipliedAlpha (factor), label.getJustificationType(), lines, 1.0f);
        }

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (factor));
    }

    // Every label gets its 1-pixel outline. A transparent outline colour makes it invisible.
    g.drawRect (label.getLocalBounds().toFloat(), 1.0f);
}

juce::Font LookAndFeelCustom::getLabelFont (juce::Label&)
{
    return getRegularFont (18.0f);
}

//==============================================================================
void LookAndFeelCustom::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // The radius is half the smaller side, minus 2. A 60 x 80 slider gives 28.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    const auto rx = cx - radius;
    const auto ry = cy - radius;
    const auto d = 2.0f * radius;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto enabled = slider.isEnabled();
    // The pointer paths are drawn around the origin, pointing up. This transform rotates them to
    // the current angle and moves them to the centre.
    const auto placement = juce::AffineTransform::rotation (angle).translated (cx, cy);

    juce::Path track;
    // The track is a full-arc band, one tenth of the radius thick, always in half-transparent
    // grey.
    track.addPieSegment (rx, ry, d, d, rotaryStartAngle, rotaryEndAngle, 0.9f);
    g.setColour (juce::Colour (0x80808080));
    g.fillPath (track);

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    // Above a 12-pixel radius the dial shows a filled arc up to the value, plus a triangular
    // pointer with a round hub.
    if (radius > 12.0f)
    {
        g.setColour (enabled ? fill : juce::Colour (0x80808080));

        juce::Path filled;
        filled.addPieSegment (rx, ry, d, d, rotaryStartAngle, angle, 0.9f);
        g.fillPath (filled);

        const auto inner = 0.2f * radius;
        juce::Path pointer;
        pointer.addTriangle (-inner, 0.0f, 0.0f, -0.9f * radius, inner, 0.0f);
        pointer.addEllipse (-inner, -inner, 2.0f * inner, 2.0f * inner);
        g.fillPath (pointer, placement);
    }
    else
    {
        // Too small for a pointer: a ring with a line from the centre.
        g.setColour (enabled ? fill.withAlpha ((juce::uint8) 0xff) : juce::Colour (0x80808080));

        juce::Path ring;
        ring.addEllipse (-0.4f * d, -0.4f * d, 0.8f * d, 0.8f * d);

        juce::Path dial;
        juce::PathStrokeType (0.1f * d, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (dial, ring);
        dial.addLineSegment ({ 0.0f, 0.0f, 0.0f, -radius }, 0.2f * d);
        g.fillPath (dial, placement);
    }
}

int LookAndFeelCustom::getSliderThumbRadius (juce::Slider& slider)
{
    // Half the slider's smaller side, capped at 5, plus 2. A slider 20 high gives 7; one 6 high
    // gives 5.
    return juce::jmin (5, juce::jmin (slider.getWidth() / 2, slider.getHeight() / 2)) + 2;
}

juce::Button* LookAndFeelCustom::createSliderButton (juce::Slider&, bool isIncrement)
{
    // Plain + and - text buttons, drawn by whichever look the slider uses.
    return new juce::TextButton (isIncrement ? "+" : "-", {});
}

juce::Label* LookAndFeelCustom::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new juce::Label();
    label->setJustificationType (juce::Justification::topLeft);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    label->setFont (getSemiBoldFont (18.0f));

    // The label's own colours apply while it shows text. The TextEditor colours apply to the
    // editor it opens for typing, and both keep a transparent background.
    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, text);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff666666));
    return label;
}

juce::Font LookAndFeelCustom::getSliderPopupFont (juce::Slider&)
{
    return getSemiBoldFont (18.0f);
}

//==============================================================================
juce::TextLayout LookAndFeelCustom::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString attributed;
    // Lines are balanced within a 400-pixel width, in 16-pixel regular type.
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, getRegularFont (16.0f), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 400.0f);
    return layout;
}

juce::Rectangle<int> LookAndFeelCustom::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // Colour does not affect the size, so black is used just for measuring.
    const auto layout = layoutTooltipText (tipText, juce::Colour (0xff000000));
    // 20 pixels are added to the width and 10 to the height, matching the 10-pixel left offset
    // that drawTooltip draws at.
    const auto w = (int) (layout.getWidth() + 20.0f);
    const auto h = (int) (layout.getHeight() + 10.0f);

    // Away from the mouse, towards the middle of the area.
    const auto x =
        screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - 12 - w : screenPos.x + 24;
    // In the right half of the area the tooltip ends 12 pixels left of the mouse; otherwise it
    // starts 24 to the right. Vertically it sits 6 pixels above in the lower half and 6 below
    // otherwise. For example, mouse x = 700 in a 0 to 1000 area with w = 200 gives x = 488.
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - 6 - h : screenPos.y + 6;

    // The result is then pushed back inside parentArea.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeelCustom::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    // The layout is rebuilt with the real text colour and drawn from x = 10.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (10, 0, width, height).toFloat());
}
