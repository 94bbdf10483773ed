#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** True while a popup menu of the program is open: the main menu and a library row's menus set it
    right after they are shown and clear it at the end of their result handlers, whatever the
    result. The rows read it to hold back their hover highlight. Message thread only. */
extern bool popupMenuOpen;

/** The library page's filter box, null until the page is built and again once it is gone; the rows
    read it to hold back their hover highlight while its list is open. Message thread only. */
extern juce::ComboBox* libraryFilterComboBox;
