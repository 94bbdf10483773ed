/*
 * Tests the user page: its account text, the login buttons that follow the stored login file and
 * the autoLogin preference, the layout of its column, the language choice and the edit-profile
 * link. The text table is a singleton and the signed-in account is global, so the fixture keeps
 * the built-in table at set-up and, at tear-down, restores it, sets the language back to "en",
 * clears the account and resets the program data. Helpers swap in a two-language table, create or
 * delete the user config file whose existence counts as a stored login, and sign in a fixed
 * account whose session token the last test follows into the link.
 */
#include "pages/UserPage.h"
#include "settings/DataFolders.h"
#include "settings/LanguageFile.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "support/MainComponentHarness.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Shorthand for the TextResource singleton used throughout.
TextResource& texts()
{
    return *TextResource::getInstance();
}

/** English and German, each naming both languages. */
const char* const twoLanguageTable = R"({
  "en": { "en": "English", "de": "German", "user_main_title": "Profile", "user_lang_title": "Application Language" },
  "de": { "en": "Englisch", "de": "Deutsch", "user_main_title": "Profil", "user_lang_title": "Sprache" }
})";

/** Counts what the text table tells its listeners. */
struct LanguageListener : TextResource::Listener
{
    // The listener is registered for exactly its own lifetime, so the singleton is never left
    // holding a destroyed listener.
    LanguageListener() { texts().addListener (this); }
    ~LanguageListener() override { texts().removeListener (this); }

    // Each call is counted; when a page is set it also gets updateTexts, the way the application
    // answers a change.
    void languageChanged() override
    {
        ++changed;

        if (page != nullptr)
            page->updateTexts(); // as the main component answers it
    }

    // The tests expect no selection announcements while the page is not showing.
    void languageSelected() override { ++selected; }

    // With no page set, the listener only counts.
    UserPage* page = nullptr;
    int changed = 0, selected = 0;
};

class UserPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        // A copy of the built-in table, put back at tear-down since useTwoLanguages replaces it in
        // the singleton.
        builtInTable = texts().getTable();
    }

    void TearDown() override
    {
        // The table goes back before the language is set, so "en" is looked up in the built-in
        // table.
        texts().setTable (builtInTable);
        texts().setStoredLanguage ("en");
        clearAccount();
        qvxtest::resetProgramData();
    }

    static void useTwoLanguages()
    {
        juce::var table;
        ASSERT_TRUE (juce::JSON::parse (twoLanguageTable, table).wasOk());
        texts().setTable (table);
    }

    static void setStoredLogin (bool stored)
    {
        // The tests treat the existence of this file as a stored login; its contents do not
        // matter.
        const juce::File file (getUserConfigFile());

        if (stored)
            ASSERT_TRUE (file.create().wasOk());
        else
            file.deleteFile();
    }

    static void signIn (const juce::String& company)
    {
        // Replaces any earlier account; the token must reach the link's address but never its
        // tooltip.
        currentAccount = std::make_unique<AccountRecord>();
        currentAccount->username = "jdoe";
        currentAccount->firstname = "Jane";
        currentAccount->lastname = "Doe";
        currentAccount->company = company;
        currentAccount->token = "t0k3n-of-the-session";
    }

    juce::var builtInTable;
    UserPage page;
};
} // namespace

TEST_F (UserPageTest, AccountTextNamesCompanyPersonAndUserName)
{
    struct Case
    {
        const char* company;
        const char* text;
    };

    // A line feed and a carriage return after the name, a line feed after the user name.
    const Case cases[] = {
        { "Brinmoor Labs", "Brinmoor Labs\nJane Doe\n\rUsername: jdoe\n" },
        { "", "Jane Doe\n\rUsername: jdoe\n" },
    };

    // The page gets its size before the loop so the label has a width for its text height.
    page.setSize (800, 600);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.company);
        signIn (c.company);
        page.updateAccountInfo();
        EXPECT_EQ (page.accountLabel.getText(), c.text);
        // The label is sized to its text plus one pixel.
        EXPECT_EQ (page.accountLabel.getHeight(), (int) page.accountLabel.getTextHeight() + 1);
    }

    // Signed out, the page keeps the last account's text.
    clearAccount();
    // With no account the label is not cleared.
    page.updateAccountInfo();
    EXPECT_EQ (page.accountLabel.getText(), "Jane Doe\n\rUsername: jdoe\n");
}

