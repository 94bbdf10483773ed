#pragma once

#include "theme/TextEditorCustom.h"

#include <functional>
#include <memory>

/** A text box whose editor exists only while the box is visible in a window on the desktop.

    Every juce::TextEditor registers itself with JUCE's Desktop as a global mouse listener for its
    whole life, and while any such listener exists the Desktop asks the X server where the pointer is
    ten times a second, whether anything is on the screen or not. The program's text boxes sit on
    pages that are closed most of the time (the login page, the folders page, the progress overlay):
    kept as plain editors, they would wake an idle program ten times a second for nothing.

    The box keeps its text and the hint shown when it is empty; everything else about the editor
    (font, borders, colours, password character, read-only, key listeners) is set by the set-up
    function, which is run on every editor the box makes. The editor fills the box and takes its
    clicks and the keyboard focus (a focus given to the box goes to it). When the box leaves the
    screen the editor's text is kept and the editor deleted; its selection and undo history go with
    it. */
class TextField : public juce::Component
{
public:
    using SetUp = std::function<void (TextEditorCustom&)>;

    TextField();
    ~TextField() override;

    /** Replaces the set-up function and runs it on the editor if there is one. */
    void setUpEditor (SetUp setUp);

    /** Sets the text without telling the editor's listeners. */
    void setText (const juce::String& text);
    juce::String getText() const;
    bool isEmpty() const;
    void clear();

    void setTextToShowWhenEmpty (const juce::String& text, juce::Colour colour);

    /** The editor while the box is on the screen, nullptr otherwise. */
    TextEditorCustom* getEditor() const noexcept { return editor.get(); }

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    void updateEditor();

    SetUp setUp;
    std::unique_ptr<TextEditorCustom> editor;
    juce::String text, emptyText;
    juce::Colour emptyTextColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextField)
};
