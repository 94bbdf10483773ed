// Draws every look's widgets into build/theme-gallery/*.png, so a person can see the theme at a
// glance, and checks a few pixels of real snapshots against what the recording context reports.

#include "support/RecordingContext.h"
#include "support/TestSupport.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"
#include "theme/LoaderSpinner.h"
#include "theme/LookAndFeelButtonLabel.h"
#include "theme/LookAndFeelButtonLabelBold.h"
#include "theme/LookAndFeelCart.h"
#include "theme/LookAndFeelCustom.h"
#include "theme/LookAndFeelCustomLink.h"
#include "theme/LookAndFeelCustomSymbol.h"
#include "theme/LookAndFeelNiceTabs.h"
#include "theme/LookAndFeelSmall.h"

#include <gtest/gtest.h>

namespace
{
// A child of the folder named by QVX_BINARY_DIR. Each call builds a new File, and nothing is
// cached.
juce::File galleryFolder()
{
    return juce::File (QVX_BINARY_DIR).getChildFile ("theme-gallery");
}

// Writes the image as name.png in the gallery folder. The folder is created if it is missing, and
// any earlier picture is deleted first, because juce::FileOutputStream appends to an existing file
// rather than truncating it.
void writePng (const juce::Image& image, const juce::String& name)
{
    galleryFolder().createDirectory();
    const auto file = galleryFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    // An ASSERT in this void helper returns only from writePng. The failure is still recorded
    // against the calling test.
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** A popup menu's items as the look draws them, in a menu-sized box. */
struct MenuPreview : public juce::Component
{
    // Paints what a popup menu would show, using the current look's own menu calls rather than a
    // real juce::PopupMenu.
    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        // The background covers the whole component, including the 2-pixel margin left around the
        // items.
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());

        // A menu icon as the program makes them: one glyph in a drawable text of the default box.
        juce::DrawableText icon;
        icon.setColour (juce::Colours::white);
        icon.setFont (getIconFont (18.0f), true);
        icon.setText (IconGlyphs::text (IconGlyphs::refresh));

        // The bool fields are filled by position below, in this order.
        struct Item
        {
            juce::String text, shortcut;
            bool separator, active, highlighted, ticked, subMenu, withIcon;
        };

        // One row per kind of item: one with shortcut and icon, one highlighted, one ticked, a
        // separator with empty text, one inactive, and one with a submenu arrow.
        const Item items[] { { "Rescan plug-ins", "Ctrl+R", false, true, false, false, false, true },
                             { "Highlighted item", {}, false, true, true, false, false, false },
                             { "Ticked item", {}, false, true, false, true, false, false },
                             { {}, {}, true, true, false, false, false, false },
                             { "Inactive item", {}, false, false, false, false, false, false },
                             { "More", {}, false, true, false, false, true, false } };

        // The first item starts 2 pixels down, matching the 2-pixel inset on each side given by
        // setOrigin (2, …) and the width of getWidth() - 4.
        int y = 2;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            // The height comes from the look for a standard item height of 24. The width it
            // returns is unused, because every item is drawn across the component's width.
            lf.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
            // Restores the origin after each item. setOrigin is relative to the current origin, so
            // without this the second item would land at y = 2 + (2 + h) instead of 2 + h.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (2, y);
            // The final nullptr leaves the text colour to the look. The icon is passed only for
            // the item that asks for one.
            lf.drawPopupMenuItem (g, { 0, 0, getWidth() - 4, h }, item.separator, item.active, item.highlighted,
                                  item.ticked, item.subMenu, item.text, item.shortcut, item.withIcon ? &icon : nullptr,
                                  nullptr);
            // Items stack downward. Anything past the component's 180-pixel height is clipped.
            y += h;
        }
    }
};

// Draws the look's tooltip with its fixed text, filling the component. The gallery sizes the
// component from the look's own tooltip bounds.
struct TooltipPreview : public juce::Component
{
    void paint (juce::Graphics& g) override { getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight()); }
    juce::String text { "Rescans the plug-in folders for every product" };
};

