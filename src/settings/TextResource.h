#pragma once

#include <juce_core/juce_core.h>

/** The user-interface texts by key and language. The table is built into the program (English
    only); the current language starts as "en" and is changed from the user page. Message thread
    only; the instance is created lazily under its creation lock and deleted at shutdown.

    Only texts that follow the language choice are keys here: those of the login, about and user
    pages and the user button's "Login", which a language change sets again. Every other text is a
    literal where it is used, since nothing would set it again.
*/
class TextResource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The current language was set from the language box (also when it did not change). */
        virtual void languageChanged() = 0;

        /** A language was chosen in the language box while the user page was showing. */
        virtual void languageSelected() = 0;
    };

    TextResource();
    ~TextResource();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The text of key in language. A key that the language lacks gives the English text; a key
        that English lacks too gives "[!] " + key (the key alone with noPrefix); a language without
        a table, or an entry that is no text, gives "ERROR_" + key (the key alone with noPrefix). */
    juce::String getText (const juce::String& key, const juce::String& language, bool noPrefix) const;

    /** Shorthand for getText (key, current language, false), which is what every caller asks. */
    juce::String getText (const juce::String& key) const { return getText (key, currentLanguage, false); }

    /** The code whose display name in the current language is name, "" when none is. */
    juce::String getLanguageCode (const juce::String& name) const;

    /** Makes code the current language when the table has it, and tells the listeners. */
    void setLanguage (const juce::String& code);

    /** Tells the listeners that a language was chosen while the user page was showing. */
    void sendLanguageSelected();

    /** True when the table has a language of this code. */
    bool hasLanguage (const juce::String& code) const;

    /** Makes code the current language when the table has it, telling nobody: the stored choice,
        applied at start before anything shows a text. */
    void setStoredLanguage (const juce::String& code);

    /** Replaces the whole table (an object of language codes, each an object of key to text); the
        current language falls back to "en" when the new table lacks it. For tables other than the
        built-in one, such as the tests' tables of several languages. */
    void setTable (const juce::var& newTable);

    const juce::var& getTable() const noexcept { return table; }
    const juce::String& getCurrentLanguage() const noexcept { return currentLanguage; }

    JUCE_DECLARE_SINGLETON (TextResource, false)

private:
    juce::Array<Listener*> listeners;
    juce::String currentLanguage { "en" };
    juce::var table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextResource)
};
