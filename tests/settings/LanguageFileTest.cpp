#include "settings/LanguageFile.h"
#include "settings/TextResource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (LanguageFile, TheStoredLanguageIsAppliedOnlyWhenTheTableHasIt)
{
    qvxtest::resetProgramData();
    auto& texts = *TextResource::getInstance();
    const auto builtIn = texts.getTable();

    juce::var table;
    ASSERT_TRUE (juce::JSON::parse (R"({ "en": { "en": "English" }, "de": { "de": "Deutsch" } })", table).wasOk());
    texts.setTable (table);

    struct Case
    {
        const char* description;
        const char* content; // nullptr: no file
        const char* language;
    };

    const Case cases[] = {
        { "no file", nullptr, "en" },
        { "a code of the table", "de", "de" },
        { "with a line end", "de\r\n", "de" },
        { "a code the table lacks", "ru", "en" },
        { "empty", "", "en" },
        { "far too long for a code", "de                                                                      x",
          "en" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        texts.setStoredLanguage ("en");
        getLanguageFile().deleteFile();

        if (c.content != nullptr)
        {
            ASSERT_TRUE (writeLanguageFile (c.content));
        }

        applyStoredLanguage();
        EXPECT_EQ (texts.getCurrentLanguage(), c.language);
    }

    texts.setTable (builtIn);
    EXPECT_EQ (texts.getCurrentLanguage(), "en"); // the built-in table has no German
    qvxtest::resetProgramData();
}
