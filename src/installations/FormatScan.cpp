#include "installations/FormatScan.h"

#include "core/SafePaths.h"
#include "installations/CachedInstallers.h"
#include "platform/BundleInfo.h"
#include "records/PluginFormatTable.h"
#include "records/RecordKeys.h"
#include "settings/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

FormatPreferences FormatPreferences::read (const juce::String& formatKey)
{
    auto* store = PreferenceStore::getInstance();
    FormatPreferences preferences;
    preferences.active = store->getPreference (formatKey + "_active") == "true";

    if (preferences.active)
        preferences.folder = store->getPreference (formatKey + "_path");

    return preferences;
}

bool scanFormatInstallation (const juce::var& record, const juce::String& formatKey, const juce::String& extension,
                             const juce::String& root)
{
    return scanFormatInstallation (record, formatKey, extension, root, FormatPreferences::read (formatKey));
}

OpenFormatFolder::OpenFormatFolder (const juce::String& root, const FormatPreferences& preferences)
{
    // The folder as the attempt joins it, so that the folder's path and a bundle's name make the
    // bundle's path exactly.
    const auto folderPath = root + preferences.folder + "/";

    if (preferences.active && juce::File::isAbsolutePath (folderPath))
        descriptor.reset (::open (folderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int OpenFormatFolder::contains (const char* name) const
{
    if (! descriptor.isValid())
        return -1;

    // As access (F_OK) of the whole path, which juce::File::exists asks.
    return ::faccessat (descriptor.get(), name, F_OK, 0) == 0 ? 1 : 0;
}

bool scanFormatInstallation (const juce::var& record, const juce::String& formatKey, const juce::String& extension,
                             const juce::String& root, const FormatPreferences& preferences,
                             const OpenFormatFolder* folder)
{
    auto* object = record.getDynamicObject();

    if (! preferences.active || object == nullptr)
        return false;

    // The table's own keys, not copies of them: see findRecordKeys.
    const auto* tableKeys = PluginFormatTable::findRecordKeys (formatKey);
    const auto otherKeys =
        tableKeys == nullptr ? PluginFormatTable::getRecordKeys (formatKey) : PluginFormatRecordKeys {};
    const auto& keys = tableKeys != nullptr ? *tableKeys : otherKeys;
    const auto title = record[RecordKeys::title()].toString();

    // Plain text joining: the folder preference is absolute, so the root goes straight before it.
    // Joined in one string: the scan does this for every product and format.
    const auto folderBytes = root.getNumBytesAsUTF8() + preferences.folder.getNumBytesAsUTF8() + 1;
    juce::String path;
    path.preallocateBytes (folderBytes + title.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8() + 1);
    path << root << preferences.folder << "/" << title << "." << extension;

    if (isSafePathComponent (title) && juce::File::isAbsolutePath (path))
    {
        const auto inFolder = folder != nullptr ? folder->contains (path.toRawUTF8() + folderBytes) : -1;

        if (inFolder > 0 || (inFolder < 0 && fileOfAbsolutePath (path).exists()))
        {
            const auto bundle = fileOfAbsolutePath (path);
            object->setProperty (keys.installed, bundle.getFullPathName());
            object->setProperty (keys.installedVersion, getBundleShortVersionString (bundle));
            return true;
        }
    }

    object->removeProperty (keys.installed);
    object->removeProperty (keys.installedVersion);
    return false;
}

void reanalyzeProduct (const juce::var& record)
{
    findCachedInstallers (record);

    for (auto& format : PluginFormatTable::scanOrder)
        scanFormatInstallation (record, format.key, format.extension, {});
}