/** One look's widgets, laid out in a grid on the main window's background. */
struct Gallery : public juce::Component
{
    // The look is set on the gallery before any child is added, so every child picks it up through
    // its parent. The caller keeps ownership of the look and must keep it alive longer than the
    // gallery.
    explicit Gallery (juce::LookAndFeel& look)
    {
        setLookAndFeel (&look);

        const juce::String words[] { "Normal", "Hovered", "Pressed", "On", "Disabled" };
        // The five columns map to states: "On" uses buttonNormal with the toggle state set, and
        // "Disabled" uses buttonNormal with the button disabled.
        const juce::Button::ButtonState states[] { juce::Button::buttonNormal, juce::Button::buttonOver,
                                                   juce::Button::buttonDown, juce::Button::buttonNormal,
                                                   juce::Button::buttonNormal };

        // The text buttons sit at x = 10, 140, 270, 400 and 530, each 120 pixels wide.
        for (int i = 0; i < 5; ++i)
        {
            auto* b = add (new juce::TextButton (words[i]), 10 + i * 130, 10, 120, 34);
            b->setState (states[i]);
            b->setToggleState (i == 3, juce::dontSendNotification);
            b->setEnabled (i != 4);

            // The glyph buttons sit at x = 10, 60, 110, 160 and 210. The first shows the cross
            // glyph; the others use IconGlyphs::all at indices 5, 10, 15 and 20, so that list must
            // hold at least 21 entries.
            auto* glyph = add (new juce::TextButton (
                                   IconGlyphs::text (i == 0 ? IconGlyphs::cross : IconGlyphs::all[(size_t) i * 5])),
                               10 + i * 50, 54, 34, 34);
            glyph->setState (states[i]);
            glyph->setEnabled (i != 4);
        }

        // Placed at x = 270, just right of the last glyph button, which ends at 244. The tooltip
        // is only set; no tooltip window is shown.
        auto* round = add (new juce::TextButton ("4"), 270, 54, 34, 34);
        round->setTooltip ("round");

        const juce::String toggleTexts[] { "Check box", "Ticked", "Radio", "Radio on", "Disabled" };

        for (int i = 0; i < 5; ++i)
        {
            auto* t = add (new juce::ToggleButton (toggleTexts[i]), 10 + i * 130, 98, 125, 30);
            // Indices 1, 3 and 4 are ticked, so the disabled box is drawn in its ticked state.
            t->setToggleState (i == 1 || i == 3 || i == 4, juce::dontSendNotification);
            t->setEnabled (i != 4);

            // Group ids 12 and 13 differ, so turning "Radio on" on does not clear "Radio". Each
            // shows its own state.
            if (i == 2 || i == 3)
                t->setRadioGroupId (i + 10);
        }

        add (new juce::Label ({}, "Label text"), 10, 138, 150, 30);
        auto* dark = add (new juce::Label ({}, "Dark label"), 170, 138, 150, 30);
        // These colours are set on the label itself, so they override the look for this one label.
        dark->setColour (juce::Label::textColourId, juce::Colour (0xff404040));
        dark->setColour (juce::Label::backgroundColourId, juce::Colour (0xffdddddd));
        auto* disabledLabel = add (new juce::Label ({}, "Disabled label"), 330, 138, 150, 30);
        disabledLabel->setEnabled (false);
        // The glyphs are rendered through a plain label, using whatever font the look gives
        // labels.
        add (new juce::Label ({}, IconGlyphs::text (IconGlyphs::exclamation) + IconGlyphs::text (IconGlyphs::tick)),
             490, 138, 150, 30);

        auto* editor = add (new juce::TextEditor(), 10, 178, 200, 28);
        editor->setText ("Editable text");
        auto* readOnly = add (new juce::TextEditor(), 220, 178, 200, 28);
        readOnly->setText ("Read-only text");
        readOnly->setReadOnly (true);

        // addItemList numbers the items from 1, so id 1 selects "All products".
        // dontSendNotification keeps construction silent.
        auto* combo = add (new juce::ComboBox(), 430, 178, 200, 30);
        combo->addItemList ({ "All products", "Installed", "Updates" }, 1);
        combo->setSelectedId (1, juce::dontSendNotification);
        auto* disabledCombo = add (new juce::ComboBox(), 430, 216, 200, 30);
        disabledCombo->addItem ("Disabled", 1);
        disabledCombo->setSelectedId (1, juce::dontSendNotification);
        disabledCombo->setEnabled (false);

        auto* linear =
            add (new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight), 10, 216, 300, 30);
        // The slider runs from 1 to 100 in whole steps, and its text box shows 40.
        linear->setRange (1, 100, 1);
        linear->setValue (40);
        auto* rotary = add (new juce::Slider (juce::Slider::Rotary, juce::Slider::NoTextBox), 320, 216, 40, 40);
        rotary->setValue (0.7);
        auto* smallRotary = add (new juce::Slider (juce::Slider::Rotary, juce::Slider::NoTextBox), 370, 216, 28, 28);
        smallRotary->setValue (0.3);

