#pragma once

#include "core/Listeners.h"
#include "core/WeakCallAsync.h"

#include <juce_events/juce_events.h>

/** The thread that the installer and the uninstaller share: one piece of administrator work per
    run, and exactly one result per run (finished, or failed with errorMessage), told on the message
    thread to the listeners from the last added to the first. A result posted for a task that is
    gone by then is dropped.

    A derived task does its own work in perform() on the thread and tells a listener of its own kind
    in tellListener() on the message thread. Its destructor must call stopAndJoin() before anything
    else: the run reads the derived task's fields, and those are gone before this class's destructor
    could join the thread.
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

    /** Never kills: the stop request ends the running command's process group, then the run returns
        by itself and the thread is joined, however long that takes. */
    void stopAndJoin() { stopThread (-1); }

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
