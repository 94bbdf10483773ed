#pragma once

#include <juce_core/juce_core.h>

/** Removes a product's plug-in bundles with administrator rights, all in one script line (one
    password prompt), on its own thread "QVX De-Installation", and tells its listeners on the
    message thread whether that worked.

    Only bundles named title + a format's extension directly inside a format's configured folder
    or that folder's twin below the home folder are removed; a list with any other path removes
    nothing and fails. The run fails too when any listed path is still there afterwards. An empty
    list succeeds at once, without asking for a password.

    The owner (a library row) sets title and filesToRemove, then calls startThread();
    isThreadRunning() says whether a removal runs. Every run posts exactly one result. Destroying a
    running manager asks the thread to stop (which ends the running command) and waits for it; a
    result posted for a manager that is gone is dropped.
*/
class DeInstallationManager : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void deinstallationFinished (DeInstallationManager* manager) = 0;
        virtual void deinstallationFailed (DeInstallationManager* manager, const juce::String& message) = 0;
    };

    DeInstallationManager();
    ~DeInstallationManager() override;

    /** Adds a listener unless it is already there. */
    void addListener (Listener* listener);

    void run() override;

    // Set by the owner before startThread(), not changed while the thread runs.
    juce::String title;                    // the product's title: every bundle must be named after it
    juce::Array<juce::File> filesToRemove; // the bundles, in the owner's order

    /** The failure text of the last run; read when a failure is delivered. */
    juce::String errorMessage;

private:
    bool removeBundles();
    void postResult (bool succeeded);
    void deliverResult (bool succeeded);

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeInstallationManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeInstallationManager)
};
