#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

/** The program's settings: text values under text keys, kept as one JSON object in
    "preferences.conf" in the data folder.

    Any thread may read; the message thread writes. One lock covers every operation, including the
    reload and the file access, so a reader never sees the object or the file half changed. Every
    read first checks the file's modification time and reloads it when somebody else changed it.

    Every store and every reload sends a change message (heard on the message thread), so what shows
    a setting can follow it without reading it over and over.
*/
class PreferenceStore : public juce::ChangeBroadcaster
{
public:
    PreferenceStore();
    ~PreferenceStore();

    /** The value of key as text ("" when absent). JSON numbers and booleans read as their text. */
    juce::String getPreference (const juce::String& key);

    /** Stores the value and rewrites the whole file, then tells the change listeners. A key that
        holds this very text already is left alone: no write, no message (a JSON number or boolean
        of the same text is stored as text). The file is not loaded first, so an outside edit since
        the last read is overwritten; but when that read found no descriptor free, the file is
        loaded first, as that read would have. */
    void setPreference (const juce::String& key, const juce::String& value);

    /** Writes the whole object to the file (through a temporary file and a rename); nothing while
        the file is there but could not be read at the last load. */
    void savePreferences();

    /** Creates the folders and the file when missing and loads the file. A file that is damaged
        (not a regular file, longer than maxFileBytes, not UTF-8, not a JSON object) is replaced by
        an empty object. One that is there but cannot be read (no permission, an I/O error) stays as
        it is, the values in hand stay (an empty object at the first load), and no save replaces the
        file until a later load reads it. A load that found no descriptor free leaves the file and
        the values in hand in the same way, and is tried again at the next read or store. */
    void reloadPreferences();

    /** A deep copy of every key and value, in their order, as last loaded (no reload). */
    juce::var getAllPreferences() const;

    /** The file the store keeps its object in (the store takes the path once, when it is made). */
    static juce::File getPreferencesFile();

    /** The longest file read: the program writes a few kilobytes (a cart of thousands of products
        some hundred). A longer file counts as damaged, as one that does not parse. */
    static constexpr size_t maxFileBytes = (size_t) 4 << 20;

    JUCE_DECLARE_SINGLETON (PreferenceStore, false)

private:
    bool needsReload() const;
    void resetFileToEmptyObject();

    const juce::File file;
    mutable juce::CriticalSection lock;
    juce::int64 lastLoadedModificationTime = 0;
    bool fileUnreadable = false;
    bool loadOwed = false; // the last load found no descriptor free
    juce::var data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceStore)
};

/** Writes the default of every basic setting whose value is still empty (once per run, at start). */
void setDefaultPreferences();

/** A switch preference is on only when its text is exactly "true". */
bool isPreferenceOn (const juce::String& key);
