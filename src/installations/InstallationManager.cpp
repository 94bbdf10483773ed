#include "installations/InstallationManager.h"

#include "core/FileStatus.h"
#include "core/ProgramEnding.h"
#include "core/SafePaths.h"
#include "installations/InstallFormatPreferences.h"
#include "installations/InstallerScripts.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"
#include "installations/ZipReader.h"
#include "platform/AppleScriptRunner.h"
#include "platform/InstallerPlatform.h"

#include <algorithm>

namespace
{
const juce::String decompressionError ("Installer package decompression error.");

/** The bundles of the active formats that the install line would look for on the volume, or an
    empty list when the volume holds one of them or its own install script. */
juce::StringArray findMissingBundles (const juce::File& volume, const juce::String& title,
                                      const std::vector<InstallFormat>& formats)
{
    if (volume.getChildFile (".scripts/install.sh").existsAsFile())
        return {};

    juce::StringArray missing;

    for (auto& f : formats)
    {
        const auto bundle = bundleName (title, f.format);

        if (getLiteralChildFile (volume, bundle).exists())
            return {};

        missing.add (bundle);
    }

    return missing;
}
} // namespace

InstallationManager::InstallationManager()
    : InstallerTaskThread ("QVX Installation")
{
}

InstallationManager::~InstallationManager()
{
    // First of all: the run reads this manager's fields.
    waitForRunningScript (title);
}

bool InstallationManager::perform()
{
    warningMessage = {};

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
    // An installer holds one package at its top, and nothing else: that its directory tells, so an
    // archive of anything more is refused before a byte of it is written.
    ZipReader zip (packageFile);
    const auto& entries = zip.getEntries();

    if (zip.getStatus().failed() || entries.size() != 1 || entries[0].name.containsAnyOf ("/\\"))
    {
        errorMessage = decompressionError;
        return false;
    }

    if (! entries[0].name.endsWith (".pkg"))
    {
        errorMessage = "Unexpected file types found in installer package.";
        return false;
    }

    // Removed with everything in it on every way out of this function.
    const TemporaryFolder temporary (temporaryFolderPrefix);

    if (! temporary.exists() || extractZipEntry (zip, 0, temporary.getFolder()).failed())
    {
        errorMessage = decompressionError;
        return false;
    }

    const auto package = getLiteralChildFile (temporary.getFolder(), entries[0].name);

    // A script that has started is waited for; one that has not starts no more once the program ends.
    if (ProgramEnding::hasBegun())
    {
        errorMessage = "The installation was stopped: the program is ending.";
        return false;
    }

    const auto env = InstallerPlatform::getScriptEnv();
    const auto script = buildPackageInstallScript (env, package);
    juce::String result;

    if (! script.wasBuilt() || ! runAppleScript (script.text, result))
    {
        errorMessage = "Failed to run installer: " + (script.wasBuilt() ? result : script.error);
        return false;
    }

    // The product is installed from here on, whatever becomes of the copies in the home folder:
    // the run succeeds, so the row scans it again, and says what was left.
    removeHomeFolderCopies (env);
    return true;
}

void InstallationManager::removeHomeFolderCopies (const ScriptEnv& env)
{
    const auto formats = readInstallFormats (true);
    auto copies = getHomeFolderCopies (env, title, formats);

    // Where the home folder is "/" (a service account's) or its twin of a folder leads to the
    // folder itself, the "copy" is the bundle the package has just installed for the machine.
    copies.removeIf ([&] (const juce::File& copy) {
        return std::any_of (formats.begin(), formats.end(), [&] (const InstallFormat& f) {
            return juce::File::isAbsolutePath (f.folder)
                && FileStatus::isSameFile (copy,
                                           getLiteralChildFile (juce::File (f.folder), bundleName (title, f.format)));
        });
    });

    if (copies.isEmpty())
        return;

    const auto script = buildBundleRemovalScript (copies, false);
    juce::String result;
    const auto ran = script.wasBuilt() && runAppleScript (script.text, result);

    // Each "rm -rf" of the line reports only to the next one, so look at what is really gone.
    juce::StringArray left;

    for (auto& copy : copies)
        if (copy.exists() || copy.isSymbolicLink())
            left.add (copy.getFullPathName());

    if (left.isEmpty())
        return;

    warningMessage = "The product was installed, but these copies in your home folder could not be removed: "
        + left.joinIntoString (", ")
        + (ran ? juce::String (".") : " (" + (script.wasBuilt() ? result : script.error) + ").");
    juce::Logger::writeToLog (getThreadName() + ": " + warningMessage);
}

bool InstallationManager::installFromDiskImage()
{
    const auto env = InstallerPlatform::getScriptEnv();
    const auto formats = readInstallFormats (true);
    const auto mountScript = buildDiskImageMountScript (env, packageFile);
    const auto installScript = buildDiskImageInstallScript (env, title, formats);

    if (! mountScript.wasBuilt() || ! installScript.wasBuilt())
    {
        errorMessage = "Failed to install: " + (mountScript.wasBuilt() ? installScript.error : mountScript.error);
        return false;
    }

    // The image would be mounted under another name, and the script would work in whatever already
    // sits at the volume's place.
    const auto volume = getVolumeFolder (env, title);

    if (juce::File (volume).exists() || juce::File (volume).isSymbolicLink())
    {
        errorMessage = "Failed to install: " + volume + " is already in use; eject that disk image and try again.";
        return false;
    }

    juce::String result;

    if (! runAppleScript (mountScript.text, result))
    {
        errorMessage = "Failed to install: " + result;
        return false;
    }

    // What was really mounted is what the tool says; an image whose volume is not named after the
    // product would send the install line into a folder that is not there.
    auto mountPoint = parseMountPoint (env, result);

    if (mountPoint.isEmpty())
        mountPoint = volume;

    if (mountPoint != volume)
    {
        errorMessage = "Failed to install: the disk image's volume is \""
            + mountPoint.fromLastOccurrenceOf ("/", false, false) + "\", not \"" + title + "\".";
        unmount (env, mountPoint);
        return false;
    }

    // The install line skips each bundle the volume does not hold, so an image with none of them
    // would copy nothing and still succeed.
    const auto missing = findMissingBundles (juce::File (mountPoint), title, formats);

    if (! missing.isEmpty())
    {
        errorMessage = "Failed to install: the disk image holds none of the active formats' plug-ins ("
            + missing.joinIntoString (", ") + ").";
        unmount (env, mountPoint);
        return false;
    }

    if (runAppleScript (installScript.text, result))
        return true;

    errorMessage = "Failed to install: " + result;

    // The script stops at its failing line, so the image is still mounted.
    unmount (env, mountPoint);
    return false;
}

void InstallationManager::unmount (const ScriptEnv& env, const juce::String& mountPoint)
{
    if (! juce::File (mountPoint).exists())
        return;

    juce::String ignored;
    runAppleScript (buildDiskImageUnmountScript (env, mountPoint).text, ignored);
}

void InstallationManager::tellListener (Listener& listener, bool succeeded, const juce::String& message)
{
    if (succeeded)
        listener.installationFinished (this);
    else
        listener.installationFailed (this, message);
}
