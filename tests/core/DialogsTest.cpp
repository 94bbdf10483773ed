/*
 * Tests AlertWindowDialogs in a running JUCE GUI, mostly through the Dialogs interface. It covers
 * the value showYesNoCancel returns for each button and for boxes closed in other ways, centring
 * over a given component, the read-only copyable field of showMessageWithText, a question waiting
 * until an open message closes, and boxes that stay on screen. Blocking calls are answered by
 * ActOnAlert, whose timer fires inside the call's modal loop and acts once on the modal
 * AlertWindow. Calls that return at once are answered after waitForShownBox has pumped messages
 * until their box shows. findButton and findTextField search only the box's direct children.
 */
#include "core/Dialogs.h"
#include "support/TestSupport.h"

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
        // Polls every 10 ms; the blocking dialog call keeps dispatching messages in its modal
        // loop, so the timer fires while that call waits.
        startTimer (10);
    }

private:
    void timerCallback() override
    {
        // Nothing happens until an AlertWindow is modal; the timer is stopped before acting, so
        // act runs once even if it dispatches messages itself.
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            stopTimer();
            act (*box);
        }
    }

    std::function<void (juce::AlertWindow&)> act;
};

// Matches button text exactly; it returns nullptr when no direct child matches, and callers that
// dereference the result rely on the button being there.
juce::Button* findButton (juce::AlertWindow& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

/** The text field of a box of showMessageWithText, or nullptr. */
juce::TextEditor* findTextField (juce::AlertWindow& box)
{
    for (auto* child : box.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child);
            field != nullptr && field->getComponentID() == AlertWindowDialogs::textFieldName)
            return field;

    return nullptr;
}

/** The alert box a call that returns at once has put up, when it shows; nullptr when none did. */
juce::AlertWindow* waitForShownBox()
{
    juce::AlertWindow* box = nullptr;
    // However the wait ends, the box is checked again below, so only a box that is actually
    // showing is returned.
    qvxtest::pumpUntil ([&] {
        box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return box != nullptr && box->isShowing();
    });
    return box != nullptr && box->isShowing() ? box : nullptr;
}
} // namespace

// The third button and Escape both give 0, while a closed window or a loop ended with 0 from
// outside gives Dialogs::dismissed; a caller can therefore tell the third answer apart from no
// answer.
TEST (DialogsGui, ThreeButtonQuestionTellsItsThirdButtonFromABoxClosedWithoutAnAnswer)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::AlertWindow&)> act;
        int answer;
    };

    // If no button has that text, the loop is ended with 99, so a missing button fails the
    // comparison instead of leaving the test waiting forever.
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
              // Sent through the Component base, so the box's own key handling runs as it would
              // for a real key press.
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
        // One ActOnAlert per case, created before the blocking call and destroyed after it, so no
        // timer from an earlier case is still running.
        const ActOnAlert acting (c.act);
        EXPECT_EQ (dialogs.showYesNoCancel (Dialogs::Icon::warning, "QVX Stackard update", "Ready.", "Yes", "No",
                                            "Don't show this again"),
                   c.answer);
    }

    // Default texts.
    const ActOnAlert cancelling (click ("Cancel"));
    // Called without button texts, the box still has a "Cancel" button, and clicking it gives 0.
    EXPECT_EQ (dialogs.showYesNoCancel (Dialogs::Icon::none, "Title", "Message"), 0);
}

// The row sits low and to the left, so a box centred on the screen would fail the distance check.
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
    // Up to 2 pixels of difference is allowed for rounding when the centre is computed.
    EXPECT_LE (boxCentre.getDistanceFrom (row.getScreenBounds().getCentre()), 2) << boxCentre.toString();
}

