#include "store/AccountRecord.h"
#include "support/StoreSessionFixture.h"

#include <gtest/gtest.h>

namespace
{
using qvxfixture::Reply;

/** The header and footer buttons of the main component, against the harness's store. */
class HeaderButtonsGui : public qvxtest::StoreSessionFixture
{
protected:
    /** Gives every row's record a new title; a row shows it only once it is refreshed. */
    static void retitleRows (MainComponent& m, const juce::String& prefix)
    {
        int index = 0;

        for (auto* item : m.libraryPage.content.items)
            item->product.getDynamicObject()->setProperty ("title", prefix + juce::String (index++));
    }

    static void expectRowsShow (MainComponent& m, const juce::String& prefix)
    {
        ASSERT_FALSE (m.libraryPage.content.items.isEmpty());
        int index = 0;

        for (auto* item : m.libraryPage.content.items)
            EXPECT_EQ (item->titleLabel.getText(), prefix + juce::String (index++));
    }

    void signIn (MainComponent& m)
    {
        store.setReply ("/api/login.php", Reply::json (juce::JSON::parse (R"({"token": "tok-1"})")));
        m.loginPage.usernameEditor.setText ("ann");
        m.loginPage.passwordEditor.setText ("secret");
        m.requestLogin();
        ASSERT_TRUE (qvxtest::pumpUntil ([] { return currentAccount != nullptr; }));
        ASSERT_TRUE (waitForIdle (m));
    }
};

/** Adds a second language to the text table for the test's lifetime. */
struct ExtraLanguage
{
    ExtraLanguage (const juce::String& code, const juce::String& key, const juce::String& text)
        : language (code)
    {
        auto* texts = new juce::DynamicObject();
        texts->setProperty (juce::Identifier (key), text);
        TextResource::getInstance()->getTable().getDynamicObject()->setProperty (juce::Identifier (code), texts);
    }

    ~ExtraLanguage()
    {
        TextResource::getInstance()->setLanguage ("en");
        TextResource::getInstance()->getTable().getDynamicObject()->removeProperty (juce::Identifier (language));
    }

    juce::String language;
};
} // namespace

TEST_F (HeaderButtonsGui, UserButtonTakesTurnsBetweenTheAccountPageAndTheMainPage)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    struct Row
    {
        int from, to;
    };

    auto check = [&] (std::initializer_list<Row> rows) {
        for (auto& row : rows)
        {
            SCOPED_TRACE (juce::String (row.from) + " -> " + juce::String (row.to));
            m.showPage (row.from);
            ASSERT_TRUE (qvxtest::click (m.userButton));
            EXPECT_EQ (m.currentPage, row.to);
            EXPECT_EQ (m.getShownPage(), m.getPage (row.to));
        }
    };

    // Signed out: the login page, and back to the library.
    EXPECT_EQ (m.userButton.getButtonText(), "Login");
    check ({ { PageIndex::libraryPage, PageIndex::loginPage },
             { PageIndex::loginPage, PageIndex::libraryPage },
             { PageIndex::aboutPage, PageIndex::loginPage },
             { PageIndex::userPage, PageIndex::libraryPage },
             { PageIndex::preferencesPage, PageIndex::loginPage } });

    // Signed in: the user page instead.
    signIn (m);
    EXPECT_EQ (m.userButton.getButtonText(), "ann");
    check ({ { PageIndex::libraryPage, PageIndex::userPage },
             { PageIndex::userPage, PageIndex::libraryPage },
             { PageIndex::loginPage, PageIndex::libraryPage },
             { PageIndex::aboutPage, PageIndex::userPage } });
}

TEST_F (HeaderButtonsGui, OnlineSwitchOffKeepsTheAccountSendsNoKeepAliveAndRefreshesEveryRow)
{
    auto& m = startSignedIn();
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_TRUE (m.onlineModeToggle.isVisible());
    EXPECT_TRUE (m.onlineModeToggle.getToggleState());
    EXPECT_NE (m.keepAliveDueTime, 0);
    const auto requestsBefore = store.getNumRequests();

    retitleRows (m, "Offline ");
    ASSERT_TRUE (qvxtest::click (m.onlineModeToggle));

    EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
    EXPECT_EQ (m.keepAliveDueTime, 0);
    expectRowsShow (m, "Offline ");
    ASSERT_NE (currentAccount, nullptr);
    EXPECT_EQ (m.userButton.getButtonText(), "ann");

    // Not even a keep-alive that is long overdue goes out while offline; nothing is scanned.
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.userButton.isEnabled());
    EXPECT_FALSE (m.onlineModeToggle.getToggleState());
    EXPECT_FALSE (isAnyTransferRunning (m));
    EXPECT_FALSE (m.installationAnalyzer.isThreadRunning());
    EXPECT_EQ (store.getNumRequests(), requestsBefore);
    EXPECT_NE (currentAccount, nullptr);
}

