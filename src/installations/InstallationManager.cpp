#include "installations/InstallationManager.h"

#include "core/SafePaths.h"
#include "installations/InstallFormatPreferences.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"
#include "platform/AppleScriptRunner.h"
#include "platform/InstallerPlatform.h"

namespace
{
const juce::String decompressionError ("Installer package decompression error.");
} // namespace

InstallationManager::InstallationManager()
    : InstallerTaskThread ("QVX Installation")
{
}

InstallationManager::~InstallationManager()
{
    // First of all: the run reads this manager's fields.
    stopAndJoin();
}

bool InstallationManager::perform()
{
    // A row waits for this result to leave its busy state, so even a package that vanished since
    // the download must report a failure.
    if (! packageFile.existsAsFile())
    {
        errorMessage = "Installer package not found.";
        return false;
    }

    if (! isSafePathComponent (title))
    {
        errorMessage = "The product title cannot be used as a file name; nothing was installed.";
        return false;
    }

    if (version.isNotEmpty() && ! isSafePathComponent (version))
    {
        errorMessage = "The product version cannot be used as a folder name; nothing was installed.";
        return false;
    }

    const auto extension = packageFile.getFileExtension();

    if (extension == ".zip")
        return installFromZip();

    if (extension == ".dmg")
        return installFromDiskImage();

    errorMessage = "Unexpected content found in installer package.";
    return false;
}

bool InstallationManager::installFromZip()
{
    // Removed with everything in it on every way out of this function.
    const TemporaryFolder temporary ("qvx-install");
    int numEntries = 0;

    if (! temporary.exists() || extractZipArchive (packageFile, temporary.getFolder(), numEntries).failed()
        || numEntries == 0)
    {
        errorMessage = decompressionError;
        return false;
    }

    const auto items = temporary.getFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    if (items.size() != 1 || ! items[0].existsAsFile())
    {
        errorMessage = decompressionError;
        return false;
    }

    const auto& package = items[0];

    if (package.getFileExtension() != ".pkg")
    {
        errorMessage = "Unexpected file types found in installer package.";
        return false;
    }

    const auto script =
        buildPackageInstallScript (InstallerPlatform::getScriptEnv(), title, package, readInstallFormats (true));
    juce::String result;

    if (! script.wasBuilt() || ! runAppleScript (script.text, result))
    {
        errorMessage = "Failed to run installer: " + (script.wasBuilt() ? result : script.error);
        return false;
    }

    return true;
}

bool InstallationManager::installFromDiskImage()
{
    const auto env = InstallerPlatform::getScriptEnv();
    const auto script = buildDiskImageInstallScript (env, title, packageFile, readInstallFormats (true));

    if (! script.wasBuilt())
    {
        errorMessage = "Failed to install: " + script.error;
        return false;
    }

    // The image would be mounted under another name, and the script would work in whatever already
    // sits at the volume's place.
    const juce::File volume (getVolumeFolder (env, title));

    if (volume.exists() || volume.isSymbolicLink())
    {
        errorMessage = "Failed to install: " + volume.getFullPathName()
            + " is already in use; eject that disk image and try again.";
        return false;
    }

    juce::String result;

    if (runAppleScript (script.text, result))
        return true;

    errorMessage = "Failed to install: " + result;

    // The script stops at its failing line, so an image that was mounted is still there.
    if (volume.exists())
    {
        juce::String ignored;
        runAppleScript (buildDiskImageUnmountScript (env, title).text, ignored);
    }

    return false;
}

void InstallationManager::tellListener (Listener& listener, bool succeeded, const juce::String& message)
{
    if (succeeded)
        listener.installationFinished (this);
    else
        listener.installationFailed (this, message);
}