TEST (DialogsGui, AMessageWithATextHoldsItWholeForTheUserToSelectOrCopy)
{
    // A checkout address with its session, longer than the box is wide.
    const juce::String address ("http://127.0.0.1:41234/api/checkout.php?t=0123456789abcdef0123456789abcdef"
                                "&s=5f0e3c1d2b4a69788796a5b4c3d2e1f0&i=101%2C102%2C103%2C104");

    struct Case
    {
        const char* what;
        std::function<void (juce::AlertWindow&)> act;
        bool copies;
    };

    const auto key = [] (juce::KeyPress press) {
        return [press] (juce::AlertWindow& box) { static_cast<juce::Component&> (box).keyPressed (press); };
    };

    const Case cases[] = {
        { "Copy", [] (juce::AlertWindow& box) { findButton (box, "Copy")->triggerClick(); }, true },
        { "OK", [] (juce::AlertWindow& box) { findButton (box, "OK")->triggerClick(); }, false },
        { "Return", key (juce::KeyPress (juce::KeyPress::returnKey)), false },
        { "Escape", key (juce::KeyPress (juce::KeyPress::escapeKey)), false },
    };

    AlertWindowDialogs alertWindows;
    Dialogs& dialogs = alertWindows;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray copied;
        // Returns at once; each press of Copy passes the text to the callback, which collects it
        // here.
        dialogs.showMessageWithText (Dialogs::Icon::warning, "Web Browser Not Available",
                                     "Please open this address in your web browser:", address,
                                     [&] (const juce::String& text) { copied.add (text); });

        auto* box = waitForShownBox();
        ASSERT_NE (box, nullptr);

        // The whole address in a field that can be selected but not changed, all of it in view.
        auto* field = findTextField (*box);
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->isShowing());
        EXPECT_TRUE (field->isReadOnly());
        EXPECT_EQ (field->getText(), address);
        // The whole address fits in the field without scrolling: its text width and height are no
        // larger than the field's.
        EXPECT_LE (field->getTextWidth(), field->getWidth());
        EXPECT_LE (field->getTextHeight(), field->getHeight());
        EXPECT_TRUE (box->getLocalBounds().contains (field->getBounds()));
        field->selectAll();
        EXPECT_EQ (field->getHighlightedText(), address);

        c.act (*box);
        // Waiting until no component is modal means the box has closed, so the collected copies
        // are final.
        ASSERT_TRUE (qvxtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        // Only the Copy button hands over the address, and it does so once.
        EXPECT_EQ (copied, c.copies ? juce::StringArray (address) : juce::StringArray());
    }
}

TEST (DialogsGui, TheFieldOfAMessageWithATextCopiesItsSelectionToTheClipboard)
{
    // Without the button too: selected in the field, the text goes to the desktop's clipboard.
    const juce::String folder ("/home/dana/Library/Application Support/Brinmoor Labs");
    // Something else is put on the clipboard first, so the check below can only pass if the field
    // copied the text.
    juce::SystemClipboard::copyTextToClipboard ("something else");

    AlertWindowDialogs alertWindows;
    alertWindows.showMessageWithText (Dialogs::Icon::warning, "File Manager Not Available", "The folder is:", folder,
                                      nullptr);

    auto* box = waitForShownBox();
    ASSERT_NE (box, nullptr);

    auto* field = findTextField (*box);
    ASSERT_NE (field, nullptr);
    field->selectAll();
    // Command+C in the field copies its selection without the Copy button, and without any
    // callback.
    field->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), folder);

    // The box is closed so that no modal component is left over for the next test.
    findButton (*box, "OK")->triggerClick();
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

