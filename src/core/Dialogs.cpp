#include "core/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
Dialogs* replacementDialogs = nullptr;

/** The message boxes of showMessageAsync and showMessageWithText that are still open. */
int openMessages = 0;

/** A question asked while a message box is open waits until it was closed: shown together, the
    question's box would open beneath the message on the X server, and clicks on the message drawn
    in front would reach the question. One box at a time, each is answered where it is drawn. The wait
    is the question's own nested loop, begun a little earlier; a quit ends it. */
void waitForOpenMessages()
{
    while (openMessages > 0 && juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
    {
    }
}

juce::MessageBoxIconType toJuce (Dialogs::Icon icon)
{
    switch (icon)
    {
        case Dialogs::Icon::info: return juce::MessageBoxIconType::InfoIcon;
        case Dialogs::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
        case Dialogs::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case Dialogs::Icon::none: break;
    }

    return juce::MessageBoxIconType::NoIcon;
}

/** An alert box with a text for the user to take away. A box's message cannot be selected (a
    drag there moves the box), so the text stands in a read-only field of its own, whole: as wide as
    it is up to a width that fits any screen, and over as many lines as it needs after that (at
    most a height that fits any screen, scrolled beyond it); a very long text on one line. */
class TextMessageBox final : public juce::AlertWindow
{
public:
    TextMessageBox (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                    const juce::String& textToTake)
        : juce::AlertWindow (title, message, icon)
    {
        // An id, not a name: the box would show a custom component's name above it.
        field.setComponentID (AlertWindowDialogs::textFieldName);
        // JUCE wraps a word longer than a line in time that grows with the square of its length
        // (an address is one word): seconds for a few thousand characters. A text of more than
        // a few lines stands on one line instead, scrolled sideways as the selection moves.
        field.setMultiLine (textToTake.length() <= maxWrappedLength, true);
        field.setReadOnly (true);
        field.setScrollbarsShown (false);
        field.setSelectAllWhenFocused (true);
        field.setEscapeAndReturnKeysConsumed (false); // Return and Escape are the box's
        field.setFont (getLookAndFeel().getAlertWindowMessageFont());
        field.setText (textToTake, false);
        field.setCaretPosition (0);

        const auto margins = field.getLeftIndent() * 2 + field.getBorder().getLeftAndRight() + 4;
        const auto width =
            juce::jmin (maxFieldWidth, (int) std::ceil (field.getFont().getStringWidthFloat (textToTake)) + margins);
        field.setSize (width, 100);
        const auto height = field.getTextHeight() + field.getTopIndent() * 2 + field.getBorder().getTopAndBottom();

        // A text of many lines (a store's address can be as long as it likes) scrolls in the field,
        // so the box and its buttons stay on the screen.
        field.setScrollbarsShown (height > maxFieldHeight);
        field.setSize (width, juce::jmin (height, maxFieldHeight));
        addCustomComponent (&field);
    }

    static constexpr int maxFieldWidth = 480, maxFieldHeight = 240, maxWrappedLength = 500;

private:
    juce::TextEditor field;
};
} // namespace

Dialogs& Dialogs::get()
{
    static AlertWindowDialogs alertWindows;
    return replacementDialogs != nullptr ? *replacementDialogs : alertWindows;
}

void Dialogs::setInstance (Dialogs* replacement)
{
    replacementDialogs = replacement;
}

bool Dialogs::isQuitting()
{
    return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
}

void AlertWindowDialogs::showMessageAsync (Icon icon, const juce::String& title, const juce::String& message,
                                           const juce::String& buttonText)
{
    ++openMessages;
    juce::AlertWindow::showMessageBoxAsync (toJuce (icon), title, message, buttonText, nullptr,
                                            juce::ModalCallbackFunction::create ([] (int) { --openMessages; }));
}

bool AlertWindowDialogs::showOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                                       const juce::String& button1, const juce::String& button2)
{
    waitForOpenMessages();
    return juce::AlertWindow::showOkCancelBox (toJuce (icon), title, message, button1, button2, nullptr, nullptr);
}

int AlertWindowDialogs::showYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::Component* associated)
{
    // A row the question is about may go while the question waits (a rescan rebuilds the rows).
    const juce::Component::SafePointer<juce::Component> about (associated);
    waitForOpenMessages();

    if (associated != nullptr && about == nullptr)
        return dismissed;

    // JUCE's box answers 0 for its third button and for a box closed without one alike; built here
    // with the same look, the third button answers a value of its own.
    constexpr int thirdButton = 3;
    std::unique_ptr<juce::AlertWindow> box (
        juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, message,
                                                                      button1.isEmpty() ? "Yes" : button1,
                                                                      button2.isEmpty() ? "No" : button2,
                                                                      button3.isEmpty() ? "Cancel" : button3,
                                                                      toJuce (icon), 3, associated));

    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getCommandID() == 0)
            button->setCommandToTrigger (nullptr, thirdButton, false);

    const auto answer = box->runModalLoop();
    return answer == thirdButton ? 0 : (answer == 1 || answer == 2 ? answer : dismissed);
}

void AlertWindowDialogs::showMessageWithText (Icon icon, const juce::String& title, const juce::String& message,
                                              const juce::String& text, CopyText copyText)
{
    constexpr int copyButton = 2;
    auto* box = new TextMessageBox (title, message, toJuce (icon), text);
    box->addButton ("Copy", copyButton);
    box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    ++openMessages;
    box->enterModalState (true,
                          juce::ModalCallbackFunction::create ([text, copyText = std::move (copyText)] (int result) {
                              --openMessages;

                              if (result == copyButton && copyText)
                                  copyText (text);
                          }),
                          true);
}