        // A vertical bar. setCurrentRange takes a start and a size, so the thumb covers 20 to 50
        // of 0 to 100.
        auto* bar = add (new juce::ScrollBar (true), 640, 10, 20, 240);
        bar->setRangeLimits (0, 100);
        bar->setCurrentRange (20, 30);

        auto* menu = add (new MenuPreview(), 10, 266, 260, 180);
        juce::ignoreUnused (menu);
        auto* tip = add (new TooltipPreview(), 290, 266, 0, 0);
        // Added at zero size and then sized from the look's getTooltipBounds for its text. The
        // result is moved back to 290,266, so the tooltip stays in place wherever the look would
        // put it relative to that point.
        tip->setBounds (look.getTooltipBounds (tip->text, { 290, 266 }, { 0, 0, 2000, 2000 }).withPosition (290, 266));

        auto* spinner = add (new LoaderSpinner(), 290, 330, 40, 40);
        spinner->squareColour = juce::Colour (0xff777777);

        // The size covers the scroll bar's right edge (640 + 20 = 660) and the menu's bottom (266
        // + 180 = 446).
        setSize (670, 460);

        // Widgets made before they had this look as a parent's (a slider's text box, a combo
        // box's label) are made again with it, as they are in the program, where the look is the
        // desktop's default before any widget exists.
        sendLookAndFeelChange();
    }

    // Clears the look pointers while the look still exists. The children in owned are deleted only
    // after this body runs, when the members are destroyed.
    ~Gallery() override
    {
        for (auto* c : owned)
            c->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101010)); }

    // Takes ownership of the new component, shows it under the gallery, places it, and returns it
    // with its own type for further setup.
    template <typename ComponentType>
    ComponentType* add (ComponentType* c, int x, int y, int w, int h)
    {
        owned.add (c);
        addAndMakeVisible (c);
        c->setBounds (x, y, w, h);
        return c;
    }

    // Owns every child that add creates. Destroying the gallery deletes them all.
    juce::OwnedArray<juce::Component> owned;
};

// One look to draw. The name becomes the PNG file name in the gallery folder.
struct LookEntry
{
    const char* name;
    std::function<std::unique_ptr<juce::LookAndFeel>()> make;
};

/** Whether the whole pixel lies inside the path (no edge of the path crosses it). */
bool isPixelInside (const juce::Path& path, int x, int y)
{
    // Pixel (x, y) covers the square from x to x+1 and from y to y+1. It counts only if its centre
    // is inside the path and no side of the square meets the path's outline. For example, pixel
    // (3, 8) is tested at (3.5, 8.5).
    const auto l = (float) x, t = (float) y, r = l + 1.0f, b = t + 1.0f;
    return path.contains (l + 0.5f, t + 0.5f) && ! path.intersectsLine ({ l, t, r, t })
        && ! path.intersectsLine ({ r, t, r, b }) && ! path.intersectsLine ({ r, b, l, b })
        && ! path.intersectsLine ({ l, b, l, t });
}

/** Nearly the colour: the renderer's rounding of an alpha blend is a step or two off. */
void expectPixel (const juce::Image& image, int x, int y, juce::Colour expected)
{
    // Each channel may be off by up to 3 in the 0 to 255 range. The message gives the position and
    // the colour actually found.
    const auto actual = image.getPixelAt (x, y);
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 3) << x << "," << y << " is " << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3) << x << "," << y << " is " << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3) << x << "," << y << " is " << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 3) << x << "," << y << " is " << actual.toDisplayString (true);
}
} // namespace

