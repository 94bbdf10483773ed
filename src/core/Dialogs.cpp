#include "core/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
Dialogs* replacementDialogs = nullptr;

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

void AlertWindowDialogs::showMessageAsync (Icon icon, const juce::String& title, const juce::String& message,
                                           const juce::String& buttonText)
{
    juce::AlertWindow::showMessageBoxAsync (toJuce (icon), title, message, buttonText);
}

bool AlertWindowDialogs::showOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                                       const juce::String& button1, const juce::String& button2)
{
    return juce::AlertWindow::showOkCancelBox (toJuce (icon), title, message, button1, button2, nullptr, nullptr);
}

int AlertWindowDialogs::showYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::Component* associated)
{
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
    // A box's message cannot be selected (a drag there moves the box), so the text the user has to
    // take away stands in a field of its own.
    constexpr int copyButton = 2;
    auto* box = new juce::AlertWindow (title, message, toJuce (icon));
    box->addTextEditor (textFieldName, text);

    if (auto* field = box->getTextEditor (textFieldName))
    {
        field->setReadOnly (true);
        field->setCaretPosition (0);
    }

    box->addButton ("Copy", copyButton);
    box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    box->enterModalState (true,
                          juce::ModalCallbackFunction::create ([text, copyText = std::move (copyText)] (int result) {
                              if (result == copyButton && copyText)
                                  copyText (text);
                          }),
                          true);
}
