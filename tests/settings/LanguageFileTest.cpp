#include "settings/LanguageFile.h"
#include "settings/TextResource.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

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

    // A byte-order mark is no part of the code; alone, it makes JUCE's decoding read a byte beyond it.
    for (const auto& [content, language] : { std::pair ("\xef\xbb\xbf"
                                                        "de",
                                                        "de"),
                                             std::pair ("\xef\xbb\xbf", "en") })
    {
        texts.setStoredLanguage ("en");
        ASSERT_TRUE (getLanguageFile().replaceWithData (content, strlen (content)));
        applyStoredLanguage();
        EXPECT_EQ (texts.getCurrentLanguage(), language);
    }

    // Whatever stands there and is no file of a code is ignored at once: a FIFO would keep the start
    // waiting for a writer for ever, a link to an endless device be read until the memory runs out.
    // The user's next choice replaces it.
    using qvxtest::Unusual;

    for (const auto kind :
         { Unusual::fifo, Unusual::endlessLink, Unusual::socket, Unusual::unreadable, Unusual::noDescriptor })
    {
        SCOPED_TRACE (qvxtest::describe (kind));
        texts.setStoredLanguage ("en");
        qvxtest::resetProgramData();
        qvxtest::makeUnusual (kind, getLanguageFile(), "de");

        ASSERT_TRUE (qvxtest::readsPromptly (kind, getLanguageFile(), [] { applyStoredLanguage(); }));
        EXPECT_EQ (texts.getCurrentLanguage(), "en");

        ASSERT_TRUE (writeLanguageFile ("de"));
        applyStoredLanguage();
        EXPECT_EQ (texts.getCurrentLanguage(), "de");
    }

    texts.setTable (builtIn);
    EXPECT_EQ (texts.getCurrentLanguage(), "en"); // the built-in table has no German
    qvxtest::resetProgramData();
}