// Each look's picture is written to its own file. The only check is that the file exists.
TEST (ThemeGalleryGui, EveryLookDrawsItsWidgetsIntoAPicture)
{
    const LookEntry looks[] {
        { "custom", [] { return std::make_unique<LookAndFeelCustom>(); } },
        { "symbol", [] { return std::make_unique<LookAndFeelCustomSymbol>(); } },
        { "tabs", [] { return std::make_unique<LookAndFeelNiceTabs>(); } },
        { "link", [] { return std::make_unique<LookAndFeelCustomLink>(); } },
        { "small", [] { return std::make_unique<LookAndFeelSmall>(); } },
        { "cart", [] { return std::make_unique<LookAndFeelCart>(); } },
        { "button-label", [] { return std::make_unique<LookAndFeelButtonLabel>(); } },
        { "button-label-bold", [] { return std::make_unique<LookAndFeelButtonLabelBold>(); } },
    };

    for (const auto& entry : looks)
    {
        // The look is made before the gallery, so it is destroyed after it, once the gallery has
        // cleared its pointers.
        const auto look = entry.make();
        Gallery gallery (*look);
        // Clipped to the gallery at scale 1, giving a 670 by 460 image.
        const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
        writePng (image, entry.name);
        EXPECT_TRUE (galleryFolder().getChildFile (juce::String (entry.name) + ".png").existsAsFile());
    }
}

// Compares the look's alert window with the one the base LookAndFeel_V2 builds from the same
// arguments.
TEST (ThemeGalleryGui, AlertWindowsAreTallerWithTheirButtonsMovedAndTheirOwnColours)
{
    // Alerts take their layout from the desktop's default look, as the program's do.
    LookAndFeelCustom look;
    // Reset to nullptr at the end, so the desktop is not left pointing at the local look.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

    // The qualified call skips the look's override, so this window is the unmodified layout used
    // as a reference.
    std::unique_ptr<juce::AlertWindow> plain (
        look.juce::LookAndFeel_V2::createAlertWindow ("Installation Error", "The installer could not be started.",
                                                      "Try again", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2,
                                                      nullptr));
    std::unique_ptr<juce::AlertWindow> alert (
        look.createAlertWindow ("Installation Error", "The installer could not be started.", "Try again", "Cancel", {},
                                juce::MessageBoxIconType::NoIcon, 2, nullptr));

    // The height grows by 50 and the top moves up by 25, so the window's centre stays where the
    // reference put it.
    EXPECT_EQ (alert->getWidth(), plain->getWidth());
    EXPECT_EQ (alert->getHeight(), plain->getHeight() + 50);
    EXPECT_EQ (alert->getY(), plain->getY() - 25);

    int buttons = 0;

    // Children are paired by index, which relies on both windows adding their children in the same
    // order.
    for (int i = 0; i < alert->getNumChildComponents(); ++i)
        if (auto* b = dynamic_cast<juce::TextButton*> (alert->getChildComponent (i)))
        {
            auto* twin = dynamic_cast<juce::TextButton*> (plain->getChildComponent (i));
            ASSERT_NE (twin, nullptr);
            // Every button is 25 pixels further right and 40 pixels further down than its
            // counterpart.
            EXPECT_EQ (b->getPosition(), twin->getPosition() + juce::Point<int> (25, 40));
            ++buttons;
        }

    // Only the two buttons passed in, "Try again" and "Cancel", are TextButtons.
    EXPECT_EQ (buttons, 2);

    // Outline, then the face, then the text; no icon.
    const auto drawn = qvxtest::recordDrawing ([&] (juce::Graphics& g) { alert->paintEntireComponent (g, true); });
    const auto shapes = drawn.shapes();
    ASSERT_GE (shapes.size(), 2u);
    // The first shape is the outline in 0xff606060. The second is the face, inset by 1 pixel on
    // every side, in 0xff303030.
    EXPECT_EQ (shapes[0].colour().getARGB(), 0xff606060u);
    EXPECT_EQ (shapes[1].bounds,
               juce::Rectangle<float> (1, 1, (float) alert->getWidth() - 2, (float) alert->getHeight() - 2));
    EXPECT_EQ (shapes[1].colour().getARGB(), 0xff303030u);
    const auto glyphs = drawn.glyphs();
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].colour().getARGB(), 0xffffffffu);
    // The first text glyph starts no nearer than 21 pixels from the left and 20 from the top.
    EXPECT_GE (glyphs[0].bounds.getX(), 21.0f);
    EXPECT_GE (glyphs[0].bounds.getY(), 20.0f);

    // Above the buttons only the white text: JUCE's invisible message label for screen readers
    // leaves no shadow text behind.
    const auto buttonsTop = (float) alert->getChildComponent (alert->getNumChildComponents() - 1)->getY();

    for (const auto& glyph : glyphs)
    {
        // Only glyphs that end above the buttons are checked. The buttons' own labels may use
        // other colours.
        if (glyph.bounds.getBottom() < buttonsTop)
        {
            EXPECT_EQ (glyph.colour().getARGB(), 0xffffffffu);
        }
    }

    writePng (alert->createComponentSnapshot (alert->getLocalBounds()), "alert");
    // Both windows are destroyed before the desktop's default look is cleared, while the look is
    // still alive.
    alert = nullptr;
    plain = nullptr;
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

