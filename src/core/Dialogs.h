#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce
{
class Component;
}

/** The one way the program shows alerts and asks questions.

    The real implementation uses JUCE's alert windows (the questions are modal and run a nested
    message loop, as the rest of the program expects); tests install scripted answers instead and
    read back what was asked.
*/
class Dialogs
{
public:
    enum class Icon
    {
        none,
        info,
        warning,
        question
    };

    virtual ~Dialogs() = default;

    /** What showYesNoCancel answers for a box that no button closed. */
    static constexpr int dismissed = -1;

    /** Shows a message and returns at once. An empty buttonText means "OK". */
    virtual void showMessageAsync (Icon icon, const juce::String& title, const juce::String& message,
                                   const juce::String& buttonText = {}) = 0;

    /** Asks with two buttons and waits: true when the first (OK) was chosen. Empty button texts
        mean "OK" and "Cancel". A question asked while a message is shown waits until that message
        was closed (this and showYesNoCancel): one box at a time. */
    virtual bool showOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                               const juce::String& button1 = {}, const juce::String& button2 = {}) = 0;

    /** Asks with three buttons and waits: 1 for the first, 2 for the second, 0 for the third (also
        chosen with Escape), and dismissed for a box that closed without a button (its window was
        closed, or the program quit while it was open). Empty button texts mean "Yes", "No" and
        "Cancel". A box with an associated component is centred over it, otherwise over the
        program's active window; when that component is deleted while the question waits for a
        message, the question is not asked and the answer is dismissed. */
    virtual int showYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                                 const juce::String& button1 = {}, const juce::String& button2 = {},
                                 const juce::String& button3 = {}, juce::Component* associated = nullptr) = 0;

    /** Puts a text on the clipboard (the caller's way to it). */
    using CopyText = std::function<void (const juce::String& text)>;

    /** Shows a message about a text the user has to take elsewhere (an address to open by hand, a
        folder's path) and returns at once. The text stands whole in a read-only field, where it can
        be selected; the box's "Copy" button hands it to copyText and closes the box, "OK" (also
        Return and Escape) closes it. */
    virtual void showMessageWithText (Icon icon, const juce::String& title, const juce::String& message,
                                      const juce::String& text, CopyText copyText) = 0;

    /** True once the program is quitting. A question's box closes then without an answer (its
        nested loop ends with the program's), and what a caller does for "Cancel" is no choice of
        the user's: callers that store or change something for it ask this first. */
    static bool isQuitting();

    /** The dialogs in use: the alert windows unless a test installed others. */
    static Dialogs& get();

    /** Installs other dialogs for the whole process (tests); nullptr restores the alert windows.
        The caller keeps ownership. */
    static void setInstance (Dialogs* replacement);
};

/** Dialogs shown with juce::AlertWindow. */
class AlertWindowDialogs final : public Dialogs
{
public:
    void showMessageAsync (Icon, const juce::String&, const juce::String&, const juce::String&) override;
    bool showOkCancel (Icon, const juce::String&, const juce::String&, const juce::String&,
                       const juce::String&) override;
    int showYesNoCancel (Icon, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                         const juce::String&, juce::Component*) override;
    void showMessageWithText (Icon, const juce::String&, const juce::String&, const juce::String&, CopyText) override;

    /** The component id of the text field in a box of showMessageWithText. */
    static constexpr const char* textFieldName = "text";
};
