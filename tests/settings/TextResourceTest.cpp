/*
 * Tests the shared TextResource instance: its built-in language table, the fallbacks getText uses
 * for missing keys and languages, and how listeners hear of language changes. Every test takes the
 * same instance from getInstance, so a language set in one test carries into the next. Each
 * setLanguage call here names either "en" or a language the table lacks, so the current language
 * stays "en" throughout.
 */
#include "settings/TextResource.h"

#include <gtest/gtest.h>

namespace
{
// Counts every call, so the tests can check how many notifications arrived, not just whether any
// did.
struct RecordingListener : TextResource::Listener
{
    int changed = 0, selected = 0;
    void languageChanged() override { ++changed; }
    void languageSelected() override { ++selected; }
};
} // namespace

TEST (TextResource, BuiltInTableHoldsTheEnglishTexts)
{
    auto& texts = *TextResource::getInstance();

    auto* english = texts.getTable()["en"].getDynamicObject();
    ASSERT_NE (english, nullptr);
    EXPECT_EQ (english->getProperties().size(), 50);
    // The table's root holds a single property, so English is its only language.
    EXPECT_EQ (texts.getTable().getDynamicObject()->getProperties().size(), 1);

    for (auto& property : english->getProperties())
        EXPECT_TRUE (property.value.isString() && property.value.toString().isNotEmpty()) << property.name.toString();

    EXPECT_EQ (texts.getText ("login_main_title_desc"),
               "In order to manage your purchases, please\nlog into your Brinmoor Labs account.");
    EXPECT_EQ (texts.getCurrentLanguage(), "en");
}

TEST (TextResource, LookupFallbacks)
{
    auto& texts = *TextResource::getInstance();

    struct Row
    {
        const char* key;
        const char* language;
        bool noPrefix;
        const char* expected;
    };

    // A key missing from a known language gets the "[!] " prefix, and an unknown or empty language
    // gets "ERROR_". With noPrefix set, either case returns the bare key.
    const Row rows[] = {
        { "login_submit", "en", false, "Login" },
        { "en", "en", false, "English" },
        { "ru", "en", false, "Russian" },
        { "no_such_key", "en", false, "[!] no_such_key" },
        { "no_such_key", "en", true, "no_such_key" },
        { "login_submit", "ru", false, "ERROR_login_submit" },
        { "login_submit", "ru", true, "login_submit" },
        { "no_such_key", "ru", false, "ERROR_no_such_key" },
        { "login_submit", "", false, "ERROR_login_submit" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.key) + " in " + row.language);
        EXPECT_EQ (texts.getText (row.key, row.language, row.noPrefix), juce::String (row.expected));
    }
}

TEST (TextResource, LanguageCodesAndChanges)
{
    auto& texts = *TextResource::getInstance();
    RecordingListener listener;
    texts.addListener (&listener);
    // The listener is added twice on purpose: the count of 1 below shows that a duplicate
    // registration is notified once.
    texts.addListener (&listener);

    EXPECT_EQ (texts.getLanguageCode ("English"), "en");
    EXPECT_EQ (texts.getLanguageCode ("Russian"), "ru");
    EXPECT_EQ (texts.getLanguageCode ("Klingon"), "");

    // "ru" is only a display name: the table has no such language.
    texts.setLanguage ("ru");
    EXPECT_EQ (texts.getCurrentLanguage(), "en");
    EXPECT_EQ (listener.changed, 0);

    // Choosing the current language again still announces it, once per listener.
    texts.setLanguage ("en");
    EXPECT_EQ (listener.changed, 1);

    texts.sendLanguageSelected();
    EXPECT_EQ (listener.selected, 1);

    // The repeated "en" that follows shows a removed listener gets no further calls.
    texts.removeListener (&listener);
    texts.setLanguage ("en");
    EXPECT_EQ (listener.changed, 1);
}
