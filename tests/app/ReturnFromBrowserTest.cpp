#include "settings/DataFolders.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "support/RecordingDesktop.h"
#include "support/StoreSessionFixture.h"

#include <gtest/gtest.h>

namespace
{
/** The questions the main component asks when its window gets the focus back after the store's
    checkout or download-code page was opened in the browser. */
class ReturnFromBrowserGui : public qvxtest::StoreSessionFixture
{
protected:
    struct Kind
    {
        const char* name;
        std::function<void (MainComponent&)> leave; // what sent the user to the browser
        const char* alwaysKey;
        const char* signedOutTitle;
        const char* signedOutMessage;
        const char* signedInTitle;
        const char* signedInMessage;
    };

    const Kind checkout {
        "checkout",
        [] (MainComponent& m) { m.libraryPage.buttonClicked (&m.libraryPage.checkoutBar.checkoutButton); },
        "alwaysRefreshAfterReturnFromCheckout",
        "Checkout Completed?",
        "If your purchased for the first time, make sure to watch your email inbox for a confirmation "
        "e-mail. It contains your account details, use these to log into your account.\n\rIn case of "
        "any issues, do not hesitate to contact customer support.",
        "Library Rescan After Checkout",
        "Would you like rescan your library?\n\rA rescan can also be triggered via the main menu: "
        "Installations > Rescan"
    };

    const Kind downloadCode {
        "download code",
        [] (MainComponent& m) { MainComponent::menuItemChosen (MainMenuId::redeemDownloadCode, &m); },
        "alwaysRefreshAfterRedeem",
        "Download Code Redeemed?",
        "If you redeemed a download code, log in to retrieve your licenses.",
        "Download Code Redeemed?",
        "Rescan your library to retrieve your licenses.\n\rA rescan can also be triggered via the "
        "main menu: Installations > Rescan"
    };

    static void comeBack (MainComponent& m) { m.focusGained (juce::Component::focusChangedDirectly); }

    static bool nothingPending (MainComponent& m) { return ! m.libraryPage.checkoutPending && ! m.downloadCodePending; }

    qvxtest::RecordingDesktop desktop;
};
} // namespace

TEST_F (ReturnFromBrowserGui, SignedOutReturnOffersTheLoginPage)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    const auto requestsBefore = store.getNumRequests();

    for (auto* kind : { &checkout, &downloadCode })
    {
        for (auto goToLogin : { true, false })
        {
            SCOPED_TRACE (juce::String (kind->name) + (goToLogin ? ", go to login" : ", cancel"));
            preferences().setPreference ("onlineMode", "false");
            m.showPage (PageIndex::libraryPage);
            dialogs.asked.clear();
            dialogs.answer ({ goToLogin ? 1 : 0 });

            kind->leave (m);
            comeBack (m);

            ASSERT_EQ (dialogs.asked.size(), 1u);
            expectQuestion (dialogs.asked[0], "okCancel", Dialogs::Icon::warning, kind->signedOutTitle,
                            kind->signedOutMessage, { "Go to Login page", "Cancel" });
            EXPECT_TRUE (nothingPending (m));
            EXPECT_EQ (preferences().getPreference ("onlineMode"), goToLogin ? "true" : "false");
            EXPECT_EQ (m.currentPage, goToLogin ? PageIndex::loginPage : PageIndex::libraryPage);
        }
    }

    // The user logs in on the page: nothing went to the store, nothing was scanned.
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_EQ (store.getNumRequests(), requestsBefore);
    EXPECT_FALSE (m.installationAnalyzer.isThreadRunning());
}

TEST_F (ReturnFromBrowserGui, SignedInReturnRescansAsAnsweredAndAlwaysRescanIsRemembered)
{
    auto& m = startSignedIn();

    // For each kind in turn: Cancel, "Ok, rescan", "Always rescan", then no question at all. The
    // checkout's "always" does not reach the download code: its first return still asks.
    for (auto* kind : { &checkout, &downloadCode })
    {
        struct Step
        {
            int answer; // -1: no question expected
            size_t rescans;
            const char* always;
        };

        for (auto step : { Step { 0, 0, "" }, Step { 1, 1, "" }, Step { 2, 1, "true" }, Step { -1, 1, "true" } })
        {
            SCOPED_TRACE (juce::String (kind->name) + ", answer " + juce::String (step.answer));
            dialogs.asked.clear();
            store.clearRequests();

            if (step.answer >= 0)
                dialogs.answer ({ step.answer });

            kind->leave (m);
            comeBack (m);
            EXPECT_TRUE (nothingPending (m));

            if (step.answer >= 0)
            {
                ASSERT_EQ (dialogs.asked.size(), 1u);
                expectQuestion (dialogs.asked[0], "yesNoCancel", Dialogs::Icon::warning, kind->signedInTitle,
                                kind->signedInMessage, { "Ok, rescan", "Always rescan", "Cancel" });
            }
            else
            {
                EXPECT_TRUE (dialogs.asked.empty());
            }

            // Online, a rescan is a new catalog from the store (with the session), then its scan.
            if (step.rescans > 0)
            {
                ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
            }

            ASSERT_TRUE (waitForIdle (m));
            ASSERT_TRUE (waitForTimerTick (m));
            EXPECT_EQ (requestsTo ("/api/library.php").size(), step.rescans);
            EXPECT_EQ (preferences().getPreference (kind->alwaysKey), step.always);
        }
    }
}

