#pragma once

#include <juce_core/juce_core.h>

// The user's choice of language, "lang.conf" in the data folder: the language code alone, UTF-8
// without byte-order mark and without a line end. The user page writes it; the start applies it.

/** The data folder + "lang.conf". */
juce::File getLanguageFile();

/** Stores code as the chosen language (through a temporary file and a rename, creating the data
    folder when needed). False when it could not be written; the previous file then stays. */
bool writeLanguageFile (const juce::String& code);

/** The longest file read: a language code is a few letters. */
constexpr size_t maxLanguageFileBytes = 64;

/** Makes the stored language the current one of the text table, without telling anybody (it runs
    before the pages have texts). A missing file, one that cannot be read or is damaged (no regular
    file, longer than maxLanguageFileBytes), or a code the table does not have, leaves the language
    as it is. */
void applyStoredLanguage();
