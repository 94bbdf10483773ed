/*
 * Checks the pure helpers behind a library row's status. chooseStatus turns flags for the running
 * work into a status text and state. getBackgroundColour maps each state to a fill colour.
 * isHighlightWanted decides from the pointer and any open popups whether the row is highlighted.
 * Each test runs a table of cases through one helper and tags every failure with the case name.
 */
#include "library/LibraryItemStatus.h"

#include <gtest/gtest.h>

using namespace LibraryItemStatus;

TEST (LibraryItemStatus, TheWorkUnderWayDecidesTheLineAndTheState)
{
    // One table row: the inputs in chooseStatus's own argument order, followed by the expected
    // text and state.
    struct Case
    {
        const char* name;
        bool downloading;
        juce::int64 received, total;
        bool installing, uninstalling, pointerOver;
        const char* text;
        int state;
    };

    // The cases are ordered by precedence: a download outranks installing, installing outranks
    // uninstalling, and work of any kind outranks the pointer. With a total of 0 the text has no
    // percentage. Otherwise the text is received/total with one decimal, so 2 of 3 shows 66.7 and
    // 3e9 of 6e9 shows 50.0; the second of these needs 64-bit counts.
    const Case cases[] {
        { "no length yet", true, 500, 0, false, false, false, "Downloading...", downloading },
        { "nothing received", true, 0, 1000, false, false, false, "Downloading: 0.0 %", downloading },
        { "all received", true, 1000, 1000, false, false, false, "Downloading: 100.0 %", downloading },
        { "a third", true, 1, 3, false, false, false, "Downloading: 33.3 %", downloading },
        { "two thirds round up", true, 2, 3, false, false, false, "Downloading: 66.7 %", downloading },
        { "beyond 2 GB", true, 3'000'000'000LL, 6'000'000'000LL, false, false, false, "Downloading: 50.0 %",
          downloading },
        { "the download wins over everything", true, 0, 0, true, true, true, "Downloading...", downloading },
        { "installing", false, 0, 0, true, false, false, "Installing...", installing },
        { "the installer wins over the uninstaller", false, 0, 0, true, true, true, "Installing...", installing },
        { "uninstalling", false, 0, 0, false, true, true, "Uninstalling...", uninstalling },
        { "idle, pointer over the row", false, 0, 0, false, false, true, "", hovered },
        { "idle", false, 7, 9, false, false, false, "", idle },
    };

    for (const auto& c : cases)
    {
        const auto status =
            chooseStatus (c.downloading, c.received, c.total, c.installing, c.uninstalling, c.pointerOver);
        EXPECT_EQ (status.text, c.text) << c.name;
        EXPECT_EQ (status.state, c.state) << c.name;
    }
}

TEST (LibraryItemStatus, EachStateFadesToItsColour)
{
    EXPECT_EQ (getBackgroundColour (idle).getARGB(), 0x00000000u);
    EXPECT_EQ (getBackgroundColour (hovered).getARGB(), 0xff303030u);
    EXPECT_EQ (getBackgroundColour (downloading).getARGB(), 0x6600d5ffu);

    // The cyan turned a quarter and half way round the colour wheel, as JUCE computes it in this
    // build (HSB in floats): a purple (0xa9 red, where exact arithmetic would give 0xaa) and an
    // orange red.
    EXPECT_EQ (getBackgroundColour (installing).getARGB(), 0x66a900ffu);
    EXPECT_EQ (getBackgroundColour (uninstalling).getARGB(), 0x66ff2a00u);

    // A value outside the known states falls back to the idle colour, which is fully transparent.
    EXPECT_EQ (getBackgroundColour (99).getARGB(), 0x00000000u);
}

TEST (LibraryItemStatus, HighlightOnlyForAPointerInsideTheVisibleRowWithNothingOpen)
{
    // The visible part of the list is (0, 100) to (640, 500); the row lies at (0, 450) to (640, 536),
    // partly scrolled out below.
    const juce::Rectangle<int> list (0, 100, 640, 400), row (0, 450, 640, 86);

    struct Case
    {
        const char* name;
        juce::Point<int> pointer;
        bool showing = true, filterBoxReady = true, menuOpen = false;
        bool expected;
    };

    // The edges follow juce::Rectangle containment: the left and top edges are inside, the right
    // and bottom edges are not. So (639, 499) counts, but (640, 460) and (10, 500) do not. The
    // pointer must lie in both the list and the row, and any one of the three flags can veto the
    // highlight.
    const Case cases[] {
        { "inside both", { 10, 460 }, true, true, false, true },
        { "row's top left corner", { 0, 450 }, true, true, false, true },
        { "last pixel inside", { 639, 499 }, true, true, false, true },
        { "right edge is outside", { 640, 460 }, true, true, false, false },
        { "list's bottom edge is outside", { 10, 500 }, true, true, false, false },
        { "scrolled-out part of the row", { 10, 520 }, true, true, false, false },
        { "above the row", { 10, 449 }, true, true, false, false },
        { "left of both", { -1, 460 }, true, true, false, false },
        { "row not showing", { 10, 460 }, false, true, false, false },
        { "filter list open or no filter box", { 10, 460 }, true, false, false, false },
        { "a popup menu open", { 10, 460 }, true, true, true, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isHighlightWanted (c.showing, c.pointer, list, row, c.filterBoxReady, c.menuOpen), c.expected)
            << c.name;
}
