#include "settings/LanguageFile.h"

#include "core/AtomicFile.h"
#include "settings/DataFolders.h"
#include "settings/TextResource.h"

juce::File getLanguageFile()
{
    return juce::File (getClientDataFolder() + "lang.conf");
}

bool writeLanguageFile (const juce::String& code)
{
    const auto file = getLanguageFile();

    if (! file.getParentDirectory().createDirectory())
        return false;

    return writeFileAtomically (file, code);
}

void applyStoredLanguage()
{
    const auto file = getLanguageFile();

    // A language code is a few letters; anything longer is not ours, and not worth reading.
    if (! file.existsAsFile() || file.getSize() > 64)
        return;

    TextResource::getInstance()->setStoredLanguage (file.loadFileAsString().trim());
}