// The outline is asked for only after the editor really holds keyboard focus in a window on the
// screen.
TEST (ThemeGalleryGui, AFocusedEditableEditorDrawsItsFocusedOutline)
{
    LookAndFeelNiceTabs look; // the look whose focused outline is opaque
    juce::TextEditor editor;
    editor.setLookAndFeel (&look);

    // A window with no title bar buttons, used only so the editor can take focus.
    juce::DocumentWindow window ("editor", juce::Colours::black, 0);
    window.setContentNonOwned (&editor, false);
    window.setBounds (100, 100, 200, 40);
    window.setVisible (true);
    // Waits for the window to show, because a component that is not showing cannot take keyboard
    // focus.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return window.isShowing(); }));
    editor.grabKeyboardFocus();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return editor.hasKeyboardFocus (true); }));

    // Calls the outline method directly with the editor's size, so only that one drawing is
    // recorded.
    auto drawn = qvxtest::recordDrawing ([&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 200, 40, editor); });
    ASSERT_EQ (drawn.shapes().size(), 1u);
    EXPECT_EQ (drawn.shapes()[0].colour().getARGB(), 0xfffcc137u);
    // The recorded shape spans -0.5 to 200.5 across and -0.5 to 40.5 down, reaching half a pixel
    // past each edge of the 200 by 40 area.
    EXPECT_EQ (drawn.shapes()[0].bounds, juce::Rectangle<float> (-0.5f, -0.5f, 201, 41));

    // The editor still has focus, but once it is read-only the look draws nothing at all.
    editor.setReadOnly (true);
    drawn = qvxtest::recordDrawing ([&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 200, 40, editor); });
    EXPECT_TRUE (drawn.operations.empty());

    // Hides and detaches the editor before either object is destroyed, then drops the look pointer
    // while the look still exists.
    window.setVisible (false);
    window.clearContentComponent();
    editor.setLookAndFeel (nullptr);
}

// Drives the spinner by hand for one cycle, then by timer while it is shown and while it is
// hidden.
TEST (ThemeGalleryGui, AShowingSpinnerAdvancesAndComesBackAfterACycle)
{
    // Counts the ticks, so that the hidden spinner can be seen to have had ticks that changed nothing.
    struct CountingSpinner : LoaderSpinner
    {
        // Counts every tick, then lets the base spinner decide whether to advance.
        void timerCallback() override
        {
            ++ticks;
            LoaderSpinner::timerCallback();
        }

        int ticks = 0;
    };

    juce::DocumentWindow window ("spinner", juce::Colours::black, 0);
    CountingSpinner spinner;
    spinner.setSize (40, 40);
    window.setContentNonOwned (&spinner, true);
    window.setVisible (true);
    // The spinner is ticked only after it is really showing, because the hidden phase below shows
    // that ticks do nothing when it is not.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return spinner.isShowing(); }));

    // Each manual tick advances one frame: 1, 2 and so on up to framesPerCycle - 1, then back to
    // 0.
    for (int i = 0; i < LoaderSpinner::framesPerCycle; ++i)
    {
        spinner.timerCallback();
        EXPECT_EQ (spinner.frame, (i + 1) % LoaderSpinner::framesPerCycle);
    }

    EXPECT_EQ (spinner.frame, 0);

    // Its owner runs the timer at 50 ms; the frames go on while it is shown.
    spinner.startTimer (50);
    // With a 50 ms timer, reaching frame 3 takes at least three ticks of the message loop.
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return spinner.frame >= 3; }));

    spinner.setVisible (false);
    const auto frame = spinner.frame;
    const auto ticks = spinner.ticks;
    // At least three more ticks pass while the spinner is hidden, and the frame must not move.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return spinner.ticks >= ticks + 3; }));
    EXPECT_EQ (spinner.frame, frame);

    // Stopped before the spinner is destroyed at the end of the test.
    spinner.stopTimer();
    window.clearContentComponent();
}