TEST_F (ReturnFromBrowserGui, OneQuestionPerFocusGainCheckoutFirstAndNoneWithoutAVisit)
{
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    comeBack (m);
    EXPECT_TRUE (dialogs.asked.empty());

    checkout.leave (m);
    downloadCode.leave (m);

    comeBack (m);
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].title, checkout.signedOutTitle);
    EXPECT_TRUE (m.downloadCodePending);

    comeBack (m);
    ASSERT_EQ (dialogs.asked.size(), 2u);
    EXPECT_EQ (dialogs.asked[1].message, downloadCode.signedOutMessage);

    // The focus that comes back once the question is answered asks nothing more.
    comeBack (m);
    comeBack (m);
    EXPECT_EQ (dialogs.asked.size(), 2u);
}

TEST_F (ReturnFromBrowserGui, ActivatingTheRealWindowAsksOnce)
{
    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));

    // Another window takes the focus, as the browser would.
    juce::DocumentWindow browser ("browser", juce::Colours::black, 0);
    browser.setBounds (800, 600, 200, 150);
    browser.setVisible (true);

    // X maps a new window a little later, and only a mapped window can take the focus.
    auto toBrowser = [&] {
        return qvxtest::pumpUntil ([&] {
            browser.toFront (true);
            return browser.isActiveWindow() && ! window->isActiveWindow();
        });
    };
    auto toProgram = [&] {
        return qvxtest::pumpUntil ([&] {
            window->toFront (true);
            return window->isActiveWindow() && m.hasKeyboardFocus (false);
        });
    };

    ASSERT_TRUE (toProgram());

    for (auto* kind : { &downloadCode, &checkout })
    {
        SCOPED_TRACE (kind->name);
        dialogs.asked.clear();
        kind->leave (m);

        ASSERT_TRUE (toBrowser());
        EXPECT_TRUE (dialogs.asked.empty()) << "leaving the window asks nothing";

        ASSERT_TRUE (toProgram());
        ASSERT_TRUE (waitForTimerTick (m));
        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_EQ (dialogs.asked[0].title, kind->signedOutTitle);
        EXPECT_TRUE (nothingPending (m));
    }

    ASSERT_EQ (desktop.openedAddresses.size(), 2);
    EXPECT_EQ (desktop.openedAddresses[0], store.getOrigin() + "/downloadcode/");
    EXPECT_TRUE (desktop.openedAddresses[1].startsWith (store.getOrigin() + "/api/checkout.php"));
}

TEST_F (ReturnFromBrowserGui, AReturnPendingWhenTheWindowClosesAsksNothing)
{
    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));

    // A widget of the library page holds the keyboard focus when the window closes: JUCE hands the
    // focus to the main component as the page goes, while the main component is being taken apart.
    m.libraryPage.checkoutPending = true;
    m.libraryPage.filterComboBox.grabKeyboardFocus();
    ASSERT_TRUE (m.libraryPage.filterComboBox.hasKeyboardFocus (true));
    dialogs.asked.clear();

    window.reset();
    EXPECT_TRUE (dialogs.asked.empty());
}

