#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A juce::TextEditor whose caret exists only while the editor has the keyboard focus.

    JUCE's caret is a component with a timer of its own that ticks every 380 ms for as long as the
    editor lives, focused or not, shown or not (it only shows while the editor has the focus). An
    editor on a page that is not open would wake the program three times a second for nothing. This
    one makes its caret when it gains the focus and drops it when it loses it: what is on the screen
    is the same. */
class TextEditorCustom : public juce::TextEditor
{
public:
    TextEditorCustom();

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorCustom)
};
