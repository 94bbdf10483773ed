/*
 * Drives the main component's information pages through the fixture store by starting it, waiting
 * until idle, then clicking buttons and waiting for the page each click should lead to. The about
 * page is reached from the version button, and the changelog and system report are reached from
 * the about page. The report is checked for copying, saving, rebuilding and leaving out secret
 * keys. The fixture keeps the text table in place at setup and puts it back at teardown, so a
 * table one test installs with setTable does not reach the next test.
 */
#include "settings/LanguageFile.h"
#include "store/AccountRecord.h"
#include "support/RecordingDesktop.h"
#include "support/StoreSessionFixture.h"

#include <gtest/gtest.h>

// The about page, the changelog, the system report and the language choice, wired into the main
// component against the fixture store.

namespace
{
using qvxtest::Reply;

class InformationPagesGui : public qvxtest::StoreSessionFixture
{
protected:
    void SetUp() override
    {
        StoreSessionFixture::SetUp();
        // Taken after the base setup, so this is the table in force once the fixture is ready.
        builtInTexts = TextResource::getInstance()->getTable();
    }

    void TearDown() override
    {
        StoreSessionFixture::TearDown();
        // The stored language goes back to "en" as well, since the language test writes "de" to
        // the language file.
        TextResource::getInstance()->setTable (builtInTexts);
        TextResource::getInstance()->setStoredLanguage ("en");
    }

    // Returns what pumpUntil returns, so a page that never appears fails the caller's ASSERT
    // instead of passing silently.
    static bool click (MainComponent& m, juce::Button& button, int expectedPage)
    {
        button.triggerClick();
        return qvxtest::pumpUntil ([&] { return m.currentPage == expectedPage; });
    }

    juce::var builtInTexts;
    // Records the clipboard and answers file choosers from chooserAnswers, so copy and save can be
    // checked without a real desktop.
    qvxtest::RecordingDesktop desktop;
    // Holds the file the report is saved to.
    qvxtest::ScratchFolder scratch { "information" };
};

/** Counts the announcements of the text table. */
struct AnnouncementCounter : TextResource::Listener
{
    // Registered for exactly its own lifetime, so the table never calls a destroyed counter.
    AnnouncementCounter() { TextResource::getInstance()->addListener (this); }
    ~AnnouncementCounter() override { TextResource::getInstance()->removeListener (this); }

    void languageChanged() override { ++changed; }
    void languageSelected() override { ++selected; }

    int changed = 0, selected = 0;
};
} // namespace

TEST_F (InformationPagesGui, AboutPageOpensTheProgramsChangelogAndTheSystemReport)
{
    auto answer = activeCatalog ("1.0.0", "1.0.3");
    // The "# " line is expected to show on the changelog page as a "•" bullet line, with a
    // trailing newline added.
    answer.getDynamicObject()->setProperty ("clientChangelog", "1.0.3 Maintenance\n\n# Fixed the filter");
    store.setReply ("/api/library.php", Reply::json (answer));

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    // The about page shows the store's state of this run.
    ASSERT_TRUE (click (m, m.versionButton, PageIndex::aboutPage));
    EXPECT_TRUE (m.aboutPage.versionLabel.getText().startsWith ("Client version: 1.0.3 (Up to date)\n"));
    EXPECT_EQ (m.aboutPage.apiLabel.getText(), "API version: 2.3.0\nAPI status: active\n");

    ASSERT_TRUE (click (m, m.aboutPage.changelogButton, PageIndex::changelogPage));
    EXPECT_EQ (m.changelogPage.titleLabel.getText(), "QVX Stackard - Changelog");
    EXPECT_EQ (m.changelogPage.textView.getContainer().getText().getText(),
               juce::String (juce::CharPointer_UTF8 ("1.0.3 Maintenance\n\n\u2022 Fixed the filter\n")));

    // Closing the changelog returns to the library, not the about page, so the version button is
    // clicked again to reach the report.
    ASSERT_TRUE (click (m, m.changelogPage.closeButton, PageIndex::libraryPage));
    ASSERT_TRUE (click (m, m.versionButton, PageIndex::aboutPage));
    ASSERT_TRUE (click (m, m.aboutPage.systemReportButton, PageIndex::systemReportPage));

    // The report describes the scanned catalog's products (no bundle) and the preferences.
    const auto& report = m.systemReportPage.reportText;
    EXPECT_EQ (m.systemReportPage.titleLabel.getText(), "System Report");
    EXPECT_TRUE (report.startsWith ("Report creation date: "));
    EXPECT_TRUE (report.contains ("\n===== Installations =====\n\r\n  software: \r\n"));
    EXPECT_TRUE (report.contains ("      title: Tidewell\r\n"));
    EXPECT_TRUE (report.contains ("      hasAnyInstallation: false\r\n")) << "the scan's keys";
    EXPECT_FALSE (report.contains ("Bundle"));
    EXPECT_TRUE (report.contains ("\nonlineMode: true\n"));
    EXPECT_FALSE (m.systemReportPage.textView.getContainer().getText().getText().isEmpty());

    // Copied and saved as it is shown.
    m.systemReportPage.copyButton.triggerClick();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return desktop.clipboard == report; }));

    const auto saved = scratch / "report.txt";
    // Queued before the click, so the save dialog picks this file.
    desktop.chooserAnswers.push_back (saved);
    m.systemReportPage.saveButton.triggerClick();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return saved.existsAsFile(); }));
    // Expects CRLF throughout. Collapsing "\r\n" first keeps existing pairs from doubling:
    // "a\r\nb\n" becomes "a\nb\n", then "a\r\nb\r\n".
    EXPECT_EQ (saved.loadFileAsString(), report.replace ("\r\n", "\n").replace ("\n", "\r\n"));
    EXPECT_EQ (preferences().getPreference ("lastSystemReportLocation"), saved.getFullPathName());

    // A second request builds a new report from scratch.
    preferences().setPreference ("scrollStepSize", "17");
    // Called while the report is already shown; the new text must reflect the preference set after
    // the first report.
    m.systemReportRequested();
    EXPECT_TRUE (m.systemReportPage.reportText.contains ("\nscrollStepSize: 17\n"));
    EXPECT_EQ (m.currentPage, PageIndex::systemReportPage);
}