TEST_F (UserPageTest, AccountButtonsFollowTheStoredLoginAndAutoLogin)
{
    useTwoLanguages(); // so that the language row shows where the buttons end
    page.updateTexts();
    signIn ("Brinmoor Labs");
    page.updateAccountInfo();

    struct Case
    {
        bool storedLogin;
        const char* autoLogin;
        bool forgetShown, disableShown;
        int languageRowBelowLink;
    };

    // The button row starts 58 below the link and is 34 high, ending at 92; the language row
    // follows 17 lower at 109, and without the buttons it moves up to 58, where they would have
    // started.
    const Case cases[] = {
        { true, "true", true, true, 109 },
        { true, "false", true, false, 109 },
        { false, "true", false, false, 58 },
        { false, "false", false, false, 58 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedLogin ? "stored login, " : "no stored login, ") + "autoLogin "
                      + c.autoLogin);
        // The stored login and autoLogin are set before layout, because resized decides which
        // buttons show.
        setStoredLogin (c.storedLogin);
        PreferenceStore::getInstance()->setPreference ("autoLogin", c.autoLogin);
        page.setSize (800, 600);
        // setSize with an unchanged size does not call resized, so it is called here for every
        // case after the first.
        page.resized();

        // At 800 px the column is 300 wide from x 250.
        const auto linkY = (int) page.accountLabel.getTextHeight() + 115;
        EXPECT_EQ (page.titleLabel.getBounds(), juce::Rectangle<int> (250, 44, 300, 35));
        EXPECT_EQ (page.accountLabel.getPosition(), juce::Point<int> (250, 98));
        // The account label starts at 98 and is its text height plus one high, so the link 16 px
        // below it starts at text height + 115.
        EXPECT_EQ (page.editProfileLink.getBounds(), juce::Rectangle<int> (250, linkY, 300, 22));

        EXPECT_EQ (page.forgetLoginButton.isVisible(), c.forgetShown);
        EXPECT_EQ (page.disableAutoLoginButton.isVisible(), c.disableShown);

        if (c.forgetShown)
        {
            EXPECT_EQ (page.forgetLoginButton.getBounds(), juce::Rectangle<int> (250, linkY + 58, 145, 34));
            // Two buttons of 145 with a 10 px gap fill the 300 px column: 250 to 395 and 405 to
            // 550.
            EXPECT_EQ (page.disableAutoLoginButton.getBounds(), juce::Rectangle<int> (405, linkY + 58, 145, 34));
        }

        const auto languageY = linkY + c.languageRowBelowLink;
        EXPECT_EQ (page.languageLabel.getBounds(), juce::Rectangle<int> (250, languageY, 300, 22));
        // The box sits 34 px below the language label's top, indented 3 px.
        EXPECT_EQ (page.languageBox.getBounds(), juce::Rectangle<int> (253, languageY + 34, 150, 26));
    }
}

TEST_F (UserPageTest, DontAutoLoginAndForgetLogin)
{
    setStoredLogin (true);
    PreferenceStore::getInstance()->setPreference ("autoLogin", "true");
    page.setSize (800, 600);

    // Turning off autoLogin keeps the stored login file, so only the disable button goes away.
    page.buttonClicked (&page.disableAutoLoginButton);
    EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("autoLogin"), "false");
    EXPECT_FALSE (page.disableAutoLoginButton.isVisible());
    EXPECT_TRUE (page.forgetLoginButton.isVisible());
    EXPECT_TRUE (juce::File (getUserConfigFile()).existsAsFile());

    // autoLogin is set back to true to show that forgetting the login also turns it off.
    PreferenceStore::getInstance()->setPreference ("autoLogin", "true");
    page.buttonClicked (&page.forgetLoginButton);
    EXPECT_FALSE (juce::File (getUserConfigFile()).exists());
    EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("autoLogin"), "false");
    EXPECT_FALSE (page.forgetLoginButton.isVisible());
    EXPECT_FALSE (page.disableAutoLoginButton.isVisible());

    // Showing the page again shows neither.
    page.pageShown();
    // resized is called because it decides the buttons' visibility, and the size has not changed.
    page.resized();
    EXPECT_FALSE (page.forgetLoginButton.isVisible() || page.disableAutoLoginButton.isVisible());
}

TEST_F (UserPageTest, TheBuiltInTableHidesTheLanguageChoice)
{
    // The built-in table has only English, so there is nothing to choose: the box and its label
    // stay hidden.
    page.updateTexts();

    EXPECT_EQ (page.titleLabel.getText(), "Profile");
    EXPECT_EQ (page.editProfileLink.getButtonText(), "Edit Account Details");
    EXPECT_EQ (page.languageLabel.getText(), "Application Language");
    EXPECT_EQ (page.languageBox.getTooltip(), "Supported Languages.");
    EXPECT_EQ (page.languageBox.getNumItems(), 1);
    EXPECT_EQ (page.languageBox.getText(), "English");
    EXPECT_FALSE (page.languageBox.isVisible());
    EXPECT_FALSE (page.languageLabel.isVisible());
    // Updating the texts alone writes no language file.
    EXPECT_FALSE (getLanguageFile().exists());
}