// With a message open, a question asked from a queued call must not show until the message has
// closed, and the two boxes are never modal at the same time.
TEST (DialogsGui, AQuestionAskedWhileAMessageIsOpenComesOnlyOnceItIsClosed)
{
    // Two boxes at once open the question beneath the message on the X server; a click on the
    // message drawn in front would reach the question.
    struct Case
    {
        const char* what;
        std::function<void (Dialogs&)> showMessage;
    };

    const Case cases[] = {
        { "plain message",
          [] (Dialogs& d) { d.showMessageAsync (Dialogs::Icon::warning, "Installation Error", "It failed.", "OK"); } },
        { "message with a text",
          [] (Dialogs& d) {
              d.showMessageWithText (Dialogs::Icon::warning, "Web Browser Not Available",
                                     "Please open this address:", "https://store.example/checkout", nullptr);
          } },
    };

    AlertWindowDialogs alertWindows;
    Dialogs& dialogs = alertWindows;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.showMessage (dialogs);
        juce::Component::SafePointer<juce::AlertWindow> message (waitForShownBox());
        ASSERT_NE (message, nullptr);

        // The boxes are looked at and answered from inside the question's own wait: once the
        // question is asked, the message is still the only box; when the question's box shows, it
        // is alone too.
        struct Answer : juce::Timer
        {
            void timerCallback() override
            {
                auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

                // The timer does nothing until the question has been asked, so the message stays
                // open until that moment.
                if (box == nullptr || ! box->isShowing() || ! asked)
                    return;

                // Records the largest number of modal components seen at once; the test expects 1.
                boxesAtOnce =
                    juce::jmax (boxesAtOnce, juce::ModalComponentManager::getInstance()->getNumModalComponents());

                if (box == message)
                {
                    if (! messageClosed)
                        findButton (*box, "OK")->triggerClick();

                    messageClosed = true;
                }
                else if (box->getName() == "API minimum version error")
                {
                    // The SafePointer becomes null once the message box is deleted, so a null here
                    // means the message closed before the question appeared.
                    questionAfterMessage = message == nullptr;
                    stopTimer();
                    findButton (*box, "OK")->triggerClick();
                }
            }

            juce::Component::SafePointer<juce::AlertWindow> message;
            bool asked = false, messageClosed = false, questionAfterMessage = false;
            int boxesAtOnce = 0;
        } answer;
        answer.message = message;
        answer.startTimer (10);

        // The question is asked from a message of its own, as a store answer's handling would.
        int answered = -1;
        // Posted as a message of its own, so showOkCancel is called while the message box is still
        // modal.
        juce::MessageManager::callAsync ([&] {
            answer.asked = true;
            answered = dialogs.showOkCancel (Dialogs::Icon::question, "API minimum version error", "Update now?", "OK",
                                             "Cancel")
                ? 1
                : 0;
        });

        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return answered >= 0; }, 10000));
        EXPECT_EQ (answered, 1);
        EXPECT_TRUE (answer.messageClosed);
        EXPECT_TRUE (answer.questionAfterMessage);
        EXPECT_EQ (answer.boxesAtOnce, 1);
    }
}

TEST (DialogsGui, AQuestionAboutAComponentThatGoesWhileItWaitsIsNotAsked)
{
    // A row asks while a message is open; the rows are rebuilt before the message closes.
    AlertWindowDialogs alertWindows;
    Dialogs& dialogs = alertWindows;
    auto row = std::make_unique<juce::Component>();
    row->setBounds (100, 100, 300, 60);
    row->addToDesktop (0);
    row->setVisible (true);

    dialogs.showMessageAsync (Dialogs::Icon::warning, "Download Error", "It failed.", "OK");
    juce::Component::SafePointer<juce::AlertWindow> message (waitForShownBox());
    ASSERT_NE (message, nullptr);

    int answered = -2;
    bool askedAgain = false;
    // This call blocks in the question's wait; the second queued call below runs during that wait
    // and destroys the row while the question is still held back.
    juce::MessageManager::callAsync ([&] {
        answered = dialogs.showYesNoCancel (Dialogs::Icon::question, "Install", "Accept the licence?", "Yes", "No",
                                            "Cancel", row.get());
    });
    juce::MessageManager::callAsync ([&] {
        row = nullptr;
        // The message is closed after the row has gone, which releases the waiting question.
        findButton (*message, "OK")->triggerClick();
    });

    // Any question box that comes up is answered, so the test ends either way.
    struct Answer : juce::Timer
    {
        void timerCallback() override
        {
            if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
                box != nullptr && box->getName() == "Install" && box->isShowing())
            {
                *shown = true;
                findButton (*box, "Yes")->triggerClick();
            }
        }

        bool* shown = nullptr;
    } answer;
    answer.shown = &askedAgain;
    answer.startTimer (10);

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return answered != -2; }, 10000));
    // The question about a destroyed row is never shown and returns Dialogs::dismissed.
    EXPECT_EQ (answered, Dialogs::dismissed);
    EXPECT_FALSE (askedAgain);
}

TEST (DialogsGui, AMessageWithAVeryLongTextKeepsItsButtonsOnTheScreen)
{
    // A product page's address from the store can be of any length.
    const auto address = "https://store.example/products/" + juce::String::repeatedString ("very-long-name-", 2000);
    AlertWindowDialogs alertWindows;
    alertWindows.showMessageWithText (Dialogs::Icon::warning, "Web Browser Not Available",
                                      "Please open this address in your web browser:", address, nullptr);

    auto* box = waitForShownBox();
    ASSERT_NE (box, nullptr);
    auto* field = findTextField (*box);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), address);

    // The usable area of the primary display, against which both the box and its OK button are
    // checked.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE (screen.contains (box->getScreenBounds())) << box->getScreenBounds().toString();
    EXPECT_TRUE (screen.contains (findButton (*box, "OK")->getScreenBounds()));

    findButton (*box, "OK")->triggerClick();
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}
