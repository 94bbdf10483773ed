/*
 * Drives the main component against a local fixture store through a session's whole life: a login
 * at start or from the login page, the catalog request with its cache and scan, keep-alives, and
 * the questions asked when any of these fails. Each test sets a canned reply per endpoint path,
 * starts the component, and waits with the fixture's helpers until requests arrive, the component
 * is idle or its timer has ticked. It then checks the recorded requests, the shown page, the
 * progress overlay, the current account, the stored login file and the dialogs asked. Replies can
 * be held back, cut, dripped or made endless, so that the transfer limits come into play.
 */
#include "DemoStore.h"
#include "platform/SystemInfo.h"
#include "settings/DataFolders.h"
#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"
#include "store/StoredLogin.h"
#include "support/StoreSessionFixture.h"
#include <gtest/gtest.h>

namespace
{
using qvxfixture::Reply;
using qvxtest::machineFieldNames;

// Adds nothing to the fixture and only gives these tests their own suite name.
class StoreSessionGui : public qvxtest::StoreSessionFixture
{
};
} // namespace

//==============================================================================
TEST_F (StoreSessionGui, AutoLoginSignsInThenFetchesCachesAndScansTheCatalog)
{
    // The spaces around the password show that the login request trims it, while the account and
    // the stored login keep it as typed.
    rememberLogin ("ann", " secret ");
    store.setReply ("/api/login.php",
                    Reply::json (juce::JSON::parse (
                        R"({"token": "tok-1", "firstname": "Ann", "lastname": "Lee", "company": "Co"})")));
    // The catalog's answer is held back until the test has seen its progress.
    auto heldCatalog = Reply::json (activeCatalog ("1.0.0", "1.0.3"));
    // A stallAfterBytes of 0 holds back the whole reply until releaseStalls, so the overlay's
    // "Fetching..." state can be observed before the catalog arrives.
    heldCatalog.stallAfterBytes = 0;
    store.setReply ("/api/library.php", heldCatalog);

    auto& m = start();

    // The remembered login is in the page; the session start sends it, showing its progress.
    EXPECT_EQ (m.loginPage.usernameEditor.getText(), "ann");
    EXPECT_EQ (m.loginPage.passwordEditor.getText(), " secret ");
    EXPECT_TRUE (m.loginPage.rememberToggle.getToggleState());
    EXPECT_TRUE (m.loginPage.autoLoginToggle.getToggleState());
    EXPECT_EQ (m.getShownPage(), &m.initialPage);
    EXPECT_TRUE (isChild (m, m.progressOverlay));
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Logging in...");
    // While the overlay is up, the page behind it is dimmed to about a tenth of its opacity.
    EXPECT_NEAR (m.initialPage.getAlpha(), 0.1f, 0.005f);

    ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
    EXPECT_TRUE (isChild (m, m.progressOverlay));
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Fetching...");
    ASSERT_NE (currentAccount, nullptr);
    // Taken once the library request has been seen, so it is a lower bound for the moment the
    // catalog answer arrives, and so for the keep-alive due time checked below.
    const auto signedInAt = juce::Time::currentTimeMillis();

    store.releaseStalls();
    ASSERT_TRUE (waitForIdle (m));
    // Once the component is idle the label still holds the text of its last step, so "Scanning..."
    // shows that the catalog was scanned after it was fetched.
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Scanning...");
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
    EXPECT_EQ (m.libraryPage.content.items.size(), 13);

    // One login, with the credentials trimmed.
    const auto logins = requestsTo ("/api/login.php");
    ASSERT_EQ (logins.size(), 1u);
    EXPECT_EQ (logins[0].method, "POST");
    // Both the order of the fields and their values are checked; "s" carries the machine
    // identifier.
    EXPECT_EQ (logins[0].fieldNames(), juce::StringArray ("username", "password", "s"));
    EXPECT_EQ (logins[0].field ("username"), "ann");
    EXPECT_EQ (logins[0].field ("password"), "secret");
    EXPECT_EQ (logins[0].field ("s"), getMachineIdentifier());

    // The catalog request with the session first, then this machine as it is.
    const auto catalogs = requestsTo ("/api/library.php");
    ASSERT_EQ (catalogs.size(), 1u);
    // The catalog request's fields are the machine fields with "t" and "s" in front. Inserting "s"
    // and then "t" at index 0 gives the order t, s, followed by the machine fields.
    auto names = machineFieldNames;
    names.insert (0, "s");
    names.insert (0, "t");
    EXPECT_EQ (catalogs[0].fieldNames(), names);
    EXPECT_EQ (catalogs[0].field ("t"), "tok-1");
    EXPECT_EQ (catalogs[0].field ("s"), getMachineIdentifier());
    EXPECT_EQ (catalogs[0].field ("client_version"), "1.0.3");
    EXPECT_EQ (catalogs[0].field ("client_build_date"), SessionRules::getBuildDate());
    EXPECT_TRUE (catalogs[0].field ("operating_system").startsWith ("Linux "))
        << catalogs[0].field ("operating_system");
    EXPECT_EQ (catalogs[0].field ("cpu_amount"), juce::String (SystemInfo::getNumCpus()));
    EXPECT_EQ (catalogs[0].field ("display_amount"), juce::String (SystemInfo::getDisplayCount()));
    EXPECT_EQ (catalogs[0].field ("display_area"), SystemInfo::getDisplayArea().toString());
    // "os" is checked as a fixed value, apart from operating_system, which is read from the
    // running system and starts with "Linux ".
    EXPECT_EQ (catalogs[0].field ("os"), "mac");

    // The account, as typed (not trimmed), and the login remembered again.
    ASSERT_NE (currentAccount, nullptr);
    EXPECT_EQ (currentAccount->username, "ann");
    EXPECT_EQ (currentAccount->password, " secret ");
    EXPECT_EQ (currentAccount->token, "tok-1");
    EXPECT_EQ (currentAccount->firstname, "Ann");
    EXPECT_EQ (currentAccount->company, "Co");
    EXPECT_EQ (m.userButton.getButtonText(), "ann");
    StoredLogin::Credentials stored;
    ASSERT_EQ (StoredLogin::read (stored), StoredLogin::ReadResult::ok);
    EXPECT_EQ (stored.password, " secret ");

    // The next keep-alive is due two hours after the catalog answer.
    EXPECT_GE (m.keepAliveDueTime, signedInAt + SessionRules::keepAlivePeriodMs);
    EXPECT_LE (m.keepAliveDueTime, juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs);

    // The cache holds the answer without the store's state; the about page got that state.
    const auto cached = juce::JSON::parse (cacheFile().loadFileAsString());
    ASSERT_TRUE (cached.isObject());
    EXPECT_EQ (cached["software"].size(), 11);
    EXPECT_FALSE (cached.hasProperty ("apiStatus"));
    EXPECT_FALSE (cached.hasProperty ("latestClientVersion"));
    EXPECT_EQ (cached["authenticated"], juce::var (0));
    EXPECT_EQ (m.aboutPage.apiVersion, "2.3.0");
    EXPECT_EQ (m.aboutPage.apiStatus, "active");
    EXPECT_EQ (m.aboutPage.minClientVersion, "1.0.0");
    EXPECT_EQ (m.aboutPage.latestClientVersion, "1.0.3");
    EXPECT_FALSE (m.aboutPage.updateAvailable);
    EXPECT_TRUE (dialogs.asked.empty());

    // The stored login's own submit does not follow the session start's login.
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.loginTransfer.isThreadRunning());
    EXPECT_EQ (requestsTo ("/api/login.php").size(), 1u);
}

