#include "installations/ClientUpdate.h"

#include "core/Dialogs.h"
#include "core/VersionTexts.h"
#include "installations/InstallerScripts.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"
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

void showUpdateWarning (const juce::String& text)
{
    Dialogs::get().showMessageAsync (Dialogs::Icon::warning, ProgramInfo::updateDialogTitle, text);
}

/** What an entry claims to unpack to. juce::ZipFile reads the 32-bit field as a signed number, so
    sizes from 2 GB up would come out negative. */
juce::int64 getClaimedSize (const juce::ZipFile::ZipEntry& entry)
{
    return (juce::int64) (juce::uint32) entry.uncompressedSize;
}

juce::int64 getClaimedTotal (const juce::ZipFile& zip)
{
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        total += getClaimedSize (*zip.getEntry (i));

    return total;
}

/** The package's index in zip when the archive's directory is one of an update package, else -1. */
int findPackageEntry (const juce::File& archive, const juce::ZipFile& zip)
{
    if (archive.getFileExtension() != ".zip" || ! archive.existsAsFile())
        return -1;

    const auto index = zip.getIndexOfFileName (ProgramInfo::updatePackageName);
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || entry->isSymbolicLink || getClaimedTotal (zip) > maxClientUpdateBytes)
        return -1;

    return index;
}
} // namespace

juce::String findNewestCachedClientUpdate()
{
    juce::String newest ("0.0.0");
    const auto cache = getClientUpdateCacheFolder();

    if (! cache.isDirectory())
        return newest;

    for (auto& versionFolder : cache.findChildFiles (juce::File::findDirectories, false, "*"))
    {
        const auto archives =
            versionFolder.findChildFiles (juce::File::findFiles, false, juce::String (ProgramInfo::name) + "*");

        if (archives.size() == 1 && archives[0].existsAsFile())
            newest = compareVersions (versionFolder.getFileName(), newest);
    }

    return newest;
}

juce::File getCachedClientUpdateFile()
{
    const auto cache = getClientUpdateCacheFolder();

    if (! cache.isDirectory())
        return {};

    return juce::File (getClientUpdateArchive (findNewestCachedClientUpdate()));
}

bool holdsClientUpdatePackage (const juce::File& archive)
{
    const juce::ZipFile zip (archive);
    return findPackageEntry (archive, zip) >= 0;
}

bool isClientUpdatePackage (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    const auto index = findPackageEntry (archive, zip);

    if (index < 0)
        return false;

    std::unique_ptr<juce::InputStream> package (zip.createStreamForEntry (index));

    if (package == nullptr)
        return false;

    // One byte more than claimed is enough to tell a package that holds more (a bomb that lies).
    const auto claimed = getClaimedSize (*zip.getEntry (index));
    juce::HeapBlock<char> buffer (65536);
    juce::int64 total = 0;

    while (total <= claimed)
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;

        const auto numRead = package->read (buffer.get(), (int) juce::jmin ((juce::int64) 65536, claimed + 1 - total));

        if (numRead <= 0)
            break;

        total += numRead;
    }

    return total == claimed;
}

void discardClientUpdate (const juce::File& archive)
{
    const auto folder = archive.getParentDirectory();

    if (! archive.deleteFile())
        return;

    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}

bool installClientUpdate (const juce::File& archive)
{
    if (archive.getFileExtension() != ".zip" || ! archive.existsAsFile())
        return false;

    // Unpacked on the message thread: an archive that claims more than an update may hold is not
    // unpacked at all.
    if (const auto claimed = getClaimedTotal (juce::ZipFile (archive)); claimed > maxClientUpdateBytes)
    {
        showUpdateWarning ("The update archive unpacks to " + juce::File::descriptionOfSizeInBytes (claimed)
                           + ", more than the " + juce::String (maxClientUpdateBytes >> 20) + " MB"
                           + " an update may take.");
        return false;
    }

    // Removed with everything in it on every way out of this function.
    const TemporaryFolder temporary (clientUpdateFolderPrefix);

    if (! temporary.exists())
    {
        showUpdateWarning ("No temporary folder could be made for the update.");
        return false;
    }

    int numEntries = 0;
    const auto extraction = extractZipArchive (archive, temporary.getFolder(), numEntries);

    if (extraction.failed() || numEntries == 0)
    {
        showUpdateWarning (extraction.failed() ? extraction.getErrorMessage()
                                               : "The update archive is empty or damaged.");
        return false;
    }

    const auto packages =
        temporary.getFolder().findChildFiles (juce::File::findFiles, false, ProgramInfo::updatePackageName);

    if (packages.size() != 1 || ! packages[0].existsAsFile())
        return false;

    const auto script = buildPackageInstallScript (InstallerPlatform::getScriptEnv(), packages[0]);
    juce::String result;

    if (! script.wasBuilt() || ! runAppleScript (script.text, result))
    {
        showUpdateWarning ("Failed to run installer: " + (script.wasBuilt() ? result : script.error));
        return false;
    }

    return true;
}
