#pragma once

#include <functional>

/** Whether the Return key is held down right now.

    The desktop's own answer is JUCE's key state, which on Linux follows the X key events that
    reached the program's windows; keys sent to a component by code never change it. Tests that
    press keys that way install their own answer. Message thread only.
*/
bool isReturnKeyDown();

/** Answers isReturnKeyDown with query from now on (tests); an empty function restores the
    desktop's own answer. */
void setReturnKeyDownQuery (std::function<bool()> query);