TEST_F (StoreSessionGui, TheSessionThatTheFirstLaunchsConfirmationStartsShowsItsProgress)
{
    // The catalog's answer is held back until the test has seen its progress.
    auto heldCatalog = Reply::json (catalog());
    heldCatalog.stallAfterBytes = 0;
    store.setReply ("/api/library.php", heldCatalog);

    // A first launch begins on the plugin-folder page. Confirming it starts the session, and with
    // no remembered login only a catalog request follows.
    auto& m = start (Launch::first);
    m.pluginDirPage.confirmButton.triggerClick();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 1));

    EXPECT_EQ (m.getShownPage(), &m.initialPage);
    EXPECT_TRUE (isChild (m, m.progressOverlay));
    EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Fetching...");
    EXPECT_NEAR (m.initialPage.getAlpha(), 0.1f, 0.005f);

    store.releaseStalls();
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
}

TEST_F (StoreSessionGui, WithoutAReadableRememberedLoginTheStartAsksForTheCatalogWithoutSession)
{
    // "autoLogin" is on, but there is nothing to sign in with: no file, or one of another machine.
    for (auto damaged : { false, true })
    {
        SCOPED_TRACE (damaged ? "damaged file" : "no file");
        store.clearRequests();
        preferences().setPreference ("autoLogin", "true");

        // The foreign file is written only in the damaged case; when nothing is damaged, the
        // assertion passes without writing anything. Encoded for another machine, the file cannot
        // be read here.
        const auto foreign = StoredLogin::encode ({ "ann", "secret" }, "another machine");
        ASSERT_TRUE (! damaged || juce::File (getUserConfigFile()).replaceWithText (foreign));

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        EXPECT_TRUE (requestsTo ("/api/login.php").empty());
        const auto catalogs = requestsTo ("/api/library.php");
        ASSERT_EQ (catalogs.size(), 1u);
        EXPECT_EQ (catalogs[0].fieldNames(), machineFieldNames);
        EXPECT_EQ (currentAccount, nullptr);
        // A due time is set even without an account; the keep-alive test further down shows that
        // nothing is sent while nobody is signed in.
        EXPECT_NE (m.keepAliveDueTime, 0) << "due, but never sent without an account";
        EXPECT_TRUE (m.loginPage.usernameEditor.isEmpty());
        // The file that could not be used is removed. The auto-login toggle is disabled only when
        // such a file was found and rejected.
        EXPECT_FALSE (juce::File (getUserConfigFile()).exists());
        EXPECT_EQ (m.loginPage.autoLoginToggle.isEnabled(), ! damaged);
        // Drops the component so that the next round starts a new one with the changed files.
        main = nullptr;
    }
}

TEST_F (StoreSessionGui, OfflineStartSendsNothingAndScansTheCatalogInHand)
{
    rememberLogin ("ann", "secret");
    preferences().setPreference ("onlineMode", "false");
    auto& m = start();

    EXPECT_NEAR (m.initialPage.getAlpha(), 0.1f, 0.005f);
    EXPECT_EQ (m.currentPage, PageIndex::initialPage);
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (isAnyTransferRunning (m));
    // Offline, not a single request reaches the store, yet the stored login is still read into the
    // page.
    EXPECT_EQ (store.getNumRequests(), 0u);
    EXPECT_EQ (m.loginPage.usernameEditor.getText(), "ann") << "the stored login is read all the same";
}

