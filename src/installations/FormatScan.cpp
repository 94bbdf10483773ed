#include "installations/FormatScan.h"

#include "core/SafePaths.h"
#include "installations/CachedInstallers.h"
#include "platform/BundleInfo.h"
#include "records/PluginFormatTable.h"
#include "records/RecordKeys.h"
#include "settings/PreferenceStore.h"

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

bool scanFormatInstallation (const juce::var& record, const juce::String& formatKey, const juce::String& extension,
                             const juce::String& root, const FormatPreferences& preferences)
{
    auto* object = record.getDynamicObject();

    if (! preferences.active || object == nullptr)
        return false;

    const auto keys = PluginFormatTable::getRecordKeys (formatKey);
    const auto title = record[RecordKeys::title()].toString();

    // Plain text joining: the folder preference is absolute, so the root goes straight before it.
    // Joined in one string: the scan does this for every product and format.
    juce::String path;
    path.preallocateBytes (root.getNumBytesAsUTF8() + preferences.folder.getNumBytesAsUTF8() + title.getNumBytesAsUTF8()
                           + extension.getNumBytesAsUTF8() + 2);
    path << root << preferences.folder << "/" << title << "." << extension;

    if (isSafePathComponent (title) && juce::File::isAbsolutePath (path))
    {
        const auto bundle = fileOfAbsolutePath (path);

        if (bundle.exists())
        {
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
