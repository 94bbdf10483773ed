#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** True while a popup menu of the program is open: the main menu and a library row's menus set it
    (setPopupMenuOpen) right after they are shown and clear it at the end of their result handlers,
    whatever the result. The rows read it to hold back their hover highlight. Message thread only. */
extern bool popupMenuOpen;

/** Sets popupMenuOpen and tells the rows (hoverConditionsChanged). */
void setPopupMenuOpen (bool open);

/** Has the library rows that the pointer is over, or that are highlighted, look again at their
    hover highlight: a highlighted row does not watch the menu flag or the filter box by itself. */
void hoverConditionsChanged();

/** The library page's filter box, null until the page is built and again once it is gone; the rows
    read it to hold back their hover highlight while its list is open. Message thread only. */
extern juce::ComboBox* libraryFilterComboBox;
