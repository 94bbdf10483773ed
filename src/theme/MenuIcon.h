#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The icon of a menu entry: one glyph of the icon typeface at the given height (held within
    0.1 .. 10000) and colour, as a drawable that the menu's look scales into the entry's icon area.
    Every menu of the program passes 18. */
std::unique_ptr<juce::Drawable> createMenuIcon (float size, juce::juce_wchar glyph, juce::Colour colour);
