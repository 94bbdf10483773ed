// The main component's library part: the scan's progress, the long texts of a hostile store, and
// the hint to log in.

#include "core/DisplayText.h"
#include "settings/DataFolders.h"
#include "store/AccountRecord.h"
#include "support/CompositingManager.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

using qvxfixture::Reply;

namespace
{
class MainComponentTextsAndHintGui : public qvxtest::MainComponentHarness
{
protected:
    static juce::var json (const char* text) { return juce::JSON::parse (text); }

    static bool isShortened (const juce::String& shown, const juce::String& original)
    {
        return shown.length() <= maxDisplayCharacters + 3 && shown.startsWith (original.substring (0, 100));
    }
};

/** The main window on a desktop with a compositing window manager, as users have it. */
class LoginHintCompositedGui : public qvxtest::MainComponentHarness
{
protected:
    void SetUp() override
    {
        compositor = std::make_unique<qvxtest::CompositingManager>();
        ASSERT_TRUE (qvxtest::CompositingManager::isRunning()) << "xcompmgr did not start";
        MainComponentHarness::SetUp();
    }

    void TearDown() override
    {
        MainComponentHarness::TearDown();
        compositor = nullptr;
    }

    /** Whether two colours differ by no more than a rounding in each channel. */
    static bool isClose (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    }

    std::unique_ptr<qvxtest::CompositingManager> compositor;
};
} // namespace

TEST_F (MainComponentTextsAndHintGui, StoreTextsOfAnyLengthAreShownShortenedAndKeptWhole)
{
    // One "word" of 100 KB: laid out as it came it froze the window for minutes, once per product.
    const auto huge = juce::String::repeatedString ("W", 100000);

    auto answer = catalog ({ { "discount", huge }, { "discountTime", huge }, { "discountRate", "0.8" } });
    auto* lastProduct = answer["software"][10].getDynamicObject();
    ASSERT_NE (lastProduct, nullptr);
    lastProduct->setProperty ("title", huge); // the scan's last status text
    store.setReply ("/api/library.php", Reply::json (answer));

    auto& m = start();
    ASSERT_TRUE (waitForLibrary (m));

    // The scan's status text, the last one it showed.
    EXPECT_EQ (m.progressOverlay.getDetailEditor().getText(),
               huge.substring (0, ProgressOverlay::maxDetailCharacters) + "...");
    EXPECT_EQ (m.libraryData["software"][10]["title"].toString(), huge) << "the data is kept whole";
    EXPECT_TRUE (m.progressOverlay.createComponentSnapshot (m.progressOverlay.getLocalBounds()).isValid());

    // The sale badge, once the main timer has put it up.
    ASSERT_TRUE (waitForTimerTick (m));
    ASSERT_TRUE (m.discountBadge.isVisible());
    EXPECT_LT (m.discountBadge.getTooltip().length(), 3 * maxDisplayCharacters);
    EXPECT_TRUE (m.discountBadge.createComponentSnapshot (m.discountBadge.getLocalBounds()).isValid());

    // A product's changelog page is headed by its title.
    m.showProductChangelog (m.libraryData["software"][10]);
    EXPECT_TRUE (
        isShortened (m.changelogPage.titleLabel.getText().upToLastOccurrenceOf (" - Changelog", false, false), huge));
    m.showPage (PageIndex::libraryPage);

    // The store's own error texts: a refused login's, then a refused catalog's.
    store.setReply ("/api/login.php", Reply::json (json (("{\"error\": \"" + huge + "\"}").toRawUTF8()), 401));
    m.loginPage.usernameEditor.setText ("ann");
    m.loginPage.passwordEditor.setText ("secret");
    m.loginPage.buttonClicked (&m.loginPage.submitButton);
    ASSERT_TRUE (waitForRequests ("/api/login.php", 1));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_TRUE (isShortened (m.loginPage.descriptionLabel.getText(), huge));

    store.setReply ("/api/library.php", Reply::json (json (("{\"error\": \"" + huge + "\"}").toRawUTF8())));
    dialogs.answer ({ 0 });
    m.refreshLibrary();
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return ! dialogs.asked.empty(); }));
    EXPECT_TRUE (isShortened (dialogs.asked.back().message.fromFirstOccurrenceOf ("HTTP status ", false, false), huge));
    ASSERT_TRUE (waitForIdle (m));

    // The signed-in account's names on the user page.
    preferences().setPreference ("onlineMode", "true");
    store.setReply ("/api/login.php",
                    Reply::json (json (("{\"token\": \"t\", \"firstname\": \"" + huge + "\"}").toRawUTF8())));
    store.setReply ("/api/library.php", Reply::json (catalog()));
    m.loginPage.passwordEditor.setText ("secret");
    m.loginPage.buttonClicked (&m.loginPage.submitButton);
    ASSERT_TRUE (waitForRequests ("/api/login.php", 2));
    ASSERT_TRUE (waitForIdle (m));
    ASSERT_NE (currentAccount, nullptr);
    EXPECT_EQ (currentAccount->firstname, huge);
    m.showPage (PageIndex::userPage);
    EXPECT_TRUE (isShortened (m.userPage.accountLabel.getText(), huge));
}