TEST_F (StoreSessionGui, FailedLoginsAndWhatStaysOfTheCredentials)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    // A cutAfterBytes of 3 ends the connection three bytes into the reply; the case below expects
    // this to be reported as no connection.
    auto cutShort = Reply::text ("{\"token\": \"tok\"}");
    cutShort.cutAfterBytes = 3;

    struct Case
    {
        const char* what;
        Reply reply;
        const char* question; // "" when none is asked
        const char* label;
        bool credentialsKept;
    };

    const juce::String noConnection ("No connection to network. Please verify your internet connection.");
    const juce::String serverError ("Server Error. If this issue persists, please contact customer support.");
    // The text shown when the store's error text is empty comes from the program's text resource,
    // so the test reads it from the same key.
    const juce::String incorrect = TextResource::getInstance()->getText ("login_message_2");

    // Only the store's own "error" text refuses the login and forgets it, and only from a store that
    // judged the login (not a busy or failing one); every other failure keeps the password and the
    // stored login.
    const Case cases[] = {
        { "refused with the store's error", Reply::json (juce::JSON::parse (R"({"error": "Wrong password."})"), 401),
          "", "Wrong password.", false },
        { "refused with status 200", Reply::json (juce::JSON::parse (R"({"error": "Unknown user."})")), "",
          "Unknown user.", false },
        { "refused with status 403", Reply::json (juce::JSON::parse (R"({"error": "Account locked."})"), 403), "",
          "Account locked.", false },
        { "403 without a text", Reply::text ("Forbidden", 403), "", "403", true },
        { "404", Reply::text ("<html>Not found</html>", 404), "", "404", true },
        { "429", Reply::text ("Too many requests", 429), "", "429", true },
        { "502", Reply::text ("<html>Bad gateway</html>", 502), "", "502", true },
        { "503", Reply::json (juce::JSON::parse (R"({"status": "busy"})"), 503), "", "503", true },
        { "429 with the store's error", Reply::json (juce::JSON::parse (R"({"error": "Too many logins."})"), 429), "",
          "Too many logins.", true },
        { "502 with the store's error", Reply::json (juce::JSON::parse (R"({"error": "Bad gateway."})"), 502), "",
          "Bad gateway.", true },
        { "503 with the store's error", Reply::json (juce::JSON::parse (R"({"error": "Down for a moment."})"), 503), "",
          "Down for a moment.", true },
        { "an empty error", Reply::json (juce::JSON::parse (R"({"error": ""})")), "", incorrect.toRawUTF8(), true },
        { "a captive portal's page", Reply::text ("<html>Sign in to the hotel's network</html>"), "", "JSON Error",
          true },
        // Nothing judged the credentials: the page shows what failed, as the question did.
        { "no connection", cutShort, noConnection.toRawUTF8(), noConnection.toRawUTF8(), true },
        { "server error 500", Reply::text ("oops", 500), serverError.toRawUTF8(), serverError.toRawUTF8(), true },
        { "server error 400", Reply::text ("bad", 400), serverError.toRawUTF8(), serverError.toRawUTF8(), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.setReply ("/api/login.php", c.reply);
        dialogs.asked.clear();
        // Answer 0 is Cancel, so a network question ends the attempt without another request.
        dialogs.answer ({ 0 });

        m.loginPage.usernameEditor.setText ("ann");
        m.loginPage.passwordEditor.setText ("secret");
        m.loginPage.rememberToggle.setToggleState (true, juce::dontSendNotification);
        // Rewritten each round, because the refusing cases delete the stored login.
        ASSERT_TRUE (StoredLogin::write ({ "ann", "secret" }));

        // Counted before the click, so that each case checks exactly one new login request.
        const auto sent = requestsTo ("/api/login.php").size();
        m.loginPage.buttonClicked (&m.loginPage.submitButton);
        EXPECT_TRUE (isChild (m, m.progressOverlay));
        EXPECT_EQ (m.progressOverlay.getTextLabel().getText(), "Logging in...");
        ASSERT_TRUE (waitForRequests ("/api/login.php", sent + 1));
        ASSERT_TRUE (waitForIdle (m));

        EXPECT_EQ (currentAccount, nullptr);
        EXPECT_EQ (m.loginPage.descriptionLabel.getText(), c.label);
        // Every failure colours the description label with the same fixed ARGB value; the other
        // failure tests below check it too.
        EXPECT_EQ (m.loginPage.descriptionLabel.findColour (juce::Label::textColourId), juce::Colour (0xfffcc137));
        EXPECT_FLOAT_EQ (m.libraryPage.getAlpha(), 1.0f);
        EXPECT_EQ (m.loginPage.passwordEditor.getText(), c.credentialsKept ? "secret" : "");
        // The stored login file exists afterwards exactly when the case keeps the credentials.
        EXPECT_EQ (juce::File (getUserConfigFile()).existsAsFile(), c.credentialsKept);

        if (juce::String (c.question).isEmpty())
        {
            EXPECT_TRUE (dialogs.asked.empty());
        }
        else
        {
            ASSERT_EQ (dialogs.asked.size(), 1u);
            expectQuestion (dialogs.asked[0], "okCancel", Dialogs::Icon::none, "Network Error", c.question,
                            juce::StringArray ("Try again", "Cancel"));
        }

        // A "Try again" would be a posted click, delivered before the main timer's next tick.
        ASSERT_TRUE (waitForTimerTick (m));
        EXPECT_FALSE (isAnyTransferRunning (m));
        // The library request count stays at the single one made at start: a failed login fetches
        // no catalog.
        EXPECT_EQ (requestsTo ("/api/login.php").size(), sent + 1) << "cancelled: not sent again";
        EXPECT_EQ (requestsTo ("/api/library.php").size(), 1u) << "no catalog without a login";
    }
}

TEST_F (StoreSessionGui, ALoginWhileTheStoreIsStoppedShowsThatThereIsNoConnection)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (qvxtest::click (m.userButton));
    ASSERT_EQ (m.getShownPage(), &m.loginPage);

    // The user's name and password are right, but nothing listens at the store's address any more.
    pointAt ("http://127.0.0.1:" + juce::String (qvxfixture::FixtureStore::findClosedPort()));
    ASSERT_TRUE (StoredLogin::write ({ "ann", "secret" }));
    m.loginPage.usernameEditor.setText ("ann");
    m.loginPage.passwordEditor.setText ("secret");
    dialogs.answer ({ 0 });
    ASSERT_TRUE (qvxtest::click (m.loginPage.submitButton));
    // The overlay leaving the main component marks the attempt as finished.
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! isChild (m, m.progressOverlay); }));

    const juce::String noConnection ("No connection to network. Please verify your internet connection.");
    ASSERT_EQ (dialogs.asked.size(), 1u);
    expectQuestion (dialogs.asked[0], "okCancel", Dialogs::Icon::none, "Network Error", noConnection,
                    juce::StringArray ("Try again", "Cancel"));

    // Cancelled: the login page says what failed, and keeps the login for another try.
    EXPECT_EQ (m.getShownPage(), &m.loginPage);
    EXPECT_EQ (m.loginPage.descriptionLabel.getText(), noConnection);
    EXPECT_EQ (m.loginPage.descriptionLabel.findColour (juce::Label::textColourId), juce::Colour (0xfffcc137));
    EXPECT_FLOAT_EQ (m.loginPage.getAlpha(), 1.0f);
    EXPECT_EQ (m.loginPage.passwordEditor.getText(), "secret");
    EXPECT_TRUE (juce::File (getUserConfigFile()).existsAsFile());
    EXPECT_EQ (currentAccount, nullptr);
    EXPECT_TRUE (requestsTo ("/api/login.php").empty());
}

