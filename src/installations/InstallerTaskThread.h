#pragma once

#include "core/Listeners.h"
#include "core/WeakCallAsync.h"

#include <juce_events/juce_events.h>

/** The thread that the installer and the uninstaller share: one piece of administrator work per
    run, and exactly one result per run (finished, or failed with errorMessage), told on the message
    thread to the listeners from the last added to the first. A result posted for a task that is
    gone by then is dropped.

    A derived task does its own work in perform() on the thread and tells a listener of its own kind
    in tellListener() on the message thread. Its destructor must call waitForRunningScript() before
    anything else: the run reads the derived task's fields, and those are gone before this class's
    destructor could join the thread.
*/
template <typename ListenerType>
class InstallerTaskThread : public juce::Thread
{
public:
    ~InstallerTaskThread() override
    {
        // Reached with the thread still running only when a derived task did not stop it, and then
        // the run has been using destroyed fields.
        jassert (! isThreadRunning());
    }

    /** Adds a listener unless it is already there. */
    void addListener (ListenerType* listener) { listeners.addIfNotAlreadyThere (listener); }

    /** Does the work and posts its one result, whatever happened in between. */
    void run() final
    {
        errorMessage = {};
        const auto succeeded = perform();

        callAsyncWhileAlive (self, [succeeded] (InstallerTaskThread& task) { task.deliverResult (succeeded); });
    }

    /** The failure text of the last run ("" after a success); read when a failure is delivered. */
    juce::String errorMessage;

protected:
    explicit InstallerTaskThread (const juce::String& nameOfThread)
        : juce::Thread (nameOfThread)
    {
        // Made here, on the owner's thread, so the worker only ever copies it.
        self = this;
    }

    /** Waits for a running script to end by itself, and says so in the log. A script is never cut
        off part way (that could leave half-copied bundles behind): the thread is not even asked to
        stop, since the script runner would end the command's process group. The scripts are
        short; the wait is only long when an administrator password prompt is still open. */
    void waitForRunningScript (const juce::String& title)
    {
        if (! isThreadRunning())
            return;

        juce::Logger::writeToLog (getThreadName() + ": waiting for the running script of \"" + title
                                  + "\" to finish; it is never cut off part way.");
        waitForThreadToExit (-1);
        juce::Logger::writeToLog (getThreadName() + ": the script of \"" + title + "\" has finished.");
    }

    /** The work of one run, on the thread. Answers whether it worked; sets errorMessage when not. */
    virtual bool perform() = 0;

    /** Tells one listener the result of a run, on the message thread. */
    virtual void tellListener (ListenerType& listener, bool succeeded, const juce::String& message) = 0;

private:
    void deliverResult (bool succeeded)
    {
        const auto message = errorMessage;

        callListenersLastToFirst (listeners,
                                  [&] (ListenerType& listener) { tellListener (listener, succeeded, message); });
    }

    juce::Array<ListenerType*> listeners;
    juce::WeakReference<InstallerTaskThread> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InstallerTaskThread)
    JUCE_DECLARE_NON_COPYABLE (InstallerTaskThread)
};
