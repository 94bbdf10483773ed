#include "installations/DeInstallationManager.h"

#include "core/Listeners.h"
#include "core/WeakCallAsync.h"
#include "installations/InstallFormatPreferences.h"
#include "platform/AppleScriptRunner.h"
#include "platform/InstallerPlatform.h"

DeInstallationManager::DeInstallationManager()
    : juce::Thread ("QVX De-Installation")
{
    // Made here, on the owner's thread, so the worker only ever copies it.
    juce::WeakReference<DeInstallationManager> makeSharedPointer (this);
}

DeInstallationManager::~DeInstallationManager()
{
    // Never killed: the stop request ends the running command, then the run returns by itself.
    stopThread (-1);
}

void DeInstallationManager::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void DeInstallationManager::run()
{
    errorMessage = {};
    postResult (removeBundles());
}

bool DeInstallationManager::removeBundles()
{
    if (filesToRemove.isEmpty())
        return true;

    const auto env = InstallerPlatform::getScriptEnv();
    const auto formats = readInstallFormats (false);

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
        if (file.exists() || file.isSymbolicLink())
        {
            errorMessage = "Failed to deinstall: " + file.getFullPathName() + " could not be removed.";
            return false;
        }
    }

    return true;
}

void DeInstallationManager::postResult (bool succeeded)
{
    callAsyncWhileAlive (this, [succeeded] (DeInstallationManager& manager) { manager.deliverResult (succeeded); });
}

void DeInstallationManager::deliverResult (bool succeeded)
{
    const auto message = errorMessage;

    callListenersLastToFirst (listeners, [&] (Listener& listener) {
        if (succeeded)
            listener.deinstallationFinished (this);
        else
            listener.deinstallationFailed (this, message);
    });
}
