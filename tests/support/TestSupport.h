#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Dialogs.h"

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace qvxtest
{
/** Runs the message loop until predicate is true or timeoutMs have passed; returns the predicate's
    last answer. */
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

/** A pumpUntil time for a wait whose end the program promises but whose length is the work of a
    decoder or the like, which an instrumented build does many times slower and a busy machine
    slower still: no time of its own, the test's time limit (CTest's TIMEOUT) ends it when the
    promise is broken. */
constexpr int untilTheTestsTimeLimit = std::numeric_limits<int>::max();

/** Runs the message loop for a while, for tests that check that something does NOT happen. */
void pumpFor (int milliseconds);

/** Puts window on the desktop as a window of its own, shows it in front (taking the focus) and
    waits until it is on the screen; false when it never got there. */
bool showInFront (juce::Component& window);

/** A fresh folder below the test's home, removed with the object. */
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& name = "scratch");
    ~ScratchFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
};

/** Removes the program's data folder (preferences, caches, stored login) and forgets the loaded
    preferences, so a test starts like a first launch. */
void resetProgramData();

/** JSON text of depth arrays nested in each other around inner ("[[[1]]]" for depth 3): what a
    hostile store sends to overflow a recursive parser's stack. */
juce::String nestedJsonArrays (int depth, const juce::String& inner = "1");

/** A JSON array that holds exactly values values at every depth, itself included: as many copies
    of item (JSON text of itemValues values) as fit, then zeros. */
juce::String jsonArrayOfValues (const juce::String& item, int itemValues, juce::int64 values);

/** JSON text of depth objects of one member "a" nested in each other around inner: what costs a
    parser the most memory for each value. */
juce::String nestedJsonObjects (int depth, const juce::String& inner = "0");

/** Dialogs with scripted answers that record everything they were asked. Installed for the
    object's lifetime. */
class ScriptedDialogs final : public Dialogs
{
public:
    struct Asked
    {
        juce::String kind; // "message", "okCancel" or "yesNoCancel"
        Icon icon;
        juce::String title, message;
        juce::StringArray buttons;
        juce::Component* associated = nullptr;
        juce::String text = {};      // a message's text to take away (showMessageWithText)
        CopyText copyText = nullptr; // what its "Copy" button would do
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    /** Answers the next questions in order: for okCancel 1 means OK and 0 Cancel; for yesNoCancel
        1, 2, 0 or Dialogs::dismissed. Unscripted questions are answered 0. */
    void answer (std::initializer_list<int> answers);

    /** Runs while a question is asked (the box is "open"), before it returns its answer. */
    std::function<void (const Asked&)> onAsk;

    std::vector<Asked> asked;

    void showMessageAsync (Icon, const juce::String&, const juce::String&, const juce::String&) override;
    bool showOkCancel (Icon, const juce::String&, const juce::String&, const juce::String&,
                       const juce::String&) override;
    int showYesNoCancel (Icon, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                         const juce::String&, juce::Component*) override;
    void showMessageWithText (Icon, const juce::String&, const juce::String&, const juce::String&, CopyText) override;

private:
    int nextAnswer (const Asked& question);

    std::deque<int> answers;
};

/** Whether a widget that its owner makes only when it needs it has been made and is visible. */
template <typename Widget>
bool isMadeAndVisible (const std::unique_ptr<Widget>& widget)
{
    return widget != nullptr && widget->isVisible();
}

/** The text of a label that its owner makes only when it needs it ("" until then). */
inline juce::String textOf (const std::unique_ptr<juce::Label>& label)
{
    return label != nullptr ? label->getText() : juce::String();
}
} // namespace qvxtest
