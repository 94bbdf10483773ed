/*
 * Pure rules for a row's status line and background. chooseStatus picks the text and state from
 * the work flags in a fixed priority, getBackgroundColour turns that state into a fade target, and
 * isHighlightWanted decides whether the pointer counts as over the row.
 */
#include "library/LibraryItemStatus.h"

namespace LibraryItemStatus
{
Status chooseStatus (bool downloadRunning, juce::int64 bytesReceived, juce::int64 totalBytes, bool installerRunning,
                     bool uninstallerRunning, bool pointerOverRow)
{
    if (downloadRunning)
    {
        if (totalBytes < 1)
            return { "Downloading...", downloading };

        // E.g. 2,500 of 10,000 bytes gives 25.0 and "Downloading: 25.0 %"; totals below 1 have
        // already returned, so this never divides by zero.
        const auto percent = (double) bytesReceived / (double) totalBytes * 100.0;
        return { "Downloading: " + juce::String (percent, 1) + " %", downloading };
    }

    if (installerRunning)
        return { "Installing...", installing };

    if (uninstallerRunning)
        return { "Uninstalling...", uninstalling };

    return { {}, pointerOverRow ? hovered : idle };
}

juce::Colour getBackgroundColour (int state)
{
    // The work colours are one cyan turned round the colour wheel, all at the same translucency.
    const juce::Colour work (0xff00d5ff);
    constexpr juce::uint8 workAlpha = 0x66;

    switch (state)
    {
        case hovered: return juce::Colour (0xff303030);
        case downloading: return work.withAlpha (workAlpha);
        // Installing turns the cyan a quarter round the wheel and uninstalling half round; idle
        // and any unknown state get a fully transparent colour.
        case installing: return work.withRotatedHue (0.25f).withAlpha (workAlpha);
        case uninstalling: return work.withRotatedHue (-0.5f).withAlpha (workAlpha);
        default: return juce::Colour (0x00000000);
    }
}

bool isHighlightWanted (bool rowShowing, juce::Point<int> pointer, juce::Rectangle<int> visibleListArea,
                        juce::Rectangle<int> rowArea, bool filterBoxReady, bool menuOpen)
{
    return rowShowing && visibleListArea.contains (pointer) && rowArea.contains (pointer) && filterBoxReady
        && ! menuOpen;
}
} // namespace LibraryItemStatus
