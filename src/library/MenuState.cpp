#include "library/MenuState.h"

bool popupMenuOpen = false;
juce::ComboBox* libraryFilterComboBox = nullptr;
