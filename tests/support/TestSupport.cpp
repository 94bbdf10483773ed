/*
 * Waits on the JUCE message loop, scratch folders, a reset of the program's data, JSON generators
 * for parser limits and scripted dialogs for the test suites. Every wait goes through pumpUntil,
 * which turns the message loop in short steps on the calling thread, so it belongs on the message
 * thread. ScriptedDialogs is the Dialogs instance while it lives; it records every question and
 * hands out the scripted answers in order.
 */
#include "support/TestSupport.h"

#include "core/FolderTree.h"
#include "library/ImageWorker.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"

namespace qvxtest
{
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    // The deadline is a double, so a timeout of untilTheTestsTimeLimit adds to the counter without
    // overflowing.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! predicate())
    {
        // At the deadline the predicate is asked once more, so a condition met during the last
        // turn still counts.
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return predicate();

        // Each turn runs the loop for at most 10 ms before the predicate is asked again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

bool showInFront (juce::Component& window)
{
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    return pumpUntil ([&window] { return window.isShowing(); });
}

void pumpFor (int milliseconds)
{
    // The predicate is never true, so this always runs the full time and returns false.
    pumpUntil ([] { return false; }, milliseconds);
}

ScratchFolder::ScratchFolder (const juce::String& name)
{
    // When name is taken, a numbered name is used instead, so several scratch folders can exist
    // side by side.
    folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile (name, "", false);
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    // Whatever a test left in it (sockets, FIFOs, paths longer than the system takes), whatever the
    // test did to the program's ending.
    removeTree (folder, [] { return false; });
}

void resetProgramData()
{
    // An image of a row that has gone may still be written to the cache by the worker.
    if (auto* worker = ImageWorker::getInstanceWithoutCreating())
        pumpUntil ([worker] { return worker->getNumJobs() == 0; }, 60000);

    PreferenceStore::deleteInstance();
    juce::File (getMakerFolder()).deleteRecursively();
}

juce::String nestedJsonArrays (int depth, const juce::String& inner)
{
    return juce::String::repeatedString ("[", depth) + inner + juce::String::repeatedString ("]", depth);
}

juce::String jsonArrayOfValues (const juce::String& item, int itemValues, juce::int64 values)
{
    // The outer array is one of the values, hence values - 1. Example: item "[0,0]" with
    // itemValues 3 and values 11 gives items 3 and zeros 1, so 1 + 3 × 3 + 1 = 11 values; values 1
    // gives "[]".
    const auto items = (int) ((values - 1) / itemValues);
    const auto zeros = (int) (values - 1 - (juce::int64) items * itemValues);
    const auto text = juce::String::repeatedString (item + ",", items) + juce::String::repeatedString ("0,", zeros);
    return "[" + text.dropLastCharacters (1) + "]";
}

juce::String nestedJsonObjects (int depth, const juce::String& inner)
{
    return juce::String::repeatedString (R"({"a": )", depth) + inner + juce::String::repeatedString ("}", depth);
}

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::setInstance (this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::setInstance (nullptr);
}

void ScriptedDialogs::answer (std::initializer_list<int> newAnswers)
{
    // Answers accumulate: a second call appends behind any not yet used.
    answers.insert (answers.end(), newAnswers.begin(), newAnswers.end());
}

int ScriptedDialogs::nextAnswer (const Asked& question)
{
    asked.push_back (question);

    // onAsk sees the question already recorded in asked.
    if (onAsk)
        onAsk (question);

    if (answers.empty())
        return 0;

    const auto result = answers.front();
    answers.pop_front();
    return result;
}

void ScriptedDialogs::showMessageAsync (Icon icon, const juce::String& title, const juce::String& message,
                                        const juce::String& buttonText)
{
    // Messages take no answer from the script, so they never shift the answers meant for later
    // questions.
    asked.push_back ({ "message", icon, title, message, juce::StringArray (buttonText) });
}

void ScriptedDialogs::showMessageWithText (Icon icon, const juce::String& title, const juce::String& message,
                                           const juce::String& text, CopyText copyText)
{
    asked.push_back ({ "message", icon, title, message, juce::StringArray ("Copy", "OK"), nullptr, text, copyText });
}

bool ScriptedDialogs::showOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                                    const juce::String& button1, const juce::String& button2)
{
    // Any non-zero answer counts as OK.
    return nextAnswer ({ "okCancel", icon, title, message, juce::StringArray (button1, button2) }) != 0;
}

int ScriptedDialogs::showYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                                      const juce::String& button1, const juce::String& button2,
                                      const juce::String& button3, juce::Component* associated)
{
    return nextAnswer (
        { "yesNoCancel", icon, title, message, juce::StringArray (button1, button2, button3), associated });
}
} // namespace qvxtest