TEST_F (StoreSessionGui, TryAgainAfterAServerErrorSendsTheSameLoginAgain)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    store.setReply ("/api/login.php", Reply::text ("oops", 500));
    // Answer 1 is "Try again". onAsk swaps in a good reply while the question is being asked, so
    // the second login succeeds with a new token.
    dialogs.answer ({ 1 });
    dialogs.onAsk = [this] (const qvxtest::ScriptedDialogs::Asked&) {
        store.setReply ("/api/login.php", Reply::json (juce::JSON::parse (R"({"token": "tok-2"})")));
    };

    m.loginPage.usernameEditor.setText ("ann");
    m.loginPage.passwordEditor.setText ("secret");
    m.loginPage.buttonClicked (&m.loginPage.submitButton);

    ASSERT_TRUE (waitForRequests ("/api/login.php", 2));
    // Two catalog requests: one from the start without a session, and one after the successful
    // login carrying the new token.
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));

    const auto logins = requestsTo ("/api/login.php");
    ASSERT_EQ (logins.size(), 2u);
    EXPECT_EQ (logins[1].field ("password"), "secret");
    ASSERT_NE (currentAccount, nullptr);
    EXPECT_EQ (currentAccount->token, "tok-2");
    EXPECT_EQ (requestsTo ("/api/library.php")[1].field ("t"), "tok-2");
    // Without the remember toggle the login file is not written, even though the login succeeds.
    EXPECT_FALSE (juce::File (getUserConfigFile()).exists()) << "remember was not ticked";
}

TEST_F (StoreSessionGui, FailedLoginAtStartGoesOnWithoutAccount)
{
    struct Case
    {
        const char* what;
        Reply reply;
        bool storeCatalogFetched, credentialsKept;
    };

    // In the server-error case the start fetches no catalog at all; in every other case it goes on
    // to a catalog request without a session. Only the refusal deletes the stored login; the
    // overflowing, non-JSON and 502 answers keep it.
    const Case cases[] = {
        { "refused", Reply::json (juce::JSON::parse (R"({"error": "Wrong password."})"), 401), true, false },
        { "server error, cancelled", Reply::text ("oops", 500), false, true },
        // 80 KB that overflowed the parser's stack at every start with a remembered login.
        { "nested 40,000 deep", Reply::text (qvxtest::nestedJsonArrays (40000)), true, true },
        { "a captive portal's page", Reply::text ("<html>Sign in to the hotel's network</html>"), true, true },
        { "502", Reply::text ("<html>Bad gateway</html>", 502), true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store.clearRequests();
        // Remembered again each round, because the refusal case deletes the file.
        rememberLogin ("ann", "secret");
        store.setReply ("/api/login.php", c.reply);

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        EXPECT_EQ (currentAccount, nullptr);
        EXPECT_EQ (m.getShownPage(), &m.libraryPage);
        EXPECT_EQ (requestsTo ("/api/login.php").size(), 1u);
        const auto catalogs = requestsTo ("/api/library.php");
        EXPECT_EQ (catalogs.size(), c.storeCatalogFetched ? 1u : 0u);

        if (! catalogs.empty())
        {
            EXPECT_EQ (catalogs[0].fieldNames(), machineFieldNames);
        }

        EXPECT_EQ (juce::File (getUserConfigFile()).existsAsFile(), c.credentialsKept);
        main = nullptr;
    }
}

TEST_F (StoreSessionGui, AnErrorBesideATokenIsShownAndTheLoginGoesAheadWithTheLoginThatWasSent)
{
    // The spaces around the username show that the account and the stored login keep the form that
    // was sent, not a trimmed one.
    rememberLogin (" ann ", "secret");
    store.setReply ("/api/login.php",
                    Reply::json (juce::JSON::parse (R"({"error": "Please confirm your e-mail.", "token": "tok-3"})")));

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    // The failure is shown as for a refusal: its text, and an empty password field.
    EXPECT_EQ (m.loginPage.descriptionLabel.getText(), "Please confirm your e-mail.");
    EXPECT_EQ (m.loginPage.descriptionLabel.findColour (juce::Label::textColourId), juce::Colour (0xfffcc137));
    EXPECT_EQ (m.loginPage.passwordEditor.getText(), "");

    // Then the login goes ahead: one catalog request, with the session.
    ASSERT_NE (currentAccount, nullptr);
    EXPECT_EQ (currentAccount->token, "tok-3");
    EXPECT_EQ (currentAccount->username, " ann ");
    EXPECT_EQ (currentAccount->password, "secret");
    const auto catalogs = requestsTo ("/api/library.php");
    ASSERT_EQ (catalogs.size(), 1u);
    EXPECT_EQ (catalogs[0].field ("t"), "tok-3");
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);

    // The stored login is the one that was sent, not the emptied field.
    StoredLogin::Credentials stored;
    ASSERT_EQ (StoredLogin::read (stored), StoredLogin::ReadResult::ok);
    EXPECT_EQ (stored.username, " ann ");
    EXPECT_EQ (stored.password, "secret");
}

