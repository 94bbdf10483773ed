#include "theme/TextField.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ChangeRecorder : juce::TextEditor::Listener
{
    void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
    int changes = 0;
};

/** A field in a panel; the panel goes into a window that is on the screen when a test puts it there. */
class TextFieldGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field.setUpEditor ([this] (TextEditorCustom& editor) {
            ++setUps;
            editor.setPasswordCharacter ((juce::juce_wchar) '*');
            editor.setFont (juce::Font (21.0f));
        });

        field.setBounds (10, 20, 200, 30);
        panel.addAndMakeVisible (field);
        panel.setBounds (0, 0, 300, 100);
        window.setBounds (100, 100, 300, 100);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    juce::Component window, panel;
    TextField field;
    int setUps = 0;
};
} // namespace

TEST_F (TextFieldGui, HasAnEditorOnlyWhileOnTheScreenAndKeepsItsTextInBetween)
{
    // Nowhere on the screen: the text lives in the field.
    field.setText ("first");
    field.setTextToShowWhenEmpty ("hint", juce::Colours::grey);
    EXPECT_EQ (field.getEditor(), nullptr);
    EXPECT_EQ (field.getText(), "first");
    EXPECT_FALSE (field.isEmpty());
    EXPECT_EQ (setUps, 0);

    // The panel goes into a window that is not on the desktop yet: still no editor.
    window.addAndMakeVisible (panel);
    EXPECT_EQ (field.getEditor(), nullptr);

    // The window is put on the desktop: the editor is made once, set up, given the text and the hint.
    ASSERT_TRUE (qvxtest::showInFront (window));
    auto* editor = field.getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (setUps, 1);
    EXPECT_EQ (editor->getParentComponent(), &field);
    EXPECT_EQ (editor->getBounds(), field.getLocalBounds());
    EXPECT_EQ (editor->getText(), "first");
    EXPECT_EQ (editor->getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ (editor->getTextToShowWhenEmpty(), "hint");
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 21.0f);

    // What is typed is the field's text; a text set from outside tells nobody.
    ChangeRecorder recorder;
    editor->addListener (&recorder);
    editor->moveCaretToEnd();
    editor->insertTextAtCaret (" typed");
    EXPECT_EQ (field.getText(), "first typed");
    const auto changesTyped = recorder.changes;
    field.setText ("second");
    EXPECT_EQ (editor->getText(), "second");
    EXPECT_EQ (recorder.changes, changesTyped);
    field.setTextToShowWhenEmpty ("other hint", juce::Colours::grey);
    EXPECT_EQ (editor->getTextToShowWhenEmpty(), "other hint");
    editor->removeListener (&recorder);

    // Resized with the field.
    field.setSize (150, 40);
    EXPECT_EQ (editor->getBounds(), field.getLocalBounds());

    // Each way off the screen drops the editor and keeps what it held; each way back makes a new
    // one from the kept text, set up again.
    struct Case
    {
        const char* name;
        std::function<void()> leave, comeBack;
    };

    const Case cases[] = {
        { "hidden", [this] { field.setVisible (false); }, [this] { field.setVisible (true); } },
        { "taken out of its parent", [this] { panel.removeChildComponent (&field); },
          [this] { panel.addAndMakeVisible (field); } },
        { "parent taken out of the window", [this] { window.removeChildComponent (&panel); },
          [this] { window.addAndMakeVisible (panel); } },
    };

    auto expectedSetUps = setUps;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (field.getEditor(), nullptr);
        field.getEditor()->setText (juce::String ("kept when ") + c.name);

        c.leave();
        EXPECT_EQ (field.getEditor(), nullptr);
        EXPECT_EQ (field.getText(), juce::String ("kept when ") + c.name);

        field.setText (juce::String ("set while ") + c.name);
        c.comeBack();
        ASSERT_NE (field.getEditor(), nullptr);
        EXPECT_EQ (setUps, ++expectedSetUps);
        EXPECT_EQ (field.getEditor()->getText(), juce::String ("set while ") + c.name);
        EXPECT_EQ (field.getEditor()->getBounds(), field.getLocalBounds());
    }

    // Emptied off the screen, it comes back empty with its hint.
    field.setVisible (false);
    field.clear();
    EXPECT_TRUE (field.isEmpty());
    field.setVisible (true);
    ASSERT_NE (field.getEditor(), nullptr);
    EXPECT_TRUE (field.getEditor()->isEmpty());
    EXPECT_EQ (field.getEditor()->getTextToShowWhenEmpty(), "other hint");
}

TEST_F (TextFieldGui, TheFocusGivenToTheFieldGoesToItsEditorAndLeavingWithItLosesNothing)
{
    window.addAndMakeVisible (panel);
    ASSERT_TRUE (qvxtest::showInFront (window));
    ASSERT_NE (field.getEditor(), nullptr);

    field.grabKeyboardFocus();
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return field.getEditor()->hasKeyboardFocus (false); }));
    EXPECT_TRUE (field.hasKeyboardFocus (true));

    field.getEditor()->insertTextAtCaret ("typed");
    window.removeChildComponent (&panel);
    EXPECT_EQ (field.getEditor(), nullptr);
    EXPECT_EQ (field.getText(), "typed");
    EXPECT_FALSE (field.hasKeyboardFocus (true));

    window.addAndMakeVisible (panel);
    ASSERT_NE (field.getEditor(), nullptr);
    EXPECT_EQ (field.getEditor()->getText(), "typed");
}
