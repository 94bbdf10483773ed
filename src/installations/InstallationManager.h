#pragma once

#include "installations/InstallerTaskThread.h"
#include "platform/ScriptEnv.h"

class InstallationManager;

/** Hears of every installation run's one result, on the message thread. */
class InstallationManagerListener
{
public:
    virtual ~InstallationManagerListener() = default;

    virtual void installationFinished (InstallationManager* manager) = 0;
    virtual void installationFailed (InstallationManager* manager, const juce::String& message) = 0;
};

/** Installs one downloaded product package with administrator rights, on its own thread
    "QVX Installation", and tells its listeners on the message thread whether that worked.

    Two kinds of package: a zip that holds one package installer (".pkg"), which is installed for
    the whole machine, after which the product's bundles below the user's home folder are removed
    (copies that stay there do not fail the run: warningMessage names them); and a disk image
    (".dmg"), which is mounted, whose own .scripts/install.sh runs or whose bundles are copied into
    the active formats' folders (a volume with neither fails), and which is unmounted again, also
    after a failure. The shell work
    runs through runAppleScript; only the install line asks for administrator rights.

    The owner (a library row) sets the fields, then calls startThread(); isThreadRunning() says
    whether an installation runs. The thread, its one result per run and its stop when the manager
    is destroyed are InstallerTaskThread's.
*/
class InstallationManager : public InstallerTaskThread<InstallationManagerListener>
{
public:
    using Listener = InstallationManagerListener;

    /** The name of the temporary folders that installations unpack into starts with this. */
    static constexpr const char* temporaryFolderPrefix = "qvx-install";

    InstallationManager();
    ~InstallationManager() override;

    // Set by the owner before startThread(), not changed while the thread runs.
    juce::String title;     // the product's title: names its bundles and its disk image's volume
    juce::File packageFile; // the downloaded package
    juce::String version;   // the version being installed; only kept for the owner

    /** After a run that succeeded: what it could not finish ("" when nothing), e.g. copies of the
        product in the home folder that could not be removed. Read when the success is delivered. */
    juce::String warningMessage;

    // Kept for the owner as the catalog gives them; installations on this platform do not use them.
    juce::File pluginDeinstaller;
    bool has32bitComponents = false;
    juce::String winInstallerMinVersionForArgSupport;

private:
    bool perform() override;
    void tellListener (Listener& listener, bool succeeded, const juce::String& message) override;

    bool installFromZip();
    bool installFromDiskImage();
    void removeHomeFolderCopies (const ScriptEnv& env);
    static void unmount (const ScriptEnv& env, const juce::String& mountPoint);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallationManager)
};
