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
                                         const juce::String& button3)
{
    return juce::AlertWindow::showYesNoCancelBox (toJuce (icon), title, message, button1, button2, button3, nullptr,
                                                  nullptr);
}