TEST_F (InformationPagesGui, ReportOfASignedInSessionLeavesOutTheKeysOfTokensAndPasswordsOnly)
{
    // A password that is also the text of every switch that is on.
    const juce::String token ("c2Vzc2lvbi10b2tlbi0xMjM0NTY3ODkw");
    // The remembered password is "true", the same text as every switch that is on.
    rememberLogin ("ann", "true");
    store.setReply ("/api/login.php", Reply::json (juce::JSON::parse ("{\"token\": \"" + token + "\"}")));

    // A store that echoes the session in its catalog.
    store.setReply ("/api/library.php",
                    Reply::json (
                        catalog ({ { "sessionToken", token }, { "userPassword", "true" }, { "newsletter", true } })));

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_NE (currentAccount, nullptr);
    // The login reply's token is the one the catalog echoes under "sessionToken", so its absence
    // from the report covers both places.
    ASSERT_EQ (currentAccount->token, token);
    preferences().setPreference ("lastPassword", "true");

    m.systemReportRequested();
    const auto& report = m.systemReportPage.reportText;
    EXPECT_FALSE (report.contains (token));

    // Each line is left out by its key; the autoLogin and onlineMode checks below show that a
    // value equal to the password is kept.
    for (auto* key : { "sessionToken", "userPassword", "lastPassword" })
        EXPECT_FALSE (report.contains (juce::String (key) + ":")) << key;

    // The password's value is no reason to leave a line out.
    EXPECT_TRUE (report.contains ("\nautoLogin: true\n"));
    EXPECT_TRUE (report.contains ("\nonlineMode: true\n"));
    EXPECT_TRUE (report.contains (" newsletter: true\r\n"));
}

TEST_F (InformationPagesGui, TheStoredLanguageAppliesAtStartAndAChoiceOnTheShownUserPageIsAnnounced)
{
    juce::var table;
    ASSERT_TRUE (juce::JSON::parse (R"({
      "en": { "en": "English", "de": "German", "about_main_title": "About QVX Stackard", "user_main_title": "Profile" },
      "de": { "en": "Englisch", "de": "Deutsch", "about_main_title": "\u00dcber QVX Stackard", "user_main_title": "Profil" }
    })",
                                    table)
                     .wasOk());
    TextResource::getInstance()->setTable (table);
    // Written before the window opens, so the stored "de" applies at start.
    ASSERT_TRUE (writeLanguageFile ("de"));

    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));

    EXPECT_EQ (TextResource::getInstance()->getCurrentLanguage(), "de");
    EXPECT_EQ (m.aboutPage.titleLabel.getText(), juce::String (juce::CharPointer_UTF8 ("Über QVX Stackard")));
    EXPECT_EQ (m.userPage.titleLabel.getText(), "Profil");

    // On the shown user page, a choice switches every page and is announced as made there.
    AnnouncementCounter counter;
    // An account set directly makes the user button open the user page without any login request.
    currentAccount = std::make_unique<AccountRecord>();
    currentAccount->username = "ann";
    ASSERT_TRUE (click (m, m.userButton, PageIndex::userPage));
    ASSERT_TRUE (m.userPage.languageBox.isShowing());
    EXPECT_EQ (m.userPage.languageBox.getText(), "Deutsch");

    // A synchronous notification applies the choice before the next line. The expectations show id
    // 1 is English: the file, both titles and the box change together, with one announcement of
    // each kind.
    m.userPage.languageBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (getLanguageFile().loadFileAsString(), "en");
    EXPECT_EQ (m.aboutPage.titleLabel.getText(), "About QVX Stackard");
    EXPECT_EQ (m.userPage.titleLabel.getText(), "Profile");
    EXPECT_EQ (m.userPage.languageBox.getText(), "English");
    EXPECT_EQ (counter.changed, 1);
    EXPECT_EQ (counter.selected, 1);
}