//==============================================================================
TEST_F (StoreSessionGui, FailedCatalogRequestsLeaveTheCatalogAndItsCache)
{
    // A one-entry cache; each case checks that it survives unchanged, both in memory and on disk.
    const juce::String cachedText (R"({ "software": [ { "title": "Cached", "type": "Plugin" } ], "bundles": [] })");

    struct Case
    {
        const char* what;
        Reply reply;
        bool closedPort;
        const char* message;
    };

    // The message is the text of the question. Most cases add a reason after "Server error, HTTP
    // status": a status number, "JSON Error" or the store's own error text. The entry-count case
    // builds maxCatalogEntries repeats of "{}," plus a closing "{}", which is one entry over the
    // limit.
    const Case cases[] = {
        { "no connection", Reply::text ("{}"), true,
          "No connection to network. Please verify your internet connection." },
        { "server 500", Reply::text ("down", 500), false, "Server error, HTTP status 500" },
        { "server 503", Reply::text ("busy", 503), false, "Server error, HTTP status 503" },
        { "not JSON", Reply::text ("<html>maintenance</html>"), false, "Server error, HTTP status JSON Error" },
        { "a JSON array", Reply::text ("[1, 2]"), false, "Server error, HTTP status JSON Error" },
        { "more entries than any store lists",
          Reply::text (R"({"software": [)" + juce::String::repeatedString ("{},", maxCatalogEntries) + "{}]}"), false,
          "Server error, the store's answer is too large." },
        { "more values than any catalog holds",
          Reply::text (R"({"software": [{"title": "A", "additionalInfo": )"
                       + qvxtest::jsonArrayOfValues ("{}", 1, maxJsonValues) + "}]}"),
          false, "Server error, the store's answer is too large." },
        { "nested 40,000 deep", Reply::text (qvxtest::nestedJsonArrays (40000)), false,
          "Server error, HTTP status JSON Error" },
        { "the store's error", Reply::json (juce::JSON::parse (R"({"error": "Catalog closed"})")), false,
          "Server error, HTTP status Catalog closed" },
        { "an object that is no catalog", Reply::json (juce::JSON::parse (R"({"apiVersion": "1.0.0"})")), false,
          "Server error, HTTP status JSON Error" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clean data with the first launch marked as done, so the start goes straight to the
        // catalog request over the cache written next.
        qvxtest::resetProgramData();
        preferences().setPreference ("firstLaunchCompleted", "true");
        cacheFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (cacheFile().replaceWithText (cachedText));
        // The no-connection case points at a closed local port; every other case points at the
        // fixture store.
        pointAt (c.closedPort ? "http://127.0.0.1:" + juce::String (qvxfixture::FixtureStore::findClosedPort())
                              : store.getOrigin());
        store.setReply ("/api/library.php", c.reply);
        dialogs.asked.clear();

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));

        ASSERT_EQ (dialogs.asked.size(), 1u);
        expectQuestion (dialogs.asked[0], "okCancel", Dialogs::Icon::none, "Network Error", c.message,
                        juce::StringArray ("Try again", "Cancel and switch to offline mode"));

        // Cancelled: offline, from the catalog in hand, whose cache is untouched.
        EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
        // Switching offline clears the keep-alive due time to 0, so no keep-alive is pending.
        EXPECT_EQ (m.keepAliveDueTime, 0);
        ASSERT_EQ (m.libraryData["software"].size(), 1);
        EXPECT_EQ (m.libraryData["software"][0]["title"].toString(), "Cached");
        EXPECT_EQ (cacheFile().loadFileAsString(), cachedText);
        main = nullptr;
    }
}

