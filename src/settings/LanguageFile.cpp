#include "settings/LanguageFile.h"

#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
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
    // A language code is a few letters; anything longer is not ours, and not worth reading. What
    // cannot be read is ignored: the next choice on the user page replaces it.
    const auto text = readTextFileUpTo (getLanguageFile(), maxLanguageFileBytes);

    if (text.wasRead())
        TextResource::getInstance()->setStoredLanguage (text.content.trim());
}
