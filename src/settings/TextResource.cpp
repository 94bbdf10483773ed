/*
 * Holds the interface texts as a juce::var table of language objects, parsed once from the
 * built-in JSON when the singleton is made. getText looks a key up in the asked language, then in
 * "en", and marks a miss in the text it returns. setLanguage and sendLanguageSelected notify the
 * listeners from last to first, while setStoredLanguage and setTable change the current language
 * without telling anyone.
 */
#include "settings/TextResource.h"

#include "core/Listeners.h"

#include <QvxResources.h>

JUCE_IMPLEMENT_SINGLETON (TextResource)

TextResource::TextResource()
{
    const juce::String builtInTable (juce::CharPointer_UTF8 (QvxResources::texts_json),
                                     (size_t) QvxResources::texts_jsonSize);

    juce::var parsed;

    // A text that fails to parse, or is no object, leaves table void, so every getText call then
    // returns its failure text.
    if (juce::JSON::parse (builtInTable, parsed).wasOk() && parsed.isObject())
        table = parsed;
}

TextResource::~TextResource()
{
    clearSingletonInstance();
}

void TextResource::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void TextResource::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::String TextResource::getText (const juce::String& key, const juce::String& language, bool noPrefix) const
{
    const juce::String mark (noPrefix ? "" : "[!] ");
    const auto failure = noPrefix ? key : "ERROR_" + key;

    // An empty language is looked up as "-", because a juce::Identifier must not be built from an
    // empty string.
    auto* languageTable = table[juce::Identifier (language.isEmpty() ? "-" : language)].getDynamicObject();

    // The key is tested before it becomes an Identifier below, for the same reason.
    if (languageTable == nullptr || key.isEmpty())
        return failure;

    const juce::Identifier id (key);

    if (languageTable->hasProperty (id))
    {
        const auto& value = languageTable->getProperty (id);
        return value.isString() ? value.toString() : failure;
    }

    if (auto* english = table["en"].getDynamicObject())
    {
        if (english->hasProperty (id))
        {
            const auto& value = english->getProperty (id);
            return value.isString() ? value.toString() : failure;
        }
    }

    // For example, key "x" missing from both "de" and "en" gives "[!] x", or just "x" with
    // noPrefix.
    return mark + key;
}

juce::String TextResource::getLanguageCode (const juce::String& name) const
{
    // This is a reverse lookup in the current language's table: it returns the first key, in
    // property order, whose text equals name.
    if (currentLanguage.isNotEmpty())
        if (auto* languageTable = table[juce::Identifier (currentLanguage)].getDynamicObject())
            for (auto& property : languageTable->getProperties())
                if (property.value.toString() == name)
                    return property.name.toString();

    return {};
}

bool TextResource::hasLanguage (const juce::String& code) const
{
    auto* object = table.getDynamicObject();
    // Only the top level of the table is checked, so a code whose value is no object still counts
    // as a language.
    return code.isNotEmpty() && object != nullptr && object->hasProperty (code);
}

void TextResource::setLanguage (const juce::String& code)
{
    if (! hasLanguage (code))
        return;

    currentLanguage = code;
    // The listeners are told even when code was already the current language.
    callListenersLastToFirst (listeners, [] (Listener& l) { l.languageChanged(); });
}

void TextResource::sendLanguageSelected()
{
    callListenersLastToFirst (listeners, [] (Listener& l) { l.languageSelected(); });
}

void TextResource::setStoredLanguage (const juce::String& code)
{
    if (hasLanguage (code))
        currentLanguage = code;
}

void TextResource::setTable (const juce::var& newTable)
{
    table = newTable;

    // If the new table lacks "en" too, getText returns the failure text for every key.
    if (! hasLanguage (currentLanguage))
        currentLanguage = "en";
}
