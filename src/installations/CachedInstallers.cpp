#include "installations/CachedInstallers.h"

#include "core/FileDescriptor.h"
#include "core/SafePaths.h"
#include "records/RecordKeys.h"
#include "settings/DataFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

juce::String getCachedInstallerKey (const juce::String& version)
{
    return "cachedInstaller_" + version.replace (".", "_");
}

void findCachedInstallers (const juce::var& record)
{
    findCachedInstallers (record, getInstallerCacheFolder());
}

void findCachedInstallers (const juce::var& record, const juce::String& installerCacheFolder)
{
    auto* object = record.getDynamicObject();

    if (object == nullptr)
        return;

    // Made once, as the record keys are (records/RecordKeys.h).
    static const juce::Identifier historyKey ("versionHistory");
    const auto title = record[RecordKeys::title()].toString();

    if (! isSafePathComponent (title))
        return;

    const auto productFolder = fileOfAbsolutePath (installerCacheFolder + title);
    const auto& productPath = productFolder.getFullPathName();

    // The product's folder is opened once and each version is looked up in it by name: by its
    // whole path, the system would walk every folder above it again for each of the product's
    // versions. A folder that is there but cannot be opened is looked into by whole paths.
    const FileDescriptor folder (::open (productPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (! folder.isValid() && (errno == ENOENT || errno == ENOTDIR || ! productFolder.exists()))
        return;

    struct stat info;
    const auto lookUp = [&] (const juce::String& name) {
        return (folder.isValid() ? ::fstatat (folder.get(), name.toRawUTF8(), &info, 0)
                                 : ::stat ((productPath + "/" + name).toRawUTF8(), &info))
            == 0;
    };

    const auto& history = record[historyKey];

    for (int i = 0; i < history.size(); ++i)
    {
        const auto version = history[i].toString();

        if (! isSafePathComponent (version) || ! lookUp (version) || ! S_ISDIR (info.st_mode))
            continue;

        const auto installer = version + "/" + title + ".zip";

        if (lookUp (installer) && ! S_ISDIR (info.st_mode))
            object->setProperty (getCachedInstallerKey (version),
                                 fileOfAbsolutePath (productPath + "/" + installer).getFullPathName());
    }
}
