#pragma once

#include <juce_graphics/juce_graphics.h>

/** The rules of a library row's status line and background, apart from the row so they can be
    checked without a window. */
namespace LibraryItemStatus
{
/** The background states, in the order the status timer tests them. */
enum State
{
    idle = 0,
    hovered = 1,
    downloading = 2,
    installing = 3,
    uninstalling = 4
};

struct Status
{
    juce::String text; // the status line
    int state = idle;
};

/** What the row shows for the work under way: the download wins over the installer, the installer
    over the uninstaller; without work the row is hovered or idle. A download without a known
    length (total below 1) shows "Downloading...", else its percentage with one decimal. */
Status chooseStatus (bool downloadRunning, juce::int64 bytesReceived, juce::int64 totalBytes, bool installerRunning,
                     bool uninstallerRunning, bool pointerOverRow);

/** The background colour a state fades to. */
juce::Colour getBackgroundColour (int state);

/** Whether the pointer highlights the row: the row is showing, the pointer lies inside the
    visible part of the list and inside the row (right and bottom edges excluded), the filter box
    exists with its list closed, and no popup menu is open. */
bool isHighlightWanted (bool rowShowing, juce::Point<int> pointer, juce::Rectangle<int> visibleListArea,
                        juce::Rectangle<int> rowArea, bool filterBoxReady, bool menuOpen);
} // namespace LibraryItemStatus
