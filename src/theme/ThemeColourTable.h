#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A look's colours: (JUCE colour id, ARGB) pairs in the order a look sets them. The base look's
    table names 97 ids; the symbol and tab looks replace some of them and keep the rest. Ids that no
    table names keep the values JUCE's LookAndFeel_V4 gives them. */
class ThemeColourTable
{
public:
    struct Entry
    {
        int colourId;
        juce::uint32 argb;
    };

    /** LookAndFeelCustom's colours. */
    static const ThemeColourTable& base();

    /** LookAndFeelCustomSymbol's colours. */
    static const ThemeColourTable& symbol();

    /** LookAndFeelNiceTabs's colours. */
    static const ThemeColourTable& tabs();

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The table's colour for the id, or fallback when the table does not name it. */
    juce::Colour getColour (int colourId, juce::Colour fallback = {}) const;

    /** Sets every colour of the table on the look, in the table's order. */
    void applyTo (juce::LookAndFeel& look) const;

private:
    explicit ThemeColourTable (std::vector<Entry> newEntries);
    ThemeColourTable withReplaced (std::initializer_list<Entry> replacements) const;

    std::vector<Entry> entries;
};