TEST_F (StoreSessionGui, AnAnswerThatStallsOrNeverEndsIsAFailureWithItsOwnQuestion)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    // The real limits are a floor of 1 KB a second for 30 s, 5 minutes for a text request and
    // 64 MB. Here an answer under a floor of 1000 bytes a second for a second is cut, with the
    // real deadline, so only the floor can end it; one over the floor is cut past 1.5 s. An endless
    // answer keeps the real ones, so only its size ends it, however busy the machine is.
    AsyncUrl::Limits quick;
    // quick cuts an answer that falls under 1000 bytes a second for one second, and caps answers
    // at 1 << 20 = 1,048,576 bytes. quickDeadline adds a 1500 ms text deadline. real keeps the
    // default floor and deadline with the same cap, so an endless reply ends by its size.
    quick.floorBytesPerSecond = 1000;
    quick.floorSeconds = 1;
    quick.maxAnswerBytes = 1 << 20;
    auto quickDeadline = quick;
    quickDeadline.textDeadlineMs = 1500;
    AsyncUrl::Limits real;
    real.maxAnswerBytes = 1 << 20;

    auto stalls = Reply::json (catalog());
    stalls.stallAfterBytes = 10;
    auto endless = Reply::text ({});
    endless.endless = true;
    // A byte every half second; and 4 KB a second, four times the floor, of a catalog of 15 KB.
    auto drips = Reply::json (catalog());
    drips.dripIntervalMs = 500;
    // At 400 bytes every 100 ms a catalog of about 15 KB needs roughly 3.75 s. It stays above the
    // floor but runs past the 1.5 s deadline, so only the deadline cuts it.
    auto keepsGoing = Reply::json (catalog());
    keepsGoing.dripIntervalMs = 100;
    keepsGoing.dripBytes = 400;

    const juce::String stopped ("The store stopped answering. Please verify your internet connection.");
    const juce::String tooLarge ("Server error, the store's answer is too large.");
    const juce::String serverError ("Server Error. If this issue persists, please contact customer support.");

    enum class Sent
    {
        rescan,    // "Rescan" in a working session
        loginPage, // the login page's submit
        start      // a start with a stored login and "autoLogin"
    };

    struct Case
    {
        const char* what;
        const char* path;
        Reply reply;
        juce::String question;
        AsyncUrl::Limits limits;
        Sent sent;
        // When set, the first question is answered "Try again", so two requests and two questions
        // are expected.
        bool tryAgainFirst = false;
    };

    // The same endless reply gives "too large" for the catalog but the generic server-error text
    // for a login, as the expected questions show.
    const Case cases[] = {
        { "catalog that stalls", "/api/library.php", stalls, stopped, quick, Sent::rescan },
        { "endless catalog", "/api/library.php", endless, tooLarge, real, Sent::rescan },
        { "login answer that stalls", "/api/login.php", stalls, stopped, quick, Sent::loginPage },
        { "endless login answer", "/api/login.php", endless, serverError, real, Sent::loginPage },
        { "catalog that drips", "/api/library.php", drips, stopped, quick, Sent::rescan, true },
        { "catalog past its end", "/api/library.php", keepsGoing, stopped, quickDeadline, Sent::rescan, true },
        { "login answer that drips", "/api/login.php", drips, stopped, quick, Sent::start },
        { "login answer past its end", "/api/login.php", keepsGoing, stopped, quickDeadline, Sent::start },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both transfers get the case's limits, since one case may go through the login and the
        // next through the catalog.
        m.libraryTransfer.setLimits (c.limits);
        m.loginTransfer.setLimits (c.limits);
        store.setReply (c.path, c.reply);
        store.clearRequests();
        dialogs.asked.clear();
        const auto numQuestions = c.tryAgainFirst ? 2u : 1u;
        // For tryAgainFirst the answers are 1 and then 0: try again once, then cancel.
        dialogs.answer (c.tryAgainFirst ? std::initializer_list<int> { 1, 0 } : std::initializer_list<int> { 0 });
        // Reset each round, because cancelling a catalog question switches the program offline.
        preferences().setPreference ("onlineMode", "true");

        if (c.sent == Sent::loginPage)
        {
            m.loginPage.usernameEditor.setText ("ann");
            m.loginPage.passwordEditor.setText ("secret");
            m.loginPage.buttonClicked (&m.loginPage.submitButton);
        }
        else if (c.sent == Sent::start)
        {
            rememberLogin ("ann", "secret");
            // Loads the remembered login into the page and starts a session, as a start with
            // auto-login does, on the component already running.
            m.loginPage.loadStoredCredentials();
            m.startSession();
        }
        else
        {
            m.refreshLibrary();
        }

        // Waits up to 20000 ms, because the stalled, dripping and endless answers take seconds
        // before they are cut.
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return dialogs.asked.size() >= numQuestions; }, 20000));
        ASSERT_TRUE (waitForIdle (m));
        ASSERT_EQ (dialogs.asked.size(), numQuestions);
        // A login question offers a plain Cancel, while a catalog question offers switching to
        // offline mode.
        const auto isLogin = juce::String (c.path) == "/api/login.php";

        for (auto& asked : dialogs.asked)
            expectQuestion (asked, "okCancel", Dialogs::Icon::none, "Network Error", c.question,
                            isLogin ? juce::StringArray ("Try again", "Cancel")
                                    : juce::StringArray ("Try again", "Cancel and switch to offline mode"));

        // "Try again" asked again; "Cancel" left the catalog in hand on the library page.
        EXPECT_EQ (requestsTo (c.path).size(), numQuestions);
        // The catalog from the test's start survives every failure: 11 software entries making 13
        // rows.
        EXPECT_EQ (m.getShownPage(), &m.libraryPage);
        EXPECT_EQ (m.libraryData["software"].size(), 11);
        EXPECT_EQ (m.libraryPage.content.items.size(), 13u);

        // Nothing was said about the credentials: they stay for another try, and the login page
        // says what failed.
        if (c.sent == Sent::loginPage)
        {
            EXPECT_EQ (m.loginPage.passwordEditor.getText(), "secret");
            EXPECT_EQ (m.loginPage.descriptionLabel.getText(), c.question);
        }
    }
}

TEST_F (StoreSessionGui, ACatalogThatAlsoCarriesAnErrorTextIsTaken)
{
    // The catalog also carries an "error" text, yet it is taken and cached without any question,
    // and the program stays online.
    store.setReply ("/api/library.php", Reply::json (catalog ({ { "error", "Some prices are out of date." } })));
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_EQ (preferences().getPreference ("onlineMode"), "true");
    EXPECT_EQ (m.libraryData["software"].size(), 11);
    EXPECT_EQ (juce::JSON::parse (cacheFile().loadFileAsString())["software"].size(), 11);
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
}

TEST_F (StoreSessionGui, TheCatalogAnswerIsReadAwayFromTheWindow)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    // An answer of tens of megabytes takes seconds to parse and to cache: the window's own call
    // only hands it over, and the catalog in hand stays until the reader is done.
    auto next = catalog();
    // A marker property tells the new catalog from the one in hand. Right after the direct
    // requestFinished call the reader is busy and libraryData still lacks the marker, so the parse
    // happens away from this call.
    next.getDynamicObject()->setProperty ("catalog", "next");
    m.requestFinished (&m.libraryTransfer, juce::JSON::toString (next));
    EXPECT_TRUE (m.catalogReader.isBusy());
    EXPECT_FALSE (m.libraryData.hasProperty ("catalog"));

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return m.libraryData["catalog"] == juce::var ("next"); }));
    // The reader can still be busy after libraryData has changed; the cache file is expected to
    // hold the new catalog only once the reader is idle.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! m.catalogReader.isBusy(); }));
    EXPECT_EQ (juce::JSON::parse (cacheFile().loadFileAsString())["catalog"], juce::var ("next"));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (m.getShownPage(), &m.libraryPage);
}

TEST_F (StoreSessionGui, TryAgainAfterAFailedCatalogRequestAsksAgain)
{
    store.setReply ("/api/library.php", Reply::text ("down", 500));
    // Answer 1 is "Try again", and onAsk sets a good catalog reply as the question is asked. So
    // one question is asked, two requests are sent, and online mode is kept.
    dialogs.answer ({ 1 });
    dialogs.onAsk = [this] (const qvxtest::ScriptedDialogs::Asked&) {
        store.setReply ("/api/library.php", Reply::json (catalog()));
    };

    auto& m = start();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));

    EXPECT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (preferences().getPreference ("onlineMode"), "true");
    EXPECT_EQ (m.libraryData["software"].size(), 11);
    EXPECT_TRUE (cacheFile().existsAsFile());
}

