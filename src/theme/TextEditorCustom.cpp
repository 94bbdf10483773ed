#include "theme/TextEditorCustom.h"

TextEditorCustom::TextEditorCustom()
{
    setCaretVisible (false);
}

void TextEditorCustom::focusGained (FocusChangeType cause)
{
    // Made before JUCE's own handling, which places the caret.
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void TextEditorCustom::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}
