/*
 * Checks that every listed path is one of the product's plug-in bundles, removes them all with one
 * administrator script, then makes sure on disk that each is gone. The result goes to the
 * listeners.
 */
#include "installations/DeInstallationManager.h"

#include "installations/InstallFormatPreferences.h"
#include "platform/AppleScriptRunner.h"
#include "platform/InstallerPlatform.h"

DeInstallationManager::DeInstallationManager()
    : InstallerTaskThread ("QVX De-Installation")
{
}

DeInstallationManager::~DeInstallationManager()
{
    // First of all: the run reads this manager's fields.
    waitForRunningScript (title);
}

bool DeInstallationManager::perform()
{
    if (filesToRemove.isEmpty())
        return true;

    const auto env = InstallerPlatform::getScriptEnv();
    // The formats and the home folder are read once per run and used for every path's check.
    const auto formats = readInstallFormats (false);

    // Every path is checked before the script runs, so a single path outside the rules means
    // nothing at all is removed.
    for (auto& file : filesToRemove)
    {
        if (! isRemovablePluginBundle (file, title, formats, env.homeFolder))
        {
            errorMessage = "Failed to deinstall: " + file.getFullPathName()
                + " is not a plug-in of this product in a plug-in folder; nothing was removed.";
            return false;
        }
    }

    const auto script = buildBundleRemovalScript (filesToRemove);
    juce::String result;

    if (! script.wasBuilt() || ! runAppleScript (script.text, result))
    {
        errorMessage = "Failed to deinstall: " + (script.wasBuilt() ? result : script.error);
        return false;
    }

    // "rm -rf" reports only its last command's status, so look at what is really gone.
    for (auto& file : filesToRemove)
    {
        // isSymbolicLink is checked as well, because exists() follows a link and answers false for
        // a broken link that is still there.
        if (file.exists() || file.isSymbolicLink())
        {
            errorMessage = "Failed to deinstall: " + file.getFullPathName() + " could not be removed.";
            return false;
        }
    }

    return true;
}

void DeInstallationManager::tellListener (Listener& listener, bool succeeded, const juce::String& message)
{
    if (succeeded)
        listener.deinstallationFinished (this);
    else
        listener.deinstallationFailed (this, message);
}
