// The colour tables, checked against the numbers themselves (the looks name JUCE's ids; these rows
// give the numeric ids), so a wrong id or a typo in either shows.

#include "theme/ThemeColourTable.h"
#include "theme/LookAndFeelButtonLabel.h"
#include "theme/LookAndFeelButtonLabelBold.h"
#include "theme/LookAndFeelCart.h"
#include "theme/LookAndFeelCustom.h"
#include "theme/LookAndFeelCustomLink.h"
#include "theme/LookAndFeelCustomSymbol.h"
#include "theme/LookAndFeelNiceTabs.h"
#include "theme/LookAndFeelSmall.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// One expected entry of a look's colour table. Rows are compared by their numeric ids, so an entry
// whose enum name and number disagree still fails.
struct Row
{
    int id;
    // Packed as 0xAARRGGBB, the form juce::Colour's uint32 constructor takes and getARGB returns.
    // For example, 0xff303030 is alpha 0xff and red, green and blue each 0x30.
    juce::uint32 argb;
};

// The base look's 97 colours, in order.
const std::vector<Row> baseRows {
    { 0x1000100, 0xff303030 }, // TextButton::buttonColourId
    { 0x1000101, 0xff666666 }, // TextButton::buttonOnColourId
    { 0x1000103, 0xffeeeeee }, // TextButton::textColourOnId
    { 0x1000102, 0xffeeeeee }, // TextButton::textColourOffId
    { 0x1006501, 0xffeeeeee }, // ToggleButton::textColourId
    { 0x1000200, 0xff404040 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xfff0f0f0 }, // TextEditor::textColourId
    { 0x1000202, 0xff777777 }, // TextEditor::highlightColourId
    { 0x1000203, 0xff000000 }, // TextEditor::highlightedTextColourId
    { 0x1000205, 0x00ffffff }, // TextEditor::outlineColourId
    { 0x1000206, 0x00000000 }, // TextEditor::focusedOutlineColourId
    { 0x1000207, 0x00000000 }, // TextEditor::shadowColourId
    { 0x1000204, 0xffffffff }, // CaretComponent::caretColourId
    { 0x1000280, 0x00000000 }, // Label::backgroundColourId
    { 0x1000281, 0xffffffff }, // Label::textColourId
    { 0x1000282, 0x00000000 }, // Label::outlineColourId
    { 0x1000300, 0x00000000 }, // ScrollBar::backgroundColourId
    { 0x1000400, 0xffffffff }, // ScrollBar::thumbColourId
    { 0x1000501, 0x4c000000 }, // TreeView::linesColourId
    { 0x1000500, 0x00000000 }, // TreeView::backgroundColourId
    { 0x1000502, 0x80ff0000 }, // TreeView::dragAndDropIndicatorColourId
    { 0x1000700, 0xff202020 }, // PopupMenu::backgroundColourId
    { 0x1000600, 0xffffffff }, // PopupMenu::textColourId
    { 0x1000601, 0xffffffff }, // PopupMenu::headerTextColourId
    { 0x1000800, 0xffffffff }, // PopupMenu::highlightedTextColourId
    { 0x1000900, 0xff404040 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000d00, 0xff202020 }, // ComboBox::buttonColourId
    { 0x1000c00, 0x99808080 }, // ComboBox::outlineColourId
    { 0x1000a00, 0xffffffff }, // ComboBox::textColourId
    { 0x1000b00, 0xff202020 }, // ComboBox::backgroundColourId
    { 0x1000e00, 0xffffffff }, // ComboBox::arrowColourId
    { 0x100e401, 0xffffffff }, // TextPropertyComponent::backgroundColourId
    { 0x100e402, 0xff000000 }, // TextPropertyComponent::textColourId
    { 0x100e403, 0x99808080 }, // TextPropertyComponent::outlineColourId
    { 0x1002800, 0xffeeeeee }, // ListBox::backgroundColourId
    { 0x1002810, 0x00eeeeee }, // ListBox::outlineColourId
    { 0x1002820, 0xff000000 }, // ListBox::textColourId
    { 0x1001200, 0x00000000 }, // Slider::backgroundColourId
    { 0x1001300, 0xff303030 }, // Slider::thumbColourId
    { 0x1001310, 0xff303030 }, // Slider::trackColourId
    { 0x1001311, 0xff303030 }, // Slider::rotarySliderFillColourId
    { 0x1001312, 0x00000000 }, // Slider::rotarySliderOutlineColourId
    { 0x1001400, 0xffffffff }, // Slider::textBoxTextColourId
    { 0x1001500, 0x00000000 }, // Slider::textBoxBackgroundColourId
    { 0x1001600, 0x00000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x00000000 }, // Slider::textBoxOutlineColourId
    { 0x1005700, 0xff101010 }, // ResizableWindow::backgroundColourId
    { 0x1001800, 0xff303030 }, // AlertWindow::backgroundColourId
    { 0x1001810, 0xffffffff }, // AlertWindow::textColourId
    { 0x1001820, 0xff606060 }, // AlertWindow::outlineColourId
    { 0x1001900, 0xffeeeeee }, // ProgressBar::backgroundColourId
    { 0x1001a00, 0xffaaaaee }, // ProgressBar::foregroundColourId
    { 0x1001b00, 0xfffafafa }, // TooltipWindow::backgroundColourId
    { 0x1001c00, 0xff000000 }, // TooltipWindow::textColourId
    { 0x1001c10, 0xfffafafa }, // TooltipWindow::outlineColourId
    { 0x1005800, 0x00000000 }, // TabbedComponent::backgroundColourId
    { 0x1005801, 0xff777777 }, // TabbedComponent::outlineColourId
    { 0x1005812, 0x80000000 }, // TabbedButtonBar::tabOutlineColourId
    { 0x1005814, 0x90000000 }, // TabbedButtonBar::frontOutlineColourId
    { 0x1003200, 0xfff6f8f9 }, // Toolbar::backgroundColourId
    { 0x1003210, 0x20000000 }, // Toolbar::separatorColourId
    { 0x1003220, 0x4c0000ff }, // Toolbar::buttonMouseOverBackgroundColourId
    { 0x1003230, 0x800000ff }, // Toolbar::buttonMouseDownBackgroundColourId
    { 0x1003240, 0xff000000 }, // Toolbar::labelTextColourId
    { 0x1003250, 0xffff0000 }, // Toolbar::editingModeOutlineColourId
    { 0x1004010, 0xff000000 }, // DrawableButton::textColourId
    { 0x1004013, 0xff000000 }, // DrawableButton::textColourOnId
    { 0x1004011, 0x00000000 }, // DrawableButton::backgroundColourId
    { 0x1004012, 0xaabbbbff }, // DrawableButton::backgroundOnColourId
    { 0x1001f00, 0xff00d5ff }, // HyperlinkButton::textColourId
    { 0x1005400, 0x66000000 }, // GroupComponent::outlineColourId
    { 0x1005410, 0xff000000 }, // GroupComponent::textColourId
    { 0x1000af0, 0xeeeeeebb }, // BubbleComponent::backgroundColourId
    { 0x1000af1, 0x77000000 }, // BubbleComponent::outlineColourId
    { 0x1000540, 0xff777777 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1000541, 0xff000000 }, // DirectoryContentsDisplayComponent::textColourId
    { 0x1000440, 0x66dddddd }, // LassoComponent::lassoFillColourId
    { 0x1000441, 0x99111111 }, // LassoComponent::lassoOutlineColourId
    { 0x1005000, 0xffffffff }, // MidiKeyboardComponent::whiteNoteColourId
    { 0x1005001, 0xff000000 }, // MidiKeyboardComponent::blackNoteColourId
    { 0x1005002, 0x66000000 }, // MidiKeyboardComponent::keySeparatorLineColourId
    { 0x1005003, 0x80ffff00 }, // MidiKeyboardComponent::mouseOverKeyOverlayColourId
    { 0x1005004, 0xffb6b600 }, // MidiKeyboardComponent::keyDownOverlayColourId
    { 0x1005005, 0xff000000 }, // MidiKeyboardComponent::textLabelColourId
    { 0x1005006, 0xffd3d3d3 }, // MidiKeyboardComponent::upDownButtonBackgroundColourId
    { 0x1005007, 0xff000000 }, // MidiKeyboardComponent::upDownButtonArrowColourId
    { 0x1004500, 0xffffffff }, // CodeEditorComponent::backgroundColourId
    { 0x1004502, 0xff777777 }, // CodeEditorComponent::highlightColourId
    { 0x1004503, 0xff000000 }, // CodeEditorComponent::defaultTextColourId
    { 0x1004504, 0x44999999 }, // CodeEditorComponent::lineNumberBackgroundId
    { 0x1004505, 0x44000000 }, // CodeEditorComponent::lineNumberTextId
    { 0x1007000, 0xffe5e5e5 }, // ColourSelector::backgroundColourId
    { 0x1007001, 0xffffffff }, // ColourSelector::labelTextColourId
    { 0x100ad00, 0x00000000 }, // KeyMappingEditorComponent::backgroundColourId
    { 0x100ad01, 0xff000000 }, // KeyMappingEditorComponent::textColourId
    { 0x1004100, 0xffffffff }, // FileSearchPathListComponent::backgroundColourId
    { 0x1000850, 0xff000000 }, // FileChooserDialogBox::titleTextColourId
};

