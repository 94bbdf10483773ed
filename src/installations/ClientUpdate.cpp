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

bool isClientUpdatePackage (const juce::File& archive)
{
    if (archive.getFileExtension() != ".zip" || ! archive.existsAsFile())
        return false;

    juce::ZipFile zip (archive);
    const auto index = zip.getIndexOfFileName (ProgramInfo::updatePackageName);
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || entry->isSymbolicLink)
        return false;

    // The central directory can be whole while the package's bytes are not: read them through.
    std::unique_ptr<juce::InputStream> package (zip.createStreamForEntry (index));

    if (package == nullptr)
        return false;

    juce::HeapBlock<char> buffer (65536);
    juce::int64 total = 0;

    for (int numRead; (numRead = package->read (buffer.get(), 65536)) > 0;)
        total += numRead;

    return total == entry->uncompressedSize;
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
