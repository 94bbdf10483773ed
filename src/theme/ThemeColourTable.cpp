/*
 * Holds each look's colours as an ordered list of (id, ARGB) entries. base() builds the full list,
 * and symbol() and tabs() copy it through withReplaced, which overwrites chosen entries in place,
 * so every derived table keeps the base's ids and order. Each table is a function-local static
 * built once on first use, and symbol() and tabs() reach base() first, so the base list exists
 * before they copy it. A look takes its colours through applyTo, one setColour per entry in order,
 * and getColour answers single ids by a linear search of the same list.
 */
#include "theme/ThemeColourTable.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>

namespace
{
// Ids of widgets whose classes this program does not compile in (the MIDI keyboard lives in JUCE's
// audio modules, the lasso's enum in a class template): their numbers, as JUCE defines them.
enum : int
{
    // These are plain ints so they can sit in the table beside the class ids. A value that
    // differed from JUCE's own would set a colour under an id other than the widget's.
    lassoFillColourId = 0x1000440,
    lassoOutlineColourId = 0x1000441,
    midiWhiteNoteColourId = 0x1005000,
    midiBlackNoteColourId = 0x1005001,
    midiKeySeparatorLineColourId = 0x1005002,
    midiMouseOverKeyOverlayColourId = 0x1005003,
    midiKeyDownOverlayColourId = 0x1005004,
    midiTextLabelColourId = 0x1005005,
    midiUpDownButtonBackgroundColourId = 0x1005006,
    midiUpDownButtonArrowColourId = 0x1005007
};

using Entry = ThemeColourTable::Entry;

/** The base look's colours, in the order they are set. */
std::vector<Entry> makeBaseEntries()
{
    using namespace juce;

    // Built by value on every call. It lives in an anonymous namespace, so only this file can call
    // it, and base() does so once for its static table.
    return {
        { TextButton::buttonColourId, 0xff303030 },
        { TextButton::buttonOnColourId, 0xff666666 },
        { TextButton::textColourOnId, 0xffeeeeee },
        { TextButton::textColourOffId, 0xffeeeeee },
        { ToggleButton::textColourId, 0xffeeeeee },
        { TextEditor::backgroundColourId, 0xff404040 },
        { TextEditor::textColourId, 0xfff0f0f0 },
        { TextEditor::highlightColourId, 0xff777777 },
        { TextEditor::highlightedTextColourId, 0xff000000 },
        { TextEditor::outlineColourId, 0x00ffffff },
        { TextEditor::focusedOutlineColourId, 0x00000000 },
        { TextEditor::shadowColourId, 0x00000000 },
        { CaretComponent::caretColourId, 0xffffffff },
        { Label::backgroundColourId, 0x00000000 },
        { Label::textColourId, 0xffffffff },
        { Label::outlineColourId, 0x00000000 },
        { ScrollBar::backgroundColourId, 0x00000000 },
        { ScrollBar::thumbColourId, 0xffffffff },
        { TreeView::linesColourId, 0x4c000000 },
        { TreeView::backgroundColourId, 0x00000000 },
        { TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
        { PopupMenu::backgroundColourId, 0xff202020 },
        { PopupMenu::textColourId, 0xffffffff },
        { PopupMenu::headerTextColourId, 0xffffffff },
        { PopupMenu::highlightedTextColourId, 0xffffffff },
        { PopupMenu::highlightedBackgroundColourId, 0xff404040 },
        { ComboBox::buttonColourId, 0xff202020 },
        { ComboBox::outlineColourId, 0x99808080 },
        { ComboBox::textColourId, 0xffffffff },
        { ComboBox::backgroundColourId, 0xff202020 },
        { ComboBox::arrowColourId, 0xffffffff },
        { TextPropertyComponent::backgroundColourId, 0xffffffff },
        { TextPropertyComponent::textColourId, 0xff000000 },
        { TextPropertyComponent::outlineColourId, 0x99808080 },
        { ListBox::backgroundColourId, 0xffeeeeee },
        { ListBox::outlineColourId, 0x00eeeeee },
        { ListBox::textColourId, 0xff000000 },
        { Slider::backgroundColourId, 0x00000000 },
        { Slider::thumbColourId, 0xff303030 },
        { Slider::trackColourId, 0xff303030 },
        { Slider::rotarySliderFillColourId, 0xff303030 },
        { Slider::rotarySliderOutlineColourId, 0x00000000 },
        { Slider::textBoxTextColourId, 0xffffffff },
        { Slider::textBoxBackgroundColourId, 0x00000000 },
        { Slider::textBoxHighlightColourId, 0x00000000 },
        { Slider::textBoxOutlineColourId, 0x00000000 },
        { ResizableWindow::backgroundColourId, 0xff101010 },
        { AlertWindow::backgroundColourId, 0xff303030 },
        { AlertWindow::textColourId, 0xffffffff },
        { AlertWindow::outlineColourId, 0xff606060 },
        { ProgressBar::backgroundColourId, 0xffeeeeee },
        { ProgressBar::foregroundColourId, 0xffaaaaee },
        { TooltipWindow::backgroundColourId, 0xfffafafa },
        { TooltipWindow::textColourId, 0xff000000 },
        { TooltipWindow::outlineColourId, 0xfffafafa },
        { TabbedComponent::backgroundColourId, 0x00000000 },
        { TabbedComponent::outlineColourId, 0xff777777 },
        { TabbedButtonBar::tabOutlineColourId, 0x80000000 },
        { TabbedButtonBar::frontOutlineColourId, 0x90000000 },
        { Toolbar::backgroundColourId, 0xfff6f8f9 },
        { Toolbar::separatorColourId, 0x20000000 },
        { Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
        { Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
        { Toolbar::labelTextColourId, 0xff000000 },
        { Toolbar::editingModeOutlineColourId, 0xffff0000 },
        { DrawableButton::textColourId, 0xff000000 },
        { DrawableButton::textColourOnId, 0xff000000 },
        { DrawableButton::backgroundColourId, 0x00000000 },
        { DrawableButton::backgroundOnColourId, 0xaabbbbff },
        { HyperlinkButton::textColourId, 0xff00d5ff },
        { GroupComponent::outlineColourId, 0x66000000 },
        { GroupComponent::textColourId, 0xff000000 },
        { BubbleComponent::backgroundColourId, 0xeeeeeebb },
        { BubbleComponent::outlineColourId, 0x77000000 },
        { DirectoryContentsDisplayComponent::highlightColourId, 0xff777777 },
        { DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
        { lassoFillColourId, 0x66dddddd },
        { lassoOutlineColourId, 0x99111111 },
        { midiWhiteNoteColourId, 0xffffffff },
        { midiBlackNoteColourId, 0xff000000 },
        { midiKeySeparatorLineColourId, 0x66000000 },
        { midiMouseOverKeyOverlayColourId, 0x80ffff00 },
        { midiKeyDownOverlayColourId, 0xffb6b600 },
        { midiTextLabelColourId, 0xff000000 },
        { midiUpDownButtonBackgroundColourId, 0xffd3d3d3 },
        { midiUpDownButtonArrowColourId, 0xff000000 },
        { CodeEditorComponent::backgroundColourId, 0xffffffff },
        { CodeEditorComponent::highlightColourId, 0xff777777 },
        { CodeEditorComponent::defaultTextColourId, 0xff000000 },
        { CodeEditorComponent::lineNumberBackgroundId, 0x44999999 },
        { CodeEditorComponent::lineNumberTextId, 0x44000000 },
        { ColourSelector::backgroundColourId, 0xffe5e5e5 },
        { ColourSelector::labelTextColourId, 0xffffffff },
        { KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
        { KeyMappingEditorComponent::textColourId, 0xff000000 },
        { FileSearchPathListComponent::backgroundColourId, 0xffffffff },
        { FileChooserDialogBox::titleTextColourId, 0xff000000 },
    };
}
} // namespace

// Private, so tables come only from base() and withReplaced, and every table holds the same ids in
// the same order as the base list.
ThemeColourTable::ThemeColourTable (std::vector<Entry> newEntries)
    : entries (std::move (newEntries))
{
}

// Returns a new table and leaves this one unchanged. Replacements apply in the order given, so if
// a list named an id twice, the later value would win. Example: tabs() replacing
// TextButton::buttonOnColourId leaves that entry second in the list, with only its argb changed.
ThemeColourTable ThemeColourTable::withReplaced (std::initializer_list<Entry> replacements) const
{
    // A full copy of the vector, so a derived look never alters the static base table it reads
    // from.
    auto copy = entries;

    for (const auto& replacement : replacements)
    {
        // Matches on the id only and stops at the first match, so each replacement may scan the
        // whole list.
        auto found = std::find_if (copy.begin(), copy.end(),
                                   [&] (const Entry& e) { return e.colourId == replacement.colourId; });
        jassert (found != copy.end()); // a derived look only replaces colours of the base table
        // Only the colour changes and the entry keeps its position, which keeps applyTo's order
        // the same across the base and derived tables.
        found->argb = replacement.argb;
    }

    // Moved into the private constructor, so the copied vector is not copied again.
    return ThemeColourTable (std::move (copy));
}

const ThemeColourTable& ThemeColourTable::base()
{
    // Built on the first call; the language guarantees the initialisation runs once even under
    // concurrent calls, and the returned reference stays valid until the program ends.
    static const ThemeColourTable table (makeBaseEntries());
    return table;
}

// The initialiser calls base(), so the base table is built first if nothing has asked for it yet;
// the result is a copy with 18 replacements.
const ThemeColourTable& ThemeColourTable::symbol()
{
    using namespace juce;

    // Dark glyph buttons whose on colour is their normal colour, white glyphs, light editors with
    // black text and caret, dark sliders, and the alert colours of the other derived looks.
    static const ThemeColourTable table = base().withReplaced ({
        { TextButton::buttonColourId, 0xff181818 },
        { TextButton::buttonOnColourId, 0xff181818 },
        { TextButton::textColourOnId, 0xffffffff },
        { TextButton::textColourOffId, 0xffffffff },
        { ToggleButton::textColourId, 0xffffffff },
        { TextEditor::backgroundColourId, 0xfff4f4f4 },
        { TextEditor::textColourId, 0xff000000 },
        { TextEditor::highlightColourId, 0xff888888 },
        { TextEditor::highlightedTextColourId, 0xffffffff },
        { CaretComponent::caretColourId, 0xff000000 },
        { Slider::thumbColourId, 0xff181818 },
        { Slider::trackColourId, 0xff181818 },
        { Slider::rotarySliderFillColourId, 0xff181818 },
        { Slider::rotarySliderOutlineColourId, 0x66000000 },
        { AlertWindow::backgroundColourId, 0xff222324 },
        { AlertWindow::outlineColourId, 0xff444648 },
        { DirectoryContentsDisplayComponent::highlightColourId, 0xff888888 },
        { CodeEditorComponent::highlightColourId, 0xff888888 },
    });
    return table;
}

// Like symbol(), a copy of base(), here with 32 replacements. The hyperlink colour set here has
// the same value as LookAndFeelNiceTabs::tickedItemColour.
const ThemeColourTable& ThemeColourTable::tabs()
{
    using namespace juce;

    // Built around one accent colour, 0xfff1c92e; the menu background stays the base one.
    static const ThemeColourTable table = base().withReplaced ({
        { TextButton::buttonColourId, 0xff202020 },
        { TextButton::buttonOnColourId, 0xfff1c92e },
        { TextButton::textColourOnId, 0xfff1c92e },
        { TextButton::textColourOffId, 0xffbbbbbb },
        { ToggleButton::textColourId, 0xfff4f4f4 },
        { TextEditor::backgroundColourId, 0xfff4f4f4 },
        { TextEditor::textColourId, 0xff000000 },
        { TextEditor::highlightColourId, 0xff888888 },
        { TextEditor::highlightedTextColourId, 0xffffffff },
        { TextEditor::focusedOutlineColourId, 0xfffcc137 },
        { CaretComponent::caretColourId, 0xff000000 },
        { PopupMenu::textColourId, 0xfff0f0f0 },
        { PopupMenu::headerTextColourId, 0xff707070 },
        { PopupMenu::highlightedTextColourId, 0xfff0f0f0 },
        { PopupMenu::highlightedBackgroundColourId, 0xff505050 },
        { ComboBox::buttonColourId, 0xfff1c92e },
        { ComboBox::textColourId, 0xfff1c92e },
        { ComboBox::backgroundColourId, 0xffeeeeee },
        { ComboBox::arrowColourId, 0xfff1c92e },
        { Slider::thumbColourId, 0xff202020 },
        { Slider::trackColourId, 0x7fffffff },
        { Slider::rotarySliderFillColourId, 0x7f0000ff },
        { Slider::rotarySliderOutlineColourId, 0x66000000 },
        { Slider::textBoxTextColourId, 0xff000000 },
        { Slider::textBoxBackgroundColourId, 0xffffffff },
        { Slider::textBoxHighlightColourId, 0xff888888 },
        { Slider::textBoxOutlineColourId, 0x99808080 },
        { AlertWindow::backgroundColourId, 0xff222324 },
        { AlertWindow::outlineColourId, 0xff444648 },
        { HyperlinkButton::textColourId, 0xff00fff9 },
        { DirectoryContentsDisplayComponent::highlightColourId, 0xff888888 },
        { CodeEditorComponent::highlightColourId, 0xff888888 },
    });
    return table;
}

// Searches in table order and returns the first entry with the id, costing up to one comparison
// per entry. Example: tabs().getColour (PopupMenu::backgroundColourId) finds the base value kept
// in the copy, while an id that no table names returns fallback, a default-constructed Colour
// unless one is passed.
juce::Colour ThemeColourTable::getColour (int colourId, juce::Colour fallback) const
{
    for (const auto& e : entries)
        if (e.colourId == colourId)
            return juce::Colour (e.argb);

    return fallback;
}

// Each entry becomes one setColour call in list order. Because withReplaced keeps positions, the
// base, symbol and tab looks set their ids in the same sequence; ids absent from the table keep
// whatever the look already had.
void ThemeColourTable::applyTo (juce::LookAndFeel& look) const
{
    for (const auto& e : entries)
        look.setColour (e.colourId, juce::Colour (e.argb));
}
