#pragma once

#include "installations/InstallerTaskThread.h"

class DeInstallationManager;

/** Hears of every removal run's one result, on the message thread. */
class DeInstallationManagerListener
{
public:
    virtual ~DeInstallationManagerListener() = default;

    virtual void deinstallationFinished (DeInstallationManager* manager) = 0;
    virtual void deinstallationFailed (DeInstallationManager* manager, const juce::String& message) = 0;
};

/** Removes a product's plug-in bundles with administrator rights, all in one script line (one
    password prompt), on its own thread "QVX De-Installation", and tells its listeners on the
    message thread whether that worked.

    Only bundles named title + a format's extension directly inside a format's configured folder
    or that folder's twin below the home folder are removed; a list with any other path removes
    nothing and fails. The run fails too when any listed path is still there afterwards. An empty
    list succeeds at once, without asking for a password.

    The owner (a library row) sets title and filesToRemove, then calls startThread();
    isThreadRunning() says whether a removal runs. The thread, its one result per run and its stop
    when the manager is destroyed are InstallerTaskThread's.
*/
class DeInstallationManager : public InstallerTaskThread<DeInstallationManagerListener>
{
public:
    using Listener = DeInstallationManagerListener;

    DeInstallationManager();
    ~DeInstallationManager() override;

    // Set by the owner before startThread(), not changed while the thread runs.
    juce::String title;                    // the product's title: every bundle must be named after it
    juce::Array<juce::File> filesToRemove; // the bundles, in the owner's order

private:
    bool perform() override;
    void tellListener (Listener& listener, bool succeeded, const juce::String& message) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeInstallationManager)
};