TEST_F (StoreSessionGui, MaintenanceSwitchesToOfflineButStillCachesAndScans)
{
    auto& m = startSignedIn();
    ASSERT_NE (currentAccount, nullptr);

    store.setReply ("/api/library.php",
                    Reply::json (catalog ({ { "apiStatus", "maintenance" },
                                            { "latestClientVersion", "1.0.9" },
                                            { "minClientVersion", "1.0.9" } })));
    // The cache is deleted first, so its presence afterwards shows that the maintenance answer was
    // still cached.
    cacheFile().deleteFile();
    m.refreshLibrary();
    ASSERT_TRUE (waitForRequests ("/api/library.php", 2));
    ASSERT_TRUE (waitForIdle (m));

    EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
    EXPECT_EQ (currentAccount, nullptr);
    EXPECT_EQ (m.userButton.getButtonText(), "Login");
    ASSERT_EQ (dialogs.asked.size(), 1u);
    expectQuestion (dialogs.asked[0], "message", Dialogs::Icon::none, "Online mode restricted",
                    "Server currently in maintenance mode, switching to offline mode.\n\r"
                    "This probably won't last very long, please try turning online mode on in a few minutes.",
                    juce::StringArray (""));

    // No version check in maintenance (the required 1.0.9 asks nothing); catalog cached and scanned.
    EXPECT_EQ (m.aboutPage.apiStatus, "");
    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (m.libraryPage.content.items.size(), 13);
    EXPECT_TRUE (juce::File (getUserConfigFile()).existsAsFile()) << "the stored login stays";
}

//==============================================================================
TEST_F (StoreSessionGui, KeepAliveKeepsTheSessionOrDropsIt)
{
    auto& m = startSignedIn();
    const auto keepAlives = [this] { return requestsTo ("/api/keepAlive.php").size(); };

    // Confirmed: due again two hours later.
    store.setReply ("/api/keepAlive.php", Reply::text ("1"));
    // A due time of 1 lies in the past, so the next timer tick sends a keep-alive.
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (waitForRequests ("/api/keepAlive.php", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.keepAliveInFlight; }));
    const auto request = requestsTo ("/api/keepAlive.php")[0];
    EXPECT_EQ (request.fieldNames(), juce::StringArray ("t", "s"));
    EXPECT_EQ (request.field ("t"), "tok-1");
    EXPECT_EQ (request.field ("s"), getMachineIdentifier());
    // The confirmed keep-alive pushes the due time a full period ahead; the 60000 ms taken off
    // allows up to a minute of delay in the test.
    EXPECT_GT (m.keepAliveDueTime, juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs - 60000);
    EXPECT_NE (currentAccount, nullptr);

    // Not sent offline, nor a second one while one is under way.
    preferences().setPreference ("onlineMode", "false");
    // Offline, a keep-alive that is due is not sent, and the count stays at one.
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.keepAliveTransfer.isThreadRunning());
    EXPECT_EQ (keepAlives(), 1u);
    preferences().setPreference ("onlineMode", "true");

    // The store holds the second one's answer back while it is due again.
    auto held = Reply::text ("1");
    held.stallAfterBytes = 0;
    store.setReply ("/api/keepAlive.php", held);
    ASSERT_TRUE (waitForRequests ("/api/keepAlive.php", 2));
    // Due again while the second one's answer is held back: the timer tick sends no third request
    // while one is in flight.
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_TRUE (m.keepAliveInFlight);
    EXPECT_EQ (keepAlives(), 2u);
    store.releaseStalls();
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.keepAliveInFlight; }));

    // Anything but "1": offline, signed out, the catalog in hand scanned again (the scan puts back
    // the key taken away here).
    store.setReply ("/api/keepAlive.php", Reply::text ("true"));
    // Removed so that its return shows the catalog in hand was scanned again after the session was
    // dropped.
    m.libraryData.getDynamicObject()->removeProperty ("ownsAllProducts");
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return currentAccount == nullptr; }));
    EXPECT_FALSE (m.keepAliveInFlight);
    // Dropping the session clears both the in-flight flag and the due time.
    EXPECT_EQ (m.keepAliveDueTime, 0);
    EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
    EXPECT_EQ (m.userButton.getButtonText(), "Login");
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (qvxtest::pumpUntil ([&m] { return m.libraryData.hasProperty ("ownsAllProducts"); })) << "scanned";
    EXPECT_TRUE (dialogs.asked.empty());

    // Nobody signed in: nothing is sent.
    preferences().setPreference ("onlineMode", "true");
    const auto before = keepAlives();
    // The account was dropped above, so even with online mode back on nothing is sent.
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.keepAliveTransfer.isThreadRunning());
    EXPECT_EQ (keepAlives(), before);
}

TEST_F (StoreSessionGui, FailedKeepAliveEndsTheSessionAndAsks)
{
    for (auto tryAgain : { false, true })
    {
        SCOPED_TRACE (tryAgain ? "Try Again" : "Switch to offline mode");
        store.clearRequests();
        auto& m = startSignedIn();

        // A status of 500 with an empty body makes the keep-alive fail.
        store.setReply ("/api/keepAlive.php", Reply::text ("", 500));
        dialogs.asked.clear();
        dialogs.answer ({ tryAgain ? 1 : 0 });
        // Seen as the question is asked: "Try Again" sends the login at once, and its answer may
        // arrive before the wait below returns.
        bool signedOutWhenAsked = false, inFlightWhenAsked = true;
        juce::int64 dueTimeWhenAsked = -1;
        // Captured while the question is asked, because "Try Again" logs in at once and may
        // restore the account before the wait returns.
        dialogs.onAsk = [&] (const qvxtest::ScriptedDialogs::Asked&) {
            signedOutWhenAsked = currentAccount == nullptr;
            inFlightWhenAsked = m.keepAliveInFlight;
            dueTimeWhenAsked = m.keepAliveDueTime;
        };

        m.libraryData.getDynamicObject()->removeProperty ("ownsAllProducts");
        m.keepAliveDueTime = 1;
        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! dialogs.asked.empty(); }));
        EXPECT_TRUE (signedOutWhenAsked);
        expectQuestion (dialogs.asked[0], "okCancel", Dialogs::Icon::none, "Network Error", "Failed to refresh token.",
                        juce::StringArray ("Try Again", "Switch to offline mode"));
        EXPECT_FALSE (inFlightWhenAsked);
        // By the time the question is asked the session is already gone, with no keep-alive in
        // flight and none due.
        EXPECT_EQ (dueTimeWhenAsked, 0);

        if (tryAgain)
        {
            // The login page sends the last login again, which opens a new session.
            ASSERT_TRUE (waitForRequests ("/api/login.php", 2));
            ASSERT_TRUE (qvxtest::pumpUntil ([] { return currentAccount != nullptr; }));
            // The login sent again carries the password of the session's earlier login.
            EXPECT_EQ (requestsTo ("/api/login.php")[1].field ("password"), "secret");
            EXPECT_EQ (preferences().getPreference ("onlineMode"), "true");
        }
        else
        {
            ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.libraryData.hasProperty ("ownsAllProducts"); }));
            EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
            EXPECT_EQ (currentAccount, nullptr);
        }

        ASSERT_TRUE (waitForIdle (m));
        // Clears the hook that captures this round's component, drops the component and the
        // account, and restores online mode before the next round.
        dialogs.onAsk = nullptr;
        main = nullptr;
        clearAccount();
        preferences().setPreference ("onlineMode", "true");
    }
}