// What the symbol look changes.
const std::vector<Row> symbolChanges {
    { 0x1000100, 0xff181818 }, // TextButton::buttonColourId
    { 0x1000101, 0xff181818 }, // TextButton::buttonOnColourId
    { 0x1000103, 0xffffffff }, // TextButton::textColourOnId
    { 0x1000102, 0xffffffff }, // TextButton::textColourOffId
    { 0x1006501, 0xffffffff }, // ToggleButton::textColourId
    { 0x1000200, 0xfff4f4f4 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xff000000 }, // TextEditor::textColourId
    { 0x1000202, 0xff888888 }, // TextEditor::highlightColourId
    { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
    { 0x1000204, 0xff000000 }, // CaretComponent::caretColourId
    { 0x1001300, 0xff181818 }, // Slider::thumbColourId
    { 0x1001310, 0xff181818 }, // Slider::trackColourId
    { 0x1001311, 0xff181818 }, // Slider::rotarySliderFillColourId
    { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
    { 0x1001800, 0xff222324 }, // AlertWindow::backgroundColourId
    { 0x1001820, 0xff444648 }, // AlertWindow::outlineColourId
    { 0x1000540, 0xff888888 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0xff888888 }, // CodeEditorComponent::highlightColourId
};

// What the tab look changes.
const std::vector<Row> tabChanges {
    { 0x1000100, 0xff202020 }, // TextButton::buttonColourId
    { 0x1000101, 0xfff1c92e }, // TextButton::buttonOnColourId
    { 0x1000103, 0xfff1c92e }, // TextButton::textColourOnId
    { 0x1000102, 0xffbbbbbb }, // TextButton::textColourOffId
    { 0x1006501, 0xfff4f4f4 }, // ToggleButton::textColourId
    { 0x1000200, 0xfff4f4f4 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xff000000 }, // TextEditor::textColourId
    { 0x1000202, 0xff888888 }, // TextEditor::highlightColourId
    { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
    { 0x1000206, 0xfffcc137 }, // TextEditor::focusedOutlineColourId
    { 0x1000204, 0xff000000 }, // CaretComponent::caretColourId
    { 0x1000600, 0xfff0f0f0 }, // PopupMenu::textColourId
    { 0x1000601, 0xff707070 }, // PopupMenu::headerTextColourId
    { 0x1000800, 0xfff0f0f0 }, // PopupMenu::highlightedTextColourId
    { 0x1000900, 0xff505050 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000d00, 0xfff1c92e }, // ComboBox::buttonColourId
    { 0x1000a00, 0xfff1c92e }, // ComboBox::textColourId
    { 0x1000b00, 0xffeeeeee }, // ComboBox::backgroundColourId
    { 0x1000e00, 0xfff1c92e }, // ComboBox::arrowColourId
    { 0x1001300, 0xff202020 }, // Slider::thumbColourId
    { 0x1001310, 0x7fffffff }, // Slider::trackColourId
    { 0x1001311, 0x7f0000ff }, // Slider::rotarySliderFillColourId
    { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
    { 0x1001400, 0xff000000 }, // Slider::textBoxTextColourId
    { 0x1001500, 0xffffffff }, // Slider::textBoxBackgroundColourId
    { 0x1001600, 0xff888888 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x99808080 }, // Slider::textBoxOutlineColourId
    { 0x1001800, 0xff222324 }, // AlertWindow::backgroundColourId
    { 0x1001820, 0xff444648 }, // AlertWindow::outlineColourId
    { 0x1001f00, 0xff00fff9 }, // HyperlinkButton::textColourId
    { 0x1000540, 0xff888888 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0xff888888 }, // CodeEditorComponent::highlightColourId
};

// Builds the id-to-colour map a look must show. It starts from every base row, then overwrites the
// rows the look replaces. For symbolChanges, id 0x1000100 goes from 0xff303030 to 0xff181818,
// while an unlisted id such as 0x1000205 keeps 0x00ffffff. Being a std::map, the result is ordered
// by id, not by table position.
std::map<int, juce::uint32> expectedColours (const std::vector<Row>& changes)
{
    std::map<int, juce::uint32> expected;

    // Each base id goes in first, so a look with no changes expects exactly the base colours.
    for (const auto& row : baseRows)
        expected[row.id] = row.argb;

    for (const auto& change : changes)
    {
        // The count is checked before the assignment below, so a change row naming an id outside
        // the base table is reported. The assignment still adds that id, and the findColour test
        // then checks it as well.
        EXPECT_EQ (expected.count (change.id), 1u) << "a look changes only ids of the base table";
        expected[change.id] = change.argb;
    }

    // Returned by value. Callers rebuild it on each call, and nothing is cached between tests.
    return expected;
}

// One look under test. It holds a factory for a fresh instance, the table object the look is
// expected to expose, and the rows that look replaces in the base table.
struct LookCase
{
    const char* name;
    // Returns a new instance on each call, so each loop pass owns its own look and destroys it at
    // the end of that pass.
    std::function<std::unique_ptr<juce::LookAndFeel>()> make;
    // When this is nullptr, the first test skips the look, but the findColour tests below still
    // check it against the merged colours.
    const ThemeColourTable* table;
    // Points at one of the namespace-level vectors, which outlive every LookCase built from them.
    const std::vector<Row>* changes;
};

// Empty, so expectedColours returns the base rows unchanged for every look that points here.
const std::vector<Row> noChanges;

// Rebuilt on each call. The lambdas capture nothing, so the cases hold no state between tests.
std::vector<LookCase> allLooks()
{
    // Five of the eight looks have no table here and share noChanges, so each of them must give
    // every base colour exactly.
    return {
        { "LookAndFeelCustom", [] { return std::make_unique<LookAndFeelCustom>(); }, &ThemeColourTable::base(),
          &noChanges },
        { "LookAndFeelCustomSymbol", [] { return std::make_unique<LookAndFeelCustomSymbol>(); },
          &ThemeColourTable::symbol(), &symbolChanges },
        { "LookAndFeelNiceTabs", [] { return std::make_unique<LookAndFeelNiceTabs>(); }, &ThemeColourTable::tabs(),
          &tabChanges },
        { "LookAndFeelCustomLink", [] { return std::make_unique<LookAndFeelCustomLink>(); }, nullptr, &noChanges },
        { "LookAndFeelSmall", [] { return std::make_unique<LookAndFeelSmall>(); }, nullptr, &noChanges },
        { "LookAndFeelCart", [] { return std::make_unique<LookAndFeelCart>(); }, nullptr, &noChanges },
        { "LookAndFeelButtonLabel", [] { return std::make_unique<LookAndFeelButtonLabel>(); }, nullptr, &noChanges },
        { "LookAndFeelButtonLabelBold", [] { return std::make_unique<LookAndFeelButtonLabelBold>(); }, nullptr,
          &noChanges },
    };
}
} // namespace

// For each look that exposes a table, the entries must follow baseRows one for one: the same ids
// in the same order, with colours taken from the merged map.
TEST (ThemeColourTable, TheTablesListTheBaseIdsInOrderWithEachLooksColours)
{
    for (const auto& look : allLooks())
    {
        // Looks without a table of their own are covered only by the findColour tests.
        if (look.table == nullptr)
            continue;

        // Puts the look's name on every failure raised inside this loop pass.
        SCOPED_TRACE (look.name);
        const auto expected = expectedColours (*look.changes);
        const auto& entries = look.table->getEntries();
        // A size mismatch returns from the whole test body, so looks later in the list go
        // unchecked until it is fixed.
        ASSERT_EQ (entries.size(), baseRows.size());

        for (size_t i = 0; i < entries.size(); ++i)
        {
            // The row number is shown counting from 1, to match the order of rows in baseRows.
            EXPECT_EQ (entries[i].colourId, baseRows[i].id) << "row " << i + 1;
            // at cannot throw here, because expectedColours put every baseRows id into the map.
            EXPECT_EQ (entries[i].argb, expected.at (baseRows[i].id)) << "row " << i + 1;
        }
    }
}

// Goes through findColour on a live instance, so it also covers looks that have no table. Every id
// in the merged map must come back as that exact colour.
TEST (ThemeColourTable, EveryLookGivesItsColourForEveryIdAndKeepsTheBaseColourOfIdsItDoesNotReplace)
{
    for (const auto& look : allLooks())
    {
        SCOPED_TRACE (look.name);
        // A fresh look for each case, destroyed when the pass ends.
        const auto lf = look.make();

        // The map is walked in ascending id order, not table order. The failing id is printed in
        // hex to match the rows above.
        for (const auto& [id, argb] : expectedColours (*look.changes))
            EXPECT_EQ (lf->findColour (id), juce::Colour (argb)) << "id 0x" << std::hex << id;
    }
}

// Five ids that no row names must come back as a default-constructed LookAndFeel_V4 gives them. A
// look that sets any of these five would show up here.
TEST (ThemeColourTable, IdsNoTableNamesKeepTheValuesOfJucesV4Look)
{
    // Reference look, built once and only read.
    const juce::LookAndFeel_V4 v4;
    // These ids use JUCE's enum names, because they appear in no row that would give their
    // numbers.
    const std::vector<int> unnamed { juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId,
                                     juce::ComboBox::focusedOutlineColourId, juce::ScrollBar::trackColourId,
                                     juce::Label::textWhenEditingColourId };

    for (const auto& look : allLooks())
    {
        SCOPED_TRACE (look.name);
        const auto lf = look.make();

        for (auto id : unnamed)
        {
            // Stops the test if a row ever names one of these ids. Otherwise the check would
            // compare against V4 an id the tables now define. The map is rebuilt for each id.
            ASSERT_EQ (expectedColours (*look.changes).count (id), 0u);
            // Compared as juce::Colour, so alpha counts as well as red, green and blue.
            EXPECT_EQ (lf->findColour (id), v4.findColour (id)) << "id 0x" << std::hex << id;
        }
    }
}
