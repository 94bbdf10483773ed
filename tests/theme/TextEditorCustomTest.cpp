/*
 * Shows two custom text editors in a real on-screen window. It checks that only the editor with
 * keyboard focus has a caret child, that the caret is visible at once, sits after the text and
 * moves as text is inserted, and that the caret is removed when focus leaves. findCaret searches
 * an editor's child tree depth-first and returns the first CaretComponent. SetUp clears the focus
 * that showing the window hands out, so each test starts with no editor focused. focus() grabs
 * focus and pumps messages until it has arrived.
 */
#include "theme/TextEditorCustom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::CaretComponent* findCaret (juce::Component& editor)
{
    // A std::function rather than an auto lambda, because the lambda calls itself by name through
    // the reference capture.
    std::function<juce::CaretComponent*(juce::Component&)> search =
        [&] (juce::Component& parent) -> juce::CaretComponent* {
        for (auto* child : parent.getChildren())
        {
            if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
                return caret;

            if (auto* found = search (*child))
                return found;
        }

        return nullptr;
    };

    return search (editor);
}

/** Two editors in a window on the screen. */
class TextEditorCustomGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* editor : { &first, &second })
            window.addAndMakeVisible (editor);

        first.setBounds (0, 0, 300, 36);
        second.setBounds (0, 50, 300, 36);
        window.setBounds (100, 100, 300, 100);
        ASSERT_TRUE (qvxtest::showInFront (window));

        // A window brought to the front hands the focus to its first editor.
        window.unfocusAllComponents();
        // Sets first and second as the editors whose caret state the test reads.
        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! first.hasKeyboardFocus (false); }));
    }

    bool focus (juce::Component& editor)
    {
        editor.grabKeyboardFocus();
        return qvxtest::pumpUntil ([&] { return editor.hasKeyboardFocus (false); });
    }

    juce::Component window;
    TextEditorCustom first, second;
};
} // namespace

TEST_F (TextEditorCustomGui, OnlyTheFocusedEditorHasACaretAndItShowsWhereTheTextGoes)
{
    first.setText ("abc");
    EXPECT_EQ (findCaret (first), nullptr) << "no caret (and no blinking timer) without the focus";
    EXPECT_EQ (findCaret (second), nullptr);

    ASSERT_TRUE (focus (first));
    auto* caret = findCaret (first);
    ASSERT_NE (caret, nullptr);
    EXPECT_TRUE (caret->isVisible()) << "the caret shows at once when the editor gains the focus";
    // Records the caret's x after "abc" so the insertion below can be shown to move it right.
    const auto afterThree = caret->getScreenBounds().getX();
    EXPECT_GT (afterThree, first.getScreenBounds().getX() + first.getLeftIndent()) << "after the text, not before it";

    first.insertTextAtCaret ("d");
    EXPECT_EQ (first.getText(), "abcd");
    ASSERT_NE (findCaret (first), nullptr);
    EXPECT_GT (findCaret (first)->getScreenBounds().getX(), afterThree) << "and it follows the typing";

    ASSERT_TRUE (focus (second));
    EXPECT_EQ (findCaret (first), nullptr) << "dropped with the focus";
    ASSERT_NE (findCaret (second), nullptr);
    EXPECT_TRUE (findCaret (second)->isVisible());

    window.unfocusAllComponents();
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! second.hasKeyboardFocus (false); }));
    EXPECT_EQ (findCaret (second), nullptr);
}
