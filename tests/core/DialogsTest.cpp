#include "core/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** Acts on the alert box as soon as it is the modal component, from inside its modal loop. */
class ActOnAlert : private juce::Timer
{
public:
    explicit ActOnAlert (std::function<void (juce::AlertWindow&)> actOnBox)
        : act (std::move (actOnBox))
    {
        startTimer (10);
    }

private:
    void timerCallback() override
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            stopTimer();
            act (*box);
        }
    }

    std::function<void (juce::AlertWindow&)> act;
};

juce::Button* findButton (juce::AlertWindow& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}
} // namespace

TEST (DialogsGui, ThreeButtonQuestionTellsItsThirdButtonFromABoxClosedWithoutAnAnswer)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::AlertWindow&)> act;
        int answer;
    };

    const auto click = [] (const char* text) {
        return [text] (juce::AlertWindow& box) {
            if (auto* button = findButton (box, text))
                button->triggerClick();
            else
                box.exitModalState (99);
        };
    };

    const Case cases[] = {
        { "first button", click ("Yes"), 1 },
        { "second button", click ("No"), 2 },
        { "third button", click ("Don't show this again"), 0 },
        { "Escape",
          [] (juce::AlertWindow& box) {
              static_cast<juce::Component&> (box).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
          },
          0 },
        { "the box's window closed",
          [] (juce::AlertWindow& box) { static_cast<juce::Component&> (box).userTriedToCloseWindow(); },
          Dialogs::dismissed },
        { "the modal loop ended by another", [] (juce::AlertWindow& box) { box.exitModalState (0); },
          Dialogs::dismissed },
    };

    AlertWindowDialogs alertWindows;
    Dialogs& dialogs = alertWindows;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ActOnAlert acting (c.act);
        EXPECT_EQ (dialogs.showYesNoCancel (Dialogs::Icon::warning, "QVX Stackard update", "Ready.", "Yes", "No",
                                            "Don't show this again"),
                   c.answer);
    }

    // Default texts.
    const ActOnAlert cancelling (click ("Cancel"));
    EXPECT_EQ (dialogs.showYesNoCancel (Dialogs::Icon::none, "Title", "Message"), 0);
}

TEST (DialogsGui, AQuestionAboutAComponentIsCentredOverIt)
{
    // A row-like strip low on the screen, away from the screen's centre.
    juce::Component row;
    row.setBounds (100, 700, 500, 80);
    row.addToDesktop (0);
    row.setVisible (true);

    AlertWindowDialogs alertWindows;
    juce::Point<int> boxCentre;
    const ActOnAlert answering ([&] (juce::AlertWindow& box) {
        boxCentre = box.getScreenBounds().getCentre();
        findButton (box, "Cancel")->triggerClick();
    });

    EXPECT_EQ (alertWindows.showYesNoCancel (Dialogs::Icon::info, "Title", "Message", "Yes", "No", "Cancel", &row), 0);
    EXPECT_LE (boxCentre.getDistanceFrom (row.getScreenBounds().getCentre()), 2) << boxCentre.toString();
}