TEST_F (UserPageTest, ChoosingALanguageStoresExactlyItsCodeAndSwitchesTheTexts)
{
    useTwoLanguages();
    LanguageListener listener;
    // With the page set, the listener gives it updateTexts as the application would.
    listener.page = &page;
    page.updateTexts();

    ASSERT_TRUE (page.languageBox.isVisible() && page.languageLabel.isVisible());
    ASSERT_EQ (page.languageBox.getNumItems(), 2);
    EXPECT_EQ (page.languageBox.getItemText (0), "English");
    EXPECT_EQ (page.languageBox.getItemText (1), "German");
    // Item ids are the index plus one, so English is id 1 and German id 2.
    EXPECT_EQ (page.languageBox.getSelectedId(), 1);

    // A synchronous notification runs the page's handler before the checks below.
    page.languageBox.setSelectedId (2, juce::sendNotificationSync);

    juce::MemoryBlock stored;
    ASSERT_TRUE (getLanguageFile().loadFileAsData (stored));
    EXPECT_EQ (stored, juce::MemoryBlock ("de", 2)); // no line end, no byte-order mark
    EXPECT_EQ (texts().getCurrentLanguage(), "de");

    // The page took the new texts and shows the choice under its new name, without a second change.
    ASSERT_TRUE (qvxtest::waitForPostedMessages());
    EXPECT_EQ (listener.changed, 1);
    EXPECT_EQ (listener.selected, 0); // the page is not showing
    EXPECT_EQ (page.titleLabel.getText(), "Profil");
    EXPECT_EQ (page.languageLabel.getText(), "Sprache");
    EXPECT_EQ (page.languageBox.getText(), "Deutsch");
    EXPECT_EQ (page.languageBox.getSelectedId(), 2);

    // The language that is current already is announced again, and stored again.
    getLanguageFile().deleteFile();
    // Without a notification the box goes back to id 1, so selecting 2 again is a change the box
    // reports.
    page.languageBox.setSelectedId (1, juce::dontSendNotification);
    page.languageBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (getLanguageFile().loadFileAsString(), "de");
    EXPECT_EQ (listener.changed, 2);
}

TEST_F (UserPageTest, ANameOfNoLanguageChangesNothingAndAFailedWriteStillSwitches)
{
    useTwoLanguages();
    LanguageListener listener;
    page.updateTexts();

    ASSERT_TRUE (writeLanguageFile ("en"));
    // No item carries this text, so there is no language code to store or switch to.
    page.languageBox.setText ("Klingon", juce::sendNotificationSync);
    EXPECT_EQ (getLanguageFile().loadFileAsString(), "en");
    EXPECT_EQ (texts().getCurrentLanguage(), "en");
    EXPECT_EQ (listener.changed, 0);

    // A folder where the file should be: nothing is written, the language switches all the same.
    ASSERT_TRUE (getLanguageFile().deleteFile());
    // A folder in the file's place makes the write fail.
    ASSERT_TRUE (getLanguageFile().createDirectory().wasOk());
    page.languageBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (getLanguageFile().isDirectory());
    EXPECT_EQ (texts().getCurrentLanguage(), "de");
    EXPECT_EQ (listener.changed, 1);
}

TEST_F (UserPageTest, AccountLinkCarriesTheSessionButItsTooltipDoesNot)
{
    // The recording desktop keeps every address the link asks to open.
    qvxtest::RecordingDesktop desktop;
    page.updateTexts();

    // Before anybody signed in the link has no address and opens nothing.
    page.pageShown();
    // Before any sign-in the link carries no address, so its tooltip is empty.
    EXPECT_TRUE (page.editProfileLink.getTooltip().isEmpty());

    signIn ({});
    page.pageShown();

    // The session token goes in "t" and the machine identifier in "s".
    const auto expected =
        StoreLoginPageUrl.withParameter ("t", "t0k3n-of-the-session").withParameter ("s", getMachineIdentifier());
    EXPECT_EQ (page.editProfileLink.getURL().toString (true), expected.toString (true));
    // The tooltip shows the store page without any parameters.
    EXPECT_EQ (page.editProfileLink.getTooltip(), StoreLoginPageUrl.toString (false));
    EXPECT_FALSE (page.editProfileLink.getTooltip().contains ("t0k3n"));

    page.editProfileLink.triggerClick();
    // Opening happens after triggerClick returns, so messages are pumped until one address is
    // recorded.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return desktop.openedAddresses.size() == 1; }));
    EXPECT_EQ (desktop.openedAddresses[0], expected.toString (true));
}