//==============================================================================
TEST_F (StoreSessionGui, SaleBadgeShowsOnTheLibraryPageWhileSomethingIsLeftToBuy)
{
    // A discountRate of 0.8 is shown as "20% OFF", that is (1 − 0.8) × 100. The colour text
    // becomes the ARGB colour 0xffe8533a.
    store.setReply ("/api/library.php",
                    Reply::json (catalog ({ { "discount", "Winter" },
                                            { "discountTime", "until Sunday" },
                                            { "discountRate", "0.8" },
                                            { "discountColour", "ffe8533a" } })));
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.discountBadge.isVisible(); }));

    EXPECT_EQ (m.discountBadge.getTooltip(), "It's Winter SALE, until Sunday!");
    EXPECT_EQ (m.discountBadge.upperText, "Winter");
    EXPECT_EQ (m.discountBadge.lowerText, "20% OFF");
    EXPECT_EQ (m.discountBadge.badgeColour, juce::Colour (0xffe8533a));

    // The badge draws in its colour (the star's inner fill is that colour, darkened).
    const auto snapshot = m.createComponentSnapshot (m.discountBadge.getBounds());
    // Only pixels that exactly match the darkened badge colour are counted; more than 100 of them
    // show that the badge is drawn in that colour.
    const auto inner = m.discountBadge.badgeColour.darker (0.65f);
    int innerPixels = 0;

    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            innerPixels += snapshot.getPixelAt (x, y) == inner ? 1 : 0;

    EXPECT_GT (innerPixels, 100);

    // Its texts are those of the moment it appeared; away from the library page it goes.
    m.libraryData.getDynamicObject()->setProperty ("discount", "Spring");
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_EQ (m.discountBadge.upperText, "Winter");

    m.showPage (PageIndex::aboutPage);
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.discountBadge.isVisible(); }));
    // Shown again, the badge reads its texts afresh, which is why the new name appears.
    m.showPage (PageIndex::libraryPage);
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.discountBadge.isVisible(); }));
    EXPECT_EQ (m.discountBadge.upperText, "Spring");

    // A user who owns everything sees no sale; nor does anyone when the sale has no name.
    m.libraryData.getDynamicObject()->setProperty ("ownsAllProducts", true);
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.discountBadge.isVisible(); }));
    m.libraryData.getDynamicObject()->setProperty ("ownsAllProducts", false);
    m.libraryData.getDynamicObject()->setProperty ("discount", "");
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_FALSE (m.discountBadge.isVisible());
}

//==============================================================================
TEST_F (StoreSessionGui, SignsIntoTheDemoStoreThroughTheLoginPage)
{
    // The demo store answers through the fixture store, with data from its default folder; an
    // empty error means that the data loaded.
    qvxfixture::DemoStore demo (store, qvxfixture::DemoStore::getDefaultFolder());
    ASSERT_EQ (demo.getError(), "");

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    // Without a session the demo catalog lists five software entries.
    EXPECT_EQ (m.libraryData["software"].size(), 5);

    m.buttonClicked (&m.userButton);
    EXPECT_EQ (m.getShownPage(), &m.loginPage);

    // A wrong password: the demo store's own message.
    m.loginPage.usernameEditor.setText ("demo");
    m.loginPage.passwordEditor.setText ("wrong");
    m.loginPage.buttonClicked (&m.loginPage.submitButton);
    // A refusal empties the password field, so the test waits for that before reading the message.
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.loginPage.passwordEditor.isEmpty(); }));
    EXPECT_EQ (m.loginPage.descriptionLabel.getText(), "Incorrect username or password.");

    m.loginPage.passwordEditor.setText ("stackard");
    m.loginPage.rememberToggle.setToggleState (true, juce::dontSendNotification);
    m.loginPage.buttonClicked (&m.loginPage.submitButton);
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return currentAccount != nullptr; }));
    ASSERT_TRUE (waitForIdle (m));

    EXPECT_EQ (currentAccount->firstname, "Dana");
    EXPECT_EQ (m.userButton.getButtonText(), "demo");
    EXPECT_TRUE (juce::File (getUserConfigFile()).existsAsFile());

    // The catalog of the signed-in account: it owns Ferrule Compressor.
    bool ownsFerrule = false;

    // Looks up the entry with the product code FRLC; in the signed-in account's catalog its
    // hasLicense is true.
    for (auto& product : *m.libraryData["software"].getArray())
        if (product["productCode"].toString() == "FRLC")
            ownsFerrule = (bool) product["hasLicense"];

    EXPECT_TRUE (ownsFerrule);

    // The demo store confirms the session's keep-alive.
    m.keepAliveDueTime = 1;
    ASSERT_TRUE (waitForRequests ("/api/keepAlive.php", 1));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return ! m.keepAliveInFlight; }));
    EXPECT_NE (currentAccount, nullptr);
    // Once the demo store confirms the keep-alive, the account stays and the next keep-alive lies
    // in the future.
    EXPECT_GT (m.keepAliveDueTime, juce::Time::currentTimeMillis());
}
