#pragma once

#include <juce_core/juce_core.h>

/** Installs one downloaded product package with administrator rights, on its own thread
    "QVX Installation", and tells its listeners on the message thread whether that worked.

    Two kinds of package: a zip that holds one package installer (".pkg"), which is installed for
    the whole machine, after which the product's bundles below the user's home folder are removed;
    and a disk image (".dmg"), which is mounted, whose own .scripts/install.sh runs or whose bundles
    are copied into the active formats' folders, and which is unmounted again, also after a failure.
    All shell work is one administrator script (runAppleScript).

    The owner (a library row) sets the fields, then calls startThread(); isThreadRunning() says
    whether an installation runs. Every run posts exactly one result. Destroying a running manager
    asks the thread to stop (which ends the running command) and waits for it; a result posted for
    a manager that is gone is dropped.
*/
class InstallationManager : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void installationFinished (InstallationManager* manager) = 0;
        virtual void installationFailed (InstallationManager* manager, const juce::String& message) = 0;
    };

    InstallationManager();
    ~InstallationManager() override;

    /** Adds a listener unless it is already there. */
    void addListener (Listener* listener);

    void run() override;

    // Set by the owner before startThread(), not changed while the thread runs.
    juce::String title;     // the product's title: names its bundles and its disk image's volume
    juce::File packageFile; // the downloaded package
    juce::String version;   // the version being installed; only kept for the owner

    // Kept for the owner as the catalog gives them; installations on this platform do not use them.
    juce::File pluginDeinstaller;
    bool has32bitComponents = false;
    juce::String winInstallerMinVersionForArgSupport;

    /** The failure text of the last run ("" after a success); read when a failure is delivered. */
    juce::String errorMessage;

private:
    bool installFromZip();
    bool installFromDiskImage();
    void postResult (bool succeeded);
    void deliverResult (bool succeeded);

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InstallationManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallationManager)
};
