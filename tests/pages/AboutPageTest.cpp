/*
 * Tests the About page through a fixture that resets stored program data around each test and lays
 * the page out at 800 by 600. Cases set the onlineMode preference, hand the page a catalog through
 * showStoreState and call pageShown before reading labels and bounds. Other tests record listener
 * calls and the addresses the desktop opens.
 */
#include "pages/AboutPage.h"
#include "settings/PreferenceStore.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class AboutPageTest : public ::testing::Test
{
protected:
    // Resetting program data before updateTexts and again in TearDown keeps a preference such as
    // onlineMode from reaching the next test.
    void SetUp() override
    {
        qvxtest::resetProgramData();
        page.updateTexts();
        page.setSize (800, 600);
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    // The value is stored as text, and the cases show that only the exact "true" makes the page
    // online; "True" does not.
    static void setOnlineMode (const juce::String& value)
    {
        PreferenceStore::getInstance()->setPreference ("onlineMode", value);
    }

    AboutPage page;
};

// Appends its name to a shared log, so the order in which listeners are told lands in one array;
// the log is held by reference and must outlive the listener.
struct RecordingListener : AboutPage::Listener
{
    RecordingListener (juce::String nameToUse, juce::StringArray& logToUse)
        : name (nameToUse)
        , log (logToUse)
    {
    }

    void showClientChangelog() override { log.add (name + ": changelog"); }
    void systemReportRequested() override { log.add (name + ": report"); }

    juce::String name;
    juce::StringArray& log;
};

// Builds the catalog showStoreState reads; apiStatus is always "active", and the var holds the
// DynamicObject by reference count.
juce::var storeState (const char* apiVersion, const char* latest)
{
    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("apiVersion", apiVersion);
    catalog->setProperty ("apiStatus", "active");
    catalog->setProperty ("latestClientVersion", latest);
    return juce::var (catalog);
}
} // namespace

