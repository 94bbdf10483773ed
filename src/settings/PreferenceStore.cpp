#include "settings/PreferenceStore.h"

#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
#include "core/FileStatus.h"
#include "core/JsonText.h"
#include "settings/DataFolders.h"

JUCE_IMPLEMENT_SINGLETON (PreferenceStore)

namespace
{
/** The modification time of a regular file in milliseconds, or -1 when there is none (missing, a
    folder, unreadable). One stat call: readers on every thread pay this on every read. To the
    millisecond, so an outside edit made in the same second as the program's last save shows. */
juce::int64 modificationTimeOf (const juce::File& file)
{
    const auto status = FileStatus::of (file, true);
    return status.kind == FileStatus::Kind::file ? status.modifiedMs : -1;
}

/** Parses the text of a settings file; anything that is not a JSON object (including empty or
    blank text, which JUCE accepts as nothing at all, and a hand-edited file nested too deeply to
    be parsed safely) does not count as parsed. */
bool parseObject (const juce::String& text, juce::var& result)
{
    juce::var parsed;

    if (parseJsonText (text, parsed).failed() || parsed.getDynamicObject() == nullptr)
        return false;

    result = parsed;
    return true;
}
} // namespace

PreferenceStore::PreferenceStore()
    : file (getPreferencesFile())
{
}

PreferenceStore::~PreferenceStore()
{
    clearSingletonInstance();
}

juce::File PreferenceStore::getPreferencesFile()
{
    return juce::File (getClientDataFolder() + "preferences.conf");
}

bool PreferenceStore::needsReload() const
{
    const auto time = modificationTimeOf (file);
    return loadOwed || time < 0 || time != lastLoadedModificationTime;
}

juce::String PreferenceStore::getPreference (const juce::String& key)
{
    const juce::ScopedLock sl (lock);

    if (needsReload())
        reloadPreferences();

    if (auto* object = data.getDynamicObject())
        if (object->hasProperty (key))
            return object->getProperty (key).toString();

    return {};
}

void PreferenceStore::resetFileToEmptyObject()
{
    // A folder in the place of the file goes only when it is empty and stays otherwise; anything
    // else (a FIFO, a socket, a link) is replaced.
    const auto isFolder = [this] { return FileStatus::of (file, false).kind == FileStatus::Kind::folder; };

    if (isFolder())
        deleteFileEntry (file);

    if (! isFolder())
        writeFileAtomically (file, juce::String ("{}"));
}

void PreferenceStore::reloadPreferences()
{
    const juce::ScopedLock sl (lock);

    // The data folder lies inside the maker folder: creating it creates both.
    file.getParentDirectory().createDirectory();

    const auto before = juce::JSON::toString (data, true);
    const auto text = readTextFileUpTo (file, maxFileBytes);

    // A shortage of descriptors passes (another thread's files close): the next read loads again,
    // or the file's time, already taken as loaded, would keep every later save from the disk.
    loadOwed = text.outcome == FileReadOutcome::noDescriptor;
    fileUnreadable = loadOwed || text.outcome == FileReadOutcome::unreadable;

    if (fileUnreadable)
    {
        // The user's settings may be in there: this run goes on with what it has (the defaults at
        // start), and none of its saves replaces the file.
        if (data.getDynamicObject() == nullptr)
            data = juce::var (new juce::DynamicObject());
    }
    else if (! text.wasRead() || ! parseObject (text.content, data))
    {
        // Missing, or damaged: a FIFO, a device, a file too long or not parsing.
        resetFileToEmptyObject();
        data = juce::var (new juce::DynamicObject());
    }

    lastLoadedModificationTime = juce::jmax ((juce::int64) 0, modificationTimeOf (file));

    // A path that holds no regular file even after the reload (a folder with files in it, a
    // folder that cannot be written) is read again at every look; only what changes is told, or a
    // listener that reads a preference would be called again and again.
    if (juce::JSON::toString (data, true) != before)
        sendChangeMessage();
}

void PreferenceStore::setPreference (const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock sl (lock);

    // Nothing loaded yet, or the last load found no descriptor free: load first, or the save below
    // would replace the user's file with only this one key, or the values of an older load.
    if (data.isVoid() || loadOwed)
        reloadPreferences();

    if (auto* object = data.getDynamicObject())
    {
        // Many callers store what a page shows whenever it is shown: writing an unchanged value
        // would sync the file to disk on the message thread for nothing.
        const auto* stored = object->getProperties().getVarPointer (key);

        if (stored != nullptr && stored->isString() && stored->toString() == value)
            return;

        object->setProperty (key, value);
    }

    savePreferences();
    sendChangeMessage();
}

void PreferenceStore::savePreferences()
{
    const juce::ScopedLock sl (lock);

    if (fileUnreadable)
        return;

    const auto text = data.getDynamicObject() != nullptr ? juce::JSON::toString (data) : juce::String ("{}");

    juce::MemoryOutputStream out;
    out.writeText (text, false, false, "\r\n");

    // When the write fails the previous file stays whole; the cached object keeps the new value
    // until the next reload, and the next read notices nothing changed on disk.
    if (writeFileAtomically (file, out.getData(), out.getDataSize()))
        lastLoadedModificationTime = juce::jmax ((juce::int64) 0, modificationTimeOf (file));
}

juce::var PreferenceStore::getAllPreferences() const
{
    const juce::ScopedLock sl (lock);
    return data.clone();
}

void setDefaultPreferences()
{
    static const char* const defaults[][2] = {
        { "autoLogin", "false" },
        { "onlineMode", "true" },
        { "au_path", "/Library/Audio/Plug-Ins/Components" },
        { "vst_path", "/Library/Audio/Plug-Ins/VST" },
        { "vst3_path", "/Library/Audio/Plug-Ins/VST3" },
        { "aax_path", "/Library/Application Support/Avid/Audio/Plug-Ins" },
        { "au_active", "true" },
        { "vst_active", "true" },
        { "vst3_active", "true" },
        { "aax_active", "true" },
    };

    auto* store = PreferenceStore::getInstance();

    for (auto& row : defaults)
        if (store->getPreference (row[0]).isEmpty())
            store->setPreference (row[0], row[1]);
}

bool isPreferenceOn (const juce::String& key)
{
    return PreferenceStore::getInstance()->getPreference (key) == "true";
}
