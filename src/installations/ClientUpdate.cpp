/*
 * Finds, checks, unpacks and installs the program's own cached update archive, which is kept in
 * one folder per version under the client update folder. The highest of those folders gives the
 * archive path. holdsClientUpdatePackage judges an archive by its zip directory alone, and
 * isClientUpdatePackage also decompresses every entry. unpackClientUpdate takes only the package
 * out, into a TemporaryFolder owned by its result. installClientUpdatePackage runs the built
 * install script through AppleScript, and failures reach the user through showClientUpdateWarning.
 */
#include "installations/ClientUpdate.h"

#include "core/Dialogs.h"
#include "core/VersionTexts.h"
#include "installations/InstallerScripts.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"
#include "installations/ZipReader.h"
#include "platform/AppleScriptRunner.h"
#include "platform/InstallerPlatform.h"
#include "settings/DataFolders.h"
#include "settings/ProgramInfo.h"

namespace
{
juce::File getClientUpdateCacheFolder()
{
    return juce::File (getClientUpdateFolder());
}

// Adds up the sizes the directory records for its entries, not what they really unpack to; for
// example, 40 MB and 300 MB claim 340 MB, which is above maxClientUpdateBytes (256 MB).
juce::int64 getClaimedTotal (const ZipReader& zip)
{
    juce::int64 total = 0;

    for (auto& entry : zip.getEntries())
        total += entry.size;

    return total;
}

/** True when the archive's directory is one of an update package: a ".zip" whose directory reads
    and holds the package at its top (no link), its entries claiming no more than an update may. */
bool isUpdateDirectory (const juce::File& archive, const ZipReader& zip)
{
    if (archive.getFileExtension() != ".zip" || ! archive.existsAsFile() || zip.getStatus().failed())
        return false;

    // indexOf looks only at the archive's top; a negative index means the package is not there.
    const auto index = zip.indexOf (ProgramInfo::updatePackageName);

    return index >= 0 && ! zip.getEntries()[(size_t) index].isSymbolicLink()
        && getClaimedTotal (zip) <= maxClientUpdateBytes;
}
} // namespace

void showClientUpdateWarning (const juce::String& text)
{
    Dialogs::get().showMessageAsync (Dialogs::Icon::warning, ProgramInfo::updateDialogTitle, text);
}

juce::String findNewestCachedClientUpdate()
{
    // Starts at "0.0.0", so that value comes back when no folder holds exactly one matching file.
    juce::String newest ("0.0.0");
    const auto cache = getClientUpdateCacheFolder();

    if (! cache.isDirectory())
        return newest;

    for (auto& versionFolder : cache.findChildFiles (juce::File::findDirectories, false, "*"))
    {
        const auto archives =
            versionFolder.findChildFiles (juce::File::findFiles, false, juce::String (ProgramInfo::name) + "*");

        // Only a folder with exactly one match counts, and existsAsFile rules out a match that is
        // itself a folder; compareVersions keeps its first argument on a tie, so of "1.2" and
        // "1.2.0" the later one found is kept.
        if (archives.size() == 1 && archives[0].existsAsFile())
            newest = compareVersions (versionFolder.getFileName(), newest);
    }

    return newest;
}

juce::File getCachedClientUpdateFile()
{
    const auto cache = getClientUpdateCacheFolder();

    // Checked here too, so that a missing cache gives the empty file and not the archive path
    // built for "0.0.0".
    if (! cache.isDirectory())
        return {};

    return juce::File (getClientUpdateArchive (findNewestCachedClientUpdate()));
}

bool holdsClientUpdatePackage (const juce::File& archive)
{
    const ZipReader zip (archive);
    return isUpdateDirectory (archive, zip);
}

bool isClientUpdatePackage (const juce::File& archive)
{
    ZipReader zip (archive);

    if (! isUpdateDirectory (archive, zip))
        return false;

    // Every entry, not only the package: an installation unpacks them all, and one damaged entry
    // would fail it after the offer.
    const auto readOn = [] (const char*, size_t) {
        // This check runs as the entries are read, so a thread asked to exit ends the read with a
        // failure and the function answers false.
        return juce::Thread::currentThreadShouldExit() ? juce::Result::fail ("stopped") : juce::Result::ok();
    };

    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (zip.readEntry (i, readOn).failed())
            return false;

    return true;
}

void discardClientUpdate (const juce::File& archive)
{
    // The parent is taken before the file goes; the version folder is deleted only when nothing at
    // all is left in it.
    const auto folder = archive.getParentDirectory();

    if (! archive.deleteFile())
        return;

    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}

UnpackedClientUpdate unpackClientUpdate (const juce::File& archive, const StopCheck& shouldStop)
{
    UnpackedClientUpdate unpacked;

    if (archive.getFileExtension() != ".zip" || ! archive.existsAsFile())
        return unpacked;

    ZipReader zip (archive);

    // An archive that claims more than an update may hold is not unpacked at all.
    if (const auto claimed = getClaimedTotal (zip); claimed > maxClientUpdateBytes)
    {
        // Shifting right by 20 turns bytes into MB: 256 << 20 shifted back gives 256.
        unpacked.warning = "The update archive unpacks to " + juce::File::descriptionOfSizeInBytes (claimed)
            + ", more than the " + juce::String (maxClientUpdateBytes >> 20) + " MB" + " an update may take.";
        return unpacked;
    }

    // An unreadable directory gets ZipReader's own message; a readable one without entries gets
    // the general message.
    if (zip.getStatus().failed() || zip.getNumEntries() == 0)
    {
        unpacked.warning =
            zip.getStatus().failed() ? zip.getStatus().getErrorMessage() : "The update archive is empty or damaged.";
        return unpacked;
    }

    const auto index = zip.indexOf (ProgramInfo::updatePackageName);

    // The empty warning marks a failure that nobody is told about.
    if (index < 0)
        return unpacked;

    // The folder is made only once the package is known to be there; it belongs to the result and
    // goes when the result goes.
    unpacked.folder = std::make_unique<TemporaryFolder> (clientUpdateFolderPrefix);

    if (! unpacked.folder->exists())
    {
        unpacked.warning = "No temporary folder could be made for the update.";
        return unpacked;
    }

    const auto extraction = extractZipEntry (zip, index, unpacked.folder->getFolder(), shouldStop);

    if (extraction.failed())
        unpacked.warning = extraction.getErrorMessage();
    else
        unpacked.package = unpacked.folder->getFolder().getChildFile (ProgramInfo::updatePackageName);

    return unpacked;
}

bool installClientUpdatePackage (const juce::File& package)
{
    const auto script = buildPackageInstallScript (InstallerPlatform::getScriptEnv(), package);
    juce::String result;

    // A script that could not be built and a run that failed both end in one warning, with the
    // build error or the runner's result text.
    if (! script.wasBuilt() || ! runAppleScript (script.text, result))
    {
        showClientUpdateWarning ("Failed to run installer: " + (script.wasBuilt() ? result : script.error));
        return false;
    }

    return true;
}