TEST_F (AboutPageTest, VersionAndApiLinesFollowTheStoreStateAndTheOnlineMode)
{
    const auto build = "Build Date: " + SessionRules::getBuildDate();

    struct Case
    {
        const char* description;
        const char* onlineMode;
        const char* apiVersion;
        bool newerClient;
        juce::String version, api;
    };

    // The "(Up to date)" or "(Latest version: ...)" suffix and the API line appear only when
    // online and the catalog carries an API version; an empty apiVersion counts as no answer yet.
    const Case cases[] = {
        { "online, up to date", "true", "3", false, "Client version: 1.0.3 (Up to date)\n" + build,
          "API version: 3\nAPI status: active\n" },
        { "online, newer client", "true", "3", true, "Client version: 1.0.3 (Latest version: 1.1.0)\n" + build,
          "API version: 3\nAPI status: active\n" },
        { "offline", "false", "3", true, "Client version: 1.0.3\n" + build, "" },
        { "online in another case is offline", "True", "3", false, "Client version: 1.0.3\n" + build, "" },
        { "no answer from the store yet", "true", "", true, "Client version: 1.0.3\n" + build, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        setOnlineMode (c.onlineMode);
        page.showStoreState (storeState (c.apiVersion, "1.1.0"), c.newerClient);
        page.pageShown();

        EXPECT_EQ (page.versionLabel.getText(), c.version);
        EXPECT_EQ (page.apiLabel.getText(), c.api);
        // The catalog's latest version is kept even in the offline case, where nothing shows it.
        EXPECT_EQ (page.latestClientVersion, "1.1.0");
    }
}

TEST_F (AboutPageTest, TextsAndLayoutHangBelowTheDescription)
{
    EXPECT_EQ (page.titleLabel.getText(), "About QVX Stackard");
    EXPECT_EQ (page.descriptionLabel.getText(), "Brinmoor Labs software library manager\n");
    EXPECT_EQ (page.websiteLink.getButtonText(), "https://www.brinmoor.example/");
    EXPECT_EQ (page.supportLink.getButtonText(), "Contact and Support");
    EXPECT_EQ (page.changelogButton.getButtonText(), "Changelog");
    EXPECT_EQ (page.systemReportButton.getButtonText(), "System Report");
    EXPECT_EQ (juce::StringArray::fromLines (page.creditsLabel.getText()).size(), 2);

    setOnlineMode ("true");
    page.showStoreState (storeState ("3", "1.0.3"), false);
    page.pageShown();

    // At 800 px: column 360 wide from x 220 (x0 200); the buttons 10 px apart.
    const auto h = [] (AutoSizeLabel& label) { return (int) label.getTextHeight() + 1; };
    const auto h1 = h (page.descriptionLabel), h2 = h (page.versionLabel), h3 = h (page.apiLabel);
    ASSERT_GT (h1, 1);
    // The version and API texts each hold two lines, so both stand taller than the one-line
    // description.
    ASSERT_GT (h2, h1); // two lines
    ASSERT_GT (h3, h1);

    EXPECT_EQ (page.titleLabel.getBounds(), juce::Rectangle<int> (220, 44, 360, 35));
    EXPECT_EQ (page.descriptionLabel.getBounds(), juce::Rectangle<int> (220, 98, 360, h1));
    EXPECT_EQ (page.websiteLink.getBounds(), juce::Rectangle<int> (220, 98 + h1, 360, 40));
    EXPECT_EQ (page.supportLink.getBounds(), juce::Rectangle<int> (220, 98 + h1 + 41, 360, 22));
    // Each item hangs from the one above: support sits 1 px under the website's 40, and the
    // version label 34 px under the support link's bottom, since 97 = 41 + 22 + 34.
    EXPECT_EQ (page.versionLabel.getBounds(), juce::Rectangle<int> (220, 98 + h1 + 97, 360, h2));

    const auto buttonsY = 98 + h1 + 97 + h2 + 10;
    EXPECT_EQ (page.changelogButton.getBounds(), juce::Rectangle<int> (220, buttonsY, 110, 34));
    EXPECT_EQ (page.systemReportButton.getBounds(), juce::Rectangle<int> (340, buttonsY, 110, 34));

    // 64 = 10 + 34 + 20 puts the API label 20 px under the buttons, whose second starts at 220 +
    // 110 + 10 = 340; credits follow 45 px lower, and the close button ends 20 px from the right
    // (746 + 34 = 780).
    const auto apiY = 98 + h1 + 97 + h2 + 64;
    EXPECT_EQ (page.apiLabel.getBounds(), juce::Rectangle<int> (220, apiY, 360, h3));
    EXPECT_EQ (page.creditsLabel.getPosition(), juce::Point<int> (220, apiY + h3 + 45));
    EXPECT_EQ (page.closeButton.getBounds(), juce::Rectangle<int> (746, 10, 34, 34));
}

TEST_F (AboutPageTest, ButtonsTellTheListenersLastToFirstAndLinksOpenThroughTheDesktop)
{
    juce::StringArray log;
    RecordingListener first ("first", log), second ("second", log);
    page.addListener (&first);
    page.addListener (&second);
    page.addListener (&first); // already there

    page.buttonClicked (&page.changelogButton);
    page.buttonClicked (&page.systemReportButton);
    // Listeners are told last added first, and the repeated add left one entry, since each name
    // appears once per click.
    EXPECT_EQ (log, juce::StringArray ({ "second: changelog", "first: changelog", "second: report", "first: report" }));

    // The links show no tooltip and open their pages in the browser through the desktop services.
    qvxtest::RecordingDesktop desktop;
    EXPECT_TRUE (page.websiteLink.getTooltip().isEmpty());
    EXPECT_TRUE (page.supportLink.getTooltip().isEmpty());

    page.websiteLink.triggerClick();
    page.supportLink.triggerClick();
    // The test pumps until two addresses are recorded, and ASSERT ends it if that never happens.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return desktop.openedAddresses.size() == 2; }));
    EXPECT_EQ (desktop.openedAddresses,
               juce::StringArray (MakerHomePageUrl.toString (true), ContactPageUrl.toString (true)));
}