TEST_F (HeaderButtonsGui, TheOnlineSwitchFollowsTheSettingWhoeverChangesIt)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (m.onlineModeToggle.getToggleState());
    ASSERT_TRUE (m.userButton.isEnabled());

    // The program itself.
    preferences().setPreference ("onlineMode", "false");
    EXPECT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.onlineModeToggle.getToggleState(); }));
    EXPECT_FALSE (m.userButton.isEnabled());

    // Another program, writing the file.
    const auto file = PreferenceStore::getPreferencesFile();
    const auto before = file.getLastModificationTime();
    file.replaceWithText (file.loadFileAsString().replace ("\"onlineMode\": \"false\"", "\"onlineMode\": \"true\""));
    file.setLastModificationTime (before + juce::RelativeTime::seconds (5));
    EXPECT_TRUE (qvxtest::pumpUntil ([&m] { return m.onlineModeToggle.getToggleState(); }));
    EXPECT_TRUE (m.userButton.isEnabled());
}

TEST_F (HeaderButtonsGui, OnlineSwitchOnLogsInWithAutoLoginOtherwiseAsksForTheCatalog)
{
    preferences().setPreference ("onlineMode", "false");
    store.setReply ("/api/login.php", Reply::json (juce::JSON::parse (R"({"token": "tok-1"})")));
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_EQ (store.getNumRequests(), 0u);

    struct Row
    {
        const char* autoLogin;
        const char *username, *password;
        size_t logins;
    };

    // With auto-login but nothing to log in with, a login could only be refused: the catalog is
    // asked for instead, as at the start.
    for (auto& row :
         { Row { "true", "ann", "secret", 1 }, Row { "false", "ann", "secret", 0 }, Row { "true", "", "", 0 } })
    {
        SCOPED_TRACE (juce::String (row.autoLogin) + " '" + row.username + "'");
        preferences().setPreference ("autoLogin", row.autoLogin);
        m.loginPage.usernameEditor.setText (row.username);
        m.loginPage.passwordEditor.setText (row.password);
        ASSERT_TRUE (waitForTimerTick (m));
        ASSERT_FALSE (m.onlineModeToggle.getToggleState());

        // The catalog's answer waits until the rows have been looked at: its scan rebuilds them, and
        // a quick store and scan would otherwise do so before the click's messages are through.
        auto heldCatalog = Reply::json (catalog());
        heldCatalog.stallAfterBytes = 0;
        store.setReply ("/api/library.php", heldCatalog);

        retitleRows (m, juce::String ("Online ") + row.autoLogin + " ");
        ASSERT_TRUE (qvxtest::click (m.onlineModeToggle));
        EXPECT_EQ (preferences().getPreference ("onlineMode"), "true");
        expectRowsShow (m, juce::String ("Online ") + row.autoLogin + " ");

        ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
        store.releaseStalls();
        ASSERT_TRUE (waitForIdle (m));
        EXPECT_EQ (requestsTo ("/api/login.php").size(), row.logins);
        EXPECT_EQ (requestsTo ("/api/library.php").size(), 1u);

        if (row.logins > 0)
        {
            EXPECT_EQ (requestsTo ("/api/login.php")[0].field ("username"), row.username);
        }

        // Off again for the next row.
        ASSERT_TRUE (waitForTimerTick (m));
        ASSERT_TRUE (qvxtest::click (m.onlineModeToggle));
        ASSERT_EQ (preferences().getPreference ("onlineMode"), "false");
        clearAccount();
        store.clearRequests();
    }
}

TEST_F (HeaderButtonsGui, SaleBadgeSelectsTheShopFilterAndTheVersionButtonShowsTheAboutPage)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_NE (m.libraryPage.filterComboBox.getSelectedId(), LibraryContent::shopFilterId);

    ASSERT_TRUE (qvxtest::click (m.versionButton));
    EXPECT_EQ (m.currentPage, PageIndex::aboutPage);

    // The page stays; the library shows the shop when the user goes back to it.
    ASSERT_TRUE (qvxtest::click (m.discountBadge));
    EXPECT_EQ (m.currentPage, PageIndex::aboutPage);
    EXPECT_EQ (m.libraryPage.filterComboBox.getSelectedId(), LibraryContent::shopFilterId);
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return m.libraryPage.content.filterId == LibraryContent::shopFilterId; }));

    m.aboutPage.buttonClicked (&m.aboutPage.closeButton);
    EXPECT_EQ (m.currentPage, PageIndex::libraryPage);
    EXPECT_EQ (m.libraryPage.content.filterId, LibraryContent::shopFilterId);
}

TEST_F (HeaderButtonsGui, UserButtonFollowsTheLanguageWhileSignedOutAndKeepsTheNameWhileSignedIn)
{
    ExtraLanguage german ("de", "menu_user_login", "Anmelden");
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    TextResource::getInstance()->setLanguage ("de");
    EXPECT_EQ (m.userButton.getButtonText(), "Anmelden");

    signIn (m);
    TextResource::getInstance()->setLanguage ("en");
    EXPECT_EQ (m.userButton.getButtonText(), "ann");

    // Signed out again (the session dropped): the text of the language in use.
    clearAccount();
    TextResource::getInstance()->setLanguage ("de");
    EXPECT_EQ (m.userButton.getButtonText(), "Anmelden");
}