// Checks rendered pixels against the colours and shapes the recorder reported for the same
// drawing.
TEST (ThemeGalleryGui, SnapshotsShowWhatTheRecorderReports)
{
    // A button: the dark rim in the top row, the lighter ring below it, the face in the middle; a
    // square one is round, so its corner stays empty.
    LookAndFeelCustom look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (60, 30);

    auto image = button.createComponentSnapshot (button.getLocalBounds());
    // Face colour at the centre. The top row holds the rim at 0x4c000000, and the row below it
    // holds the face brightened by 0.3.
    expectPixel (image, 30, 15, juce::Colour (0xff303030));
    expectPixel (image, 30, 0, juce::Colour (0x4c000000));
    expectPixel (image, 30, 1, juce::Colour (0xff303030).brighter (0.3f));

    // At 30 by 30 the button is drawn round, so the corner pixel stays fully transparent.
    button.setSize (30, 30);
    image = button.createComponentSnapshot (button.getLocalBounds());
    expectPixel (image, 0, 0, juce::Colour (0x00000000));
    expectPixel (image, 15, 15, juce::Colour (0xff303030));

    // A ticked check box: the tick's pixels are the text colour where the recorder put the glyph.
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&look);
    toggle.setSize (30, 30);
    toggle.setToggleState (true, juce::dontSendNotification);
    image = toggle.createComponentSnapshot (toggle.getLocalBounds());
    const auto drawn =
        qvxtest::recordDrawing ([&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    // Takes the path of the first glyph recorded for the same ticked state, drawn with no hover
    // and no press.
    const auto tick = drawn.glyphs().at (0).path;
    int tickPixels = 0, matching = 0;

    // Scans x from 0 to 19 and y from 5 to 24, counting only pixels that lie wholly inside the
    // tick's path.
    for (int y = 5; y < 25; ++y)
        for (int x = 0; x < 20; ++x)
            if (isPixelInside (tick, x, y))
            {
                ++tickPixels;
                // A pixel matches when its brightness is above 0.9, meaning it is drawn in the
                // near-white text colour.
                matching += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
            }

    // Requires more than five pixels wholly inside the tick, so the match below cannot pass with
    // nothing checked.
    EXPECT_GT (tickPixels, 5);
    EXPECT_EQ (matching, tickPixels);
    expectPixel (image, 3, 8, juce::Colour (0xff202020)); // the box's face, clear of the tick

    // The spinner: each square's pixel has the opacity the recorder logged.
    LoaderSpinner spinner;
    spinner.setSize (40, 40);
    spinner.squareColour = juce::Colour (0xff777777);
    image = spinner.createComponentSnapshot (spinner.getLocalBounds());

    // For k = 1 to 5, x = 6k + 1 (7, 13, 19, 25, 31) at y = 20. Each pixel's alpha must be within
    // 2 of the frame 0 opacity the spinner reports for square k, times 255.
    for (int k = 1; k < 6; ++k)
        EXPECT_NEAR (image.getPixelAt (-1 + 6 * k + 2, 20).getAlpha(), LoaderSpinner::getSquareOpacity (0, k) * 255.0f,
                     2.0f)
            << k;

    // Drops the look pointers while the look is still alive.
    button.setLookAndFeel (nullptr);
    toggle.setLookAndFeel (nullptr);
}
