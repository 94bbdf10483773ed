/*
 * Holds the menu flag and filter-box pointer that the rows read, and relays changes to them.
 */
#include "library/MenuState.h"

#include "library/LibraryItem.h"

bool popupMenuOpen = false;
juce::ComboBox* libraryFilterComboBox = nullptr;

void setPopupMenuOpen (bool open)
{
    // Set before notifying, so the rows see the new value.
    popupMenuOpen = open;
    hoverConditionsChanged();
}

void hoverConditionsChanged()
{
    LibraryItem::updateHoverHighlights();
}