TEST_F (ReturnFromBrowserGui, EveryAddressOrFolderNoOpenerCouldOpenIsShownAndTheReturnAsksNothing)
{
    auto& m = startSignedIn();
    const juce::File makerFolder (getMakerFolder());
    ASSERT_TRUE (makerFolder.createDirectory());
    desktop.launcherFails = true;

    struct Opener
    {
        juce::String name;
        std::function<void()> open;
        juce::String shownStart; // how the address or folder in the message starts
        const char* title;
    };

    const Opener openers[] = {
        { "checkout", [&] { checkout.leave (m); },
          store.getOrigin() + "/api/checkout.php?t=tok-1&s=", "Web Browser Not Available" },
        { "download code", [&] { downloadCode.leave (m); }, DownloadCodePageUrl.toString (true),
          "Web Browser Not Available" },
        { "maker folder", [&] { m.preferencesPage.buttonClicked (&m.preferencesPage.openFolderButton); },
          makerFolder.getFullPathName(), "File Manager Not Available" },
        // The pages' links, clicked as a user clicks them.
        { "lost password", [&] { m.loginPage.forgotPasswordLink.triggerClick(); }, LostPasswordPageUrl.toString (true),
          "Web Browser Not Available" },
        { "about: website", [&] { m.aboutPage.websiteLink.triggerClick(); }, MakerHomePageUrl.toString (true),
          "Web Browser Not Available" },
        { "about: support", [&] { m.aboutPage.supportLink.triggerClick(); }, ContactPageUrl.toString (true),
          "Web Browser Not Available" },
        { "edit profile",
          [&] {
              m.showPage (PageIndex::userPage);
              m.userPage.editProfileLink.triggerClick();
          },
          StoreLoginPageUrl.toString (true) + "?t=tok-1&s=", "Web Browser Not Available" },
    };

    // And every page of the main menu.
    const std::pair<int, const juce::URL*> menuPages[] = {
        { MainMenuId::website, &MakerHomePageUrl },
        { MainMenuId::facebook, &FacebookPageUrl },
        { MainMenuId::twitter, &TwitterPageUrl },
        { MainMenuId::youtube, &YoutubePlaylistUrl },
        { MainMenuId::knowledgeBase, &KnowledgeBasePageUrl },
        { MainMenuId::manual, &ManualPageUrl },
        { MainMenuId::bugReport, &BugReportPageUrl },
        { MainMenuId::supportRequest, &ContactPageUrl },
    };
    std::vector<Opener> allOpeners (std::begin (openers), std::end (openers));

    for (auto& [id, page] : menuPages)
        allOpeners.push_back ({ "menu item " + juce::String (id),
                                [&m, id = id] { MainComponent::menuItemChosen (id, &m); }, page->toString (true),
                                "Web Browser Not Available" });

    // Each fails at once, and late: after it had counted as started, as a slowed-down xdg-open does.
    for (auto late : { false, true })
    {
        for (const auto& opener : allOpeners)
        {
            SCOPED_TRACE (opener.name + (late ? ", late" : ""));
            dialogs.asked.clear();
            desktop.failedLaunches.clear();
            desktop.failsLate = late;

            opener.open();

            // A late failure: the page counted as open until the opener failed.
            if (late && (opener.name == "checkout" || opener.name == "download code"))
            {
                EXPECT_FALSE (nothingPending (m));
            }

            ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! dialogs.asked.empty(); }));
            ASSERT_EQ (desktop.failedLaunches.size(), 1);
            EXPECT_TRUE (desktop.failedLaunches[0].startsWith (opener.shownStart)) << desktop.failedLaunches[0];

            // The whole address, so that the user can open it by hand; "Copy" puts it on the clipboard.
            ASSERT_EQ (dialogs.asked.size(), 1u);
            EXPECT_EQ (dialogs.asked[0].kind, "message");
            EXPECT_EQ (dialogs.asked[0].title, opener.title);
            EXPECT_EQ (dialogs.asked[0].text, desktop.failedLaunches[0]);
            ASSERT_TRUE (dialogs.asked[0].copyText != nullptr);
            desktop.clipboard.clear();
            dialogs.asked[0].copyText (dialogs.asked[0].text);
            EXPECT_EQ (desktop.clipboard, desktop.failedLaunches[0]);

            // Nothing was bought or redeemed: coming back asks nothing.
            EXPECT_TRUE (nothingPending (m));
            comeBack (m);
            EXPECT_EQ (dialogs.asked.size(), 1u);
        }
    }

    // A rescan the user asks for from the menu is the only one, and nothing is asked about it.
    store.clearRequests();
    MainComponent::menuItemChosen (MainMenuId::rescan, &m);
    comeBack (m);
    ASSERT_TRUE (waitForRequests ("/api/library.php", 1));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_EQ (requestsTo ("/api/library.php").size(), 1u);
    EXPECT_EQ (dialogs.asked.size(), 1u);

    // With a browser the checkout counts again, and its return asks once.
    desktop.launcherFails = false;
    desktop.failsLate = false;
    dialogs.asked.clear();
    checkout.leave (m);
    comeBack (m);
    comeBack (m);
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].title, checkout.signedInTitle);
}
