#include "theme/TextField.h"

TextField::TextField()
{
    // The box is only the editor's place: the focus and the clicks are the editor's.
    setWantsKeyboardFocus (false);
}

TextField::~TextField() = default;

void TextField::setUpEditor (SetUp newSetUp)
{
    setUp = std::move (newSetUp);

    if (editor != nullptr && setUp)
        setUp (*editor);
}

void TextField::setText (const juce::String& newText)
{
    text = newText;

    if (editor != nullptr)
        editor->setText (newText, false);
}

juce::String TextField::getText() const
{
    return editor != nullptr ? editor->getText() : text;
}

bool TextField::isEmpty() const
{
    return editor != nullptr ? editor->isEmpty() : text.isEmpty();
}

void TextField::clear()
{
    setText ({});
}

void TextField::setTextToShowWhenEmpty (const juce::String& newText, juce::Colour colour)
{
    emptyText = newText;
    emptyTextColour = colour;

    if (editor != nullptr)
        editor->setTextToShowWhenEmpty (newText, colour);
}

void TextField::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void TextField::parentHierarchyChanged()
{
    updateEditor();
}

void TextField::visibilityChanged()
{
    updateEditor();
}

void TextField::updateEditor()
{
    // getPeer only walks up the parents: no question to the X server.
    const auto onScreen = isVisible() && getPeer() != nullptr;

    if (onScreen == (editor != nullptr))
        return;

    if (! onScreen)
    {
        text = editor->getText();
        editor.reset();
        return;
    }

    editor = std::make_unique<TextEditorCustom>();

    // Before the text: the password character applies to what is put in.
    if (setUp)
        setUp (*editor);

    editor->setTextToShowWhenEmpty (emptyText, emptyTextColour);
    editor->setText (text, false);
    editor->setBounds (getLocalBounds());
    addAndMakeVisible (*editor);
}
