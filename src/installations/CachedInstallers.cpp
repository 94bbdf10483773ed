#include "installations/CachedInstallers.h"

#include "core/SafePaths.h"
#include "records/RecordKeys.h"
#include "settings/DataFolders.h"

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

    if (! productFolder.exists())
        return;

    const auto& history = record[historyKey];

    for (int i = 0; i < history.size(); ++i)
    {
        const auto version = history[i].toString();

        if (! isSafePathComponent (version))
            continue;

        // Ten or so versions for every product of a scan: the paths skip JUCE's parse, and the
        // installer is looked at once.
        const auto versionFolder = fileOfAbsolutePath (productFolder.getFullPathName() + "/" + version);

        if (! versionFolder.isDirectory())
            continue;

        const auto installer = fileOfAbsolutePath (versionFolder.getFullPathName() + "/" + title + ".zip");

        if (existsAsFile (installer))
            object->setProperty (getCachedInstallerKey (version), installer.getFullPathName());
    }
}
