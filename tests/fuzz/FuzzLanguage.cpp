#include "fuzz/FuzzSupport.h"

#include "core/Utf8Text.h"
#include "settings/LanguageFile.h"
#include "settings/TextResource.h"

#include <cstring>

int fuzzLanguage (const uint8_t* data, size_t size)
{
    // The input is the language file, applied at a start with a table of three languages; the
    // table and the file that were there before are put back afterwards (the test suite's text
    // table and data folder are shared).
    auto& texts = *TextResource::getInstance();
    const auto tableBefore = texts.getTable();
    const auto languageBefore = texts.getCurrentLanguage();
    const auto file = getLanguageFile();
    const Fuzzing::KeptFile kept (file);

    juce::var table;
    juce::JSON::parse (R"({ "en": { "en": "English" }, "de": { "de": "Deutsch" }, "pt-BR": { "pt-BR": "Portugues" } })",
                       table);
    texts.setTable (table);
    texts.setStoredLanguage ("en");

    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
        std::abort();

    // A language of the table, and the one the file names when it names one (with blanks and line
    // ends around it, as an editor may leave them); a file that is no UTF-8 text, or holds a zero
    // byte, is damaged and names none.
    applyStoredLanguage();
    const auto byteOrderMark = size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    const auto* text = reinterpret_cast<const char*> (data) + byteOrderMark;
    const auto textBytes = size - (size_t) byteOrderMark;
    const auto readable = isUtf8Text (text, textBytes);
    const auto named = Fuzzing::textOf (data + byteOrderMark, textBytes).trim();
    const auto applied = texts.getCurrentLanguage();

    FUZZ_EXPECT (texts.hasLanguage (applied));
    FUZZ_EXPECT (applied == (readable && texts.hasLanguage (named) && size <= maxLanguageFileBytes ? named : "en"));

    // A code the user page writes is the one applied at the next start.
    if (named.length() <= 8 && writeLanguageFile (named))
    {
        texts.setStoredLanguage ("en");
        applyStoredLanguage();
        FUZZ_EXPECT (texts.getCurrentLanguage() == (texts.hasLanguage (named) ? named : "en"));
    }

    texts.setTable (tableBefore);
    texts.setStoredLanguage (languageBefore);

    return 0;
}

QVX_FUZZ_ENTRY (fuzzLanguage)
