/*
 * Checks that a catalog answer reporting maintenance, with no product lists, switches the program
 * offline and signs it out, while the library already in hand and its cache file stay as they
 * were. The answer comes either from a rescan after a normal signed-in start, or as the very first
 * catalog of a start that signs in with a remembered login over a catalog cache. The cache text
 * and the library's titles are read before the wait, so the checks after it compare against the
 * state the maintenance answer met.
 */
#include "settings/DataFolders.h"
#include "store/AccountRecord.h"
#include "support/StoreSessionFixture.h"

#include <gtest/gtest.h>

namespace
{
using qvxfixture::Reply;

class StoreMaintenanceGui : public qvxtest::StoreSessionFixture
{
protected:
    // Gathers the titles of the bundles first and then of the software, so two catalogs compare as
    // ordered lists. A list that is missing or is not an array adds nothing.
    static juce::StringArray titlesOf (const juce::var& catalog)
    {
        juce::StringArray titles;

        for (auto* list : { "bundles", "software" })
            if (auto* records = catalog[list].getArray())
                for (auto& record : *records)
                    titles.add (record["title"].toString());

        return titles;
    }
};
} // namespace

TEST_F (StoreMaintenanceGui, MaintenanceWithoutProductsGoesOfflineAndKeepsTheLibraryAndItsCache)
{
    // What a store in maintenance may send: its state, and no products.
    const auto maintenance = Reply::text (R"({"apiStatus": "maintenance", "apiVersion": "1.0.0"})");
    const juce::String cachedText (
        R"({ "software": [ { "title": "Cached A", "type": "Plugin" }, { "title": "Cached B", "type": "Plugin" } ],
             "bundles": [] })");

    struct Case
    {
        const char* what;
        bool signedInFirst; // signed in with the store's library shown, then a rescan; else at the start
        int rows;
    };

    // The row counts differ because the cache written for the first case holds two entries, while
    // the fixture's full catalog fills thirteen rows on the library page.
    const Case cases[] = { { "at the start, signing in with the remembered login", false, 2 },
                           { "signed in, with the store's library shown", true, 13 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from wiped program data, so the cache, stored login and preferences of
        // the previous case cannot leak into this one.
        qvxtest::resetProgramData();
        store.clearRequests();
        dialogs.asked.clear();
        store.setReply ("/api/library.php", Reply::json (catalog()));
        MainComponent* m = nullptr;

        if (c.signedInFirst)
        {
            // The fixture's catalog is fetched once at sign-in, and then the maintenance reply is
            // set before the rescan. That is why two library requests are awaited below in this
            // case and one in the other.
            m = &startSignedIn();
            store.setReply ("/api/library.php", maintenance);
            m->refreshLibrary();
        }
        else
        {
            cacheFile().getParentDirectory().createDirectory();
            ASSERT_TRUE (cacheFile().replaceWithText (cachedText));
            rememberLogin ("ann", "secret");
            store.setReply ("/api/login.php", Reply::json (juce::JSON::parse (R"({"token": "tok-1"})")));
            store.setReply ("/api/library.php", maintenance);
            m = &start();
        }

        // Read before the wait, so the comparison below shows that the maintenance answer left the
        // cache file as it was.
        const auto cacheBefore = cacheFile().loadFileAsString();
        const auto titlesBefore =
            c.signedInFirst ? titlesOf (m->libraryData) : juce::StringArray ("Cached A", "Cached B");
        ASSERT_TRUE (waitForRequests ("/api/library.php", c.signedInFirst ? 2 : 1));
        ASSERT_TRUE (waitForIdle (*m));

        // Offline and signed out, with the store's message.
        EXPECT_EQ (preferences().getPreference ("onlineMode"), "false");
        EXPECT_EQ (currentAccount, nullptr);
        EXPECT_EQ (m->userButton.getButtonText(), "Login");
        ASSERT_EQ (dialogs.asked.size(), 1u);
        expectQuestion (dialogs.asked[0], "message", Dialogs::Icon::none, "Online mode restricted",
                        "Server currently in maintenance mode, switching to offline mode.\n\r"
                        "This probably won't last very long, please try turning online mode on in a few minutes.",
                        juce::StringArray (""));

        // The library and its cache are the ones in hand, not an empty catalog.
        EXPECT_EQ (titlesOf (m->libraryData), titlesBefore);
        EXPECT_EQ (m->libraryPage.content.items.size(), c.rows);
        EXPECT_EQ (m->getShownPage(), &m->libraryPage);
        EXPECT_EQ (cacheFile().loadFileAsString(), cacheBefore);
        EXPECT_TRUE (juce::File (getUserConfigFile()).existsAsFile()) << "the stored login stays";
        // Drops the main component so that the next case's start builds a new one from the freshly
        // reset data.
        main = nullptr;
    }
}