TEST_F (MainComponentTextsAndHintGui, ACacheLongerThanTheProgramWritesIsNotReadAtStart)
{
    // A catalog with a 200 MB description, cached by an earlier version: reading and parsing it held
    // up the start for many seconds, and the library could not paint it. The program writes no
    // cache that long, and reads none either.
    constexpr size_t descriptionBytes = (size_t) 200 << 20;
    const juce::File cache (getLibraryCacheFile());
    ASSERT_TRUE (cache.getParentDirectory().createDirectory());

    {
        juce::FileOutputStream out (cache);
        ASSERT_TRUE (out.openedOk());
        out << R"({ "software": [ { "title": "Vast", "type": "Plugin", "miniDesc": ")";
        const std::string megabyte ((size_t) 1 << 20, 'd');

        for (size_t written = 0; written < descriptionBytes; written += megabyte.size())
            out.write (megabyte.data(), megabyte.size());

        out << R"(" } ], "bundles": [] })";
    }

    preferences().setPreference ("onlineMode", "false");
    auto& m = start();
    EXPECT_EQ (m.libraryData["software"].size(), 11) << "the built-in catalog";
    ASSERT_TRUE (waitForLibrary (m));
    EXPECT_EQ (store.getNumRequests(), 0u);
    EXPECT_TRUE (cache.existsAsFile()) << "left for the next catalog answer to replace";
}

TEST_F (MainComponentTextsAndHintGui, TheLoginHintFollowsAScanOnlyForAnOnlineUserWhoIsNotSignedIn)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto windowsBefore = desktop.getNumComponents();

    struct Case
    {
        const char* what;
        bool online, hint;
    };

    for (auto c : { Case { "online, signed out", true, true }, Case { "offline", false, false } })
    {
        SCOPED_TRACE (c.what);
        preferences().setPreference ("onlineMode", c.online ? "true" : "false");
        auto& m = start();
        m.loginHintDelayMs = 50; // the scan completes only once the message loop runs

        ASSERT_TRUE (waitForLibrary (m));
        EXPECT_EQ (m.loginHint.getNumWaitingSteps(), c.hint ? 1 : 0);

        if (c.hint)
        {
            ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.loginHint.isVisible(); }));
            EXPECT_TRUE (m.loginHintShown);
            EXPECT_EQ (m.loginHint.getNumWaitingSteps(), 0);
        }

        main = nullptr;
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore) << "nothing of the hint is left on the desktop";
    }

    // A step still waiting when the main component goes goes with it: the program's exit finds
    // nothing pending.
    preferences().setPreference ("onlineMode", "true");
    auto& m = start();
    ASSERT_TRUE (waitForLibrary (m));
    ASSERT_EQ (m.loginHint.getNumWaitingSteps(), 1);
    main = nullptr;
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}

TEST_F (LoginHintCompositedGui, TheHintShowsTheWindowBehindAroundItsShape)
{
    EXPECT_TRUE (juce::Desktop::canUseSemiTransparentWindows());

    preferences().setPreference ("onlineMode", "true");
    auto& m = openWindow();
    m.loginHintDelayMs = 50;
    ASSERT_TRUE (waitForLibrary (m));
    ASSERT_TRUE (qvxtest::pumpUntil ([&m] { return m.loginHint.isVisible(); }));
    ASSERT_TRUE (waitForIdle (m));

    EXPECT_EQ (qvxtest::getWindowDepth (m.loginHint), 32) << "a window with an alpha channel";

    // The bubble's margin (the arrow points right, at the user button): its corners and the middle
    // of its left edge lie outside the rounded shape and its shadow; those over the main window
    // must show it. Inside, the bubble's white body.
    auto& mainWindow = *m.getTopLevelComponent();
    const auto bounds = m.loginHint.getScreenBounds();
    juce::Array<juce::Point<int>> outside;

    for (auto p :
         { bounds.getTopLeft() + juce::Point<int> (2, 2), bounds.getTopRight() + juce::Point<int> (-3, 2),
           bounds.getBottomLeft() + juce::Point<int> (2, -3), bounds.getBottomRight() + juce::Point<int> (-3, -3),
           juce::Point<int> (bounds.getX() + 3, bounds.getCentreY()) })
        if (mainWindow.getScreenBounds().contains (p))
            outside.add (p);

    ASSERT_GE (outside.size(), 3) << "the hint lies over the header";
    const juce::Point<int> inside { bounds.getX() + 19, bounds.getCentreY() };

    const auto windowShows = [&mainWindow] (juce::Point<int> p) {
        const auto local = mainWindow.getLocalPoint (nullptr, p);
        return mainWindow.createComponentSnapshot ({ local.x, local.y, 1, 1 }).getPixelAt (0, 0);
    };

    // The compositor draws the screen a moment after the windows change; the hint shows for 5 s.
    juce::String differences;
    const auto screenShowsTheWindowAround = [&] {
        differences.clear();

        for (auto p : outside)
            if (const auto shown = qvxtest::readScreenPixel (p); ! isClose (shown, windowShows (p)))
                differences << "\n at " << p.toString() << " the screen shows " << shown.toDisplayString (false)
                            << ", the main window " << windowShows (p).toDisplayString (false);

        if (const auto shown = qvxtest::readScreenPixel (inside); shown != juce::Colours::white)
            differences << "\n inside, at " << inside.toString() << ", the screen shows "
                        << shown.toDisplayString (false);

        return differences.isEmpty();
    };

    EXPECT_TRUE (qvxtest::pumpUntil (screenShowsTheWindowAround, 3000)) << differences;
}
