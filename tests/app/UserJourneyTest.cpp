// A user's journey through the built program, in its real window, with real pointer and key events
// (xdotool) against the demo store: from a new profile's first launch to a saved system report.
// Positions come from the program's window map (QVX_UI_PROBE), never from fixed numbers. Each step
// leaves a screenshot in build/journey/.
//
// It runs on an X server of its own (tests/CMakeLists.txt starts it under xvfb-run), on a desktop
// as users have one: a window manager (openbox) that frames, places and focuses the windows, and a
// compositing manager (xcompmgr). A menu there must open at the first click, also after a pause.
// It needs root: the installers' privileged lines run as they are only for root; anybody else
// would be asked through pkexec, which has no agent to ask on this X server.

#include "platform/BundleInfo.h"
#include "support/CompositingManager.h"
#include "support/DemoProgram.h"
#include "support/WindowManager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
const juce::String programTitle ("QVX Stackard");
const juce::String ferrule ("Ferrule Compressor");
const juce::String tidewater ("Tidewater Reverb");
const juce::String lumen ("Lumen Tuner"); // free

/** The built program in a new profile of its own at its first launch, the demo store it talks to,
    a browser that records what it is asked to open, and the driver of the program's window. */
class UserJourney : public qvxtest::DemoProgram
{
protected:
    UserJourney()
        : DemoProgram ("journey")
    {
    }

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "The journey needs an X server: run it under xvfb-run (ctest -R UserJourneyGui does).";

        if (::geteuid() != 0)
            GTEST_SKIP() << "The journey installs plug-ins, whose privileged lines run as they are only for root; "
                            "as another user they go through pkexec, which has no agent to ask on a bare X server.";

        for (auto* tool : { "xdotool", "import", "xmessage", "curl", "openbox", "xcompmgr" })
            ASSERT_TRUE (qvxtest::findOnPath (tool).existsAsFile()) << tool << " is missing: scripts/setup installs it";

        journeyFolder.deleteRecursively();
        ASSERT_TRUE (journeyFolder.createDirectory());

        windowManager = std::make_unique<qvxtest::WindowManager> (journeyFolder.getChildFile ("openbox.log"));
        ASSERT_TRUE (qvxtest::WindowManager::isRunning()) << "openbox did not start";
        compositor = std::make_unique<qvxtest::CompositingManager>();
        ASSERT_TRUE (qvxtest::CompositingManager::isRunning()) << "xcompmgr did not start";

        // The "browser" visits the address as a browser would (the demo store's checkout needs the
        // visit) and shows the page's text in a window of its own, titled "Browser", at the bottom
        // left of the screen.
        ASSERT_NO_FATAL_FAILURE (makeMachine (Launch::first,
                                              "curl -s --max-time 20 \"$1\" | sed -e 's/<[^>]*>//g' "
                                              "| xmessage -title Browser -geometry +0-0 -file - >/dev/null 2>&1 &\n"
                                              "echo $! >> "
                                                  + quoted (scratch / "browser.pids") + "\n"));
        ASSERT_TRUE (startStore());
    }

    void TearDown() override
    {
        program.reset();

        // The browser windows were started by the browser stand-in on this test's behalf.
        for (auto& pid : juce::StringArray::fromLines ((scratch / "browser.pids").loadFileAsString()))
            if (pid.getIntValue() > 0)
                ::kill (pid.getIntValue(), SIGTERM);

        store.reset();
        compositor.reset();
        windowManager.reset();

        for (auto* name : { "app.log", "store.log", "requests.jsonl", "launched.txt" })
            if ((scratch / name).existsAsFile())
                (scratch / name).copyFileTo (journeyFolder.getChildFile (name));
    }

    //==============================================================================
    /** The product's bundles, one per format, in the scratch plug-in folders. */
    juce::Array<juce::File> bundlesOf (const juce::String& title) const
    {
        juce::Array<juce::File> bundles;

        for (auto& format : PluginFormatTable::scanOrder)
            bundles.add (folderOf (format).getChildFile (title + "." + format.extension));

        return bundles;
    }

    /** The version every bundle of the product says it has; "" when one is missing or they differ. */
    juce::String installedVersion (const juce::String& title) const
    {
        juce::StringArray versions;

        for (auto& bundle : bundlesOf (title))
            versions.addIfNotAlreadyThere (bundle.isDirectory() ? getBundleShortVersionString (bundle) : "(missing)");

        return versions.size() == 1 && versions[0] != "(missing)" ? versions[0] : juce::String();
    }

    bool anyBundleOf (const juce::String& title) const
    {
        for (auto& bundle : bundlesOf (title))
            if (bundle.exists())
                return true;

        return false;
    }

    /** The requests the store logged for path, in order. */
    std::vector<juce::var> requestsTo (const juce::String& path) const
    {
        std::vector<juce::var> found;

        for (auto& line : juce::StringArray::fromLines (requestLog.loadFileAsString()))
        {
            const auto request = juce::JSON::parse (line);

            if (request["path"].toString() == path)
                found.push_back (request);
        }

        return found;
    }

    /** A form field of a logged request. */
    static juce::String field (const juce::var& request, const juce::String& name)
    {
        if (auto* form = request["form"].getArray())
            for (auto& pair : *form)
                if (pair[0].toString() == name)
                    return pair[1].toString();

        return {};
    }

    //==============================================================================
    /** What the screen shows in the program's window now, as build/journey/<nn>-<name>.png; the
        whole screen when wholeScreen. */
    void screenshot (const juce::String& name, bool wholeScreen = false)
    {
        const auto map = driver.read();
        const auto* window = map.find ("window.main");
        const auto file =
            journeyFolder.getChildFile (juce::String (++screenshots).paddedLeft ('0', 2) + "-" + name + ".png");
        EXPECT_TRUE (window != nullptr
                     && driver.screenshotWhenStill (file, wholeScreen ? juce::Rectangle<int>() : window->bounds))
            << file.getFullPathName();
    }

    /** Looks at the screen until the pixel at a screen position is near colour (the channels'
        differences add up to less than 40) or timeoutMs passed: the program repaints a moment after
        it heard of what happened. The colour seen last goes to seen. */
    bool waitForPixel (juce::Point<int> screenPosition, juce::Colour colour, juce::Colour& seen, int timeoutMs = 5000)
    {
        const auto file = scratch / "pixel.png";
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        do
        {
            if (driver.screenshot (file, { screenPosition.x, screenPosition.y, 1, 1 }))
                seen = juce::ImageFileFormat::loadFrom (file).getPixelAt (0, 0);

            if (std::abs (seen.getRed() - colour.getRed()) + std::abs (seen.getGreen() - colour.getGreen())
                    + std::abs (seen.getBlue() - colour.getBlue())
                < 40)
                return true;
        }
        while (juce::Time::getMillisecondCounter() < deadline);

        return false;
    }

    /** Picks a view filter in the library's filter box, as a user does; after a pause when asked
        (see menuOpensAfterAPause). */
    ::testing::AssertionResult selectFilter (const juce::String& filter, bool afterAPause = false)
    {
        if (afterAPause)
        {
            if (auto opened = menuOpensAfterAPause ("library.filter", "menu.item:" + filter); ! opened)
                return opened;
        }
        else if (! driver.openMenu ("library.filter", "menu.item:" + filter))
        {
            return ::testing::AssertionFailure() << "the filter box's list did not open\n" << driver.last.describe();
        }

        if (! driver.click ("menu.item:" + filter))
            return ::testing::AssertionFailure() << "no item " << filter << "\n" << driver.last.describe();

        if (! driver.waitFor (
                [&] (const qvxtest::WindowMap& m) { return m.text ("library.filter") == filter && ! m.has ("menu"); }))
            return ::testing::AssertionFailure() << filter << " not selected\n" << driver.last.describe();

        return ::testing::AssertionSuccess();
    }

    /** The user rests the pointer outside the window and looks at it for a while, then clicks the
        widget that opens a menu, once: the menu shows item, and still shows it after the window
        manager answered the bounds that JUCE gives the window again when it paints after three
        seconds without painting (that answer, a synthetic ConfigureNotify, is seen from a
        connection of the test's own). A slow build may still paint during the pause, so that no
        answer comes: then the menu is closed and the user rests again, a few times. */
    ::testing::AssertionResult menuOpensAfterAPause (const juce::String& button, const juce::String& item)
    {
        const auto window = driver.read().text ("window.main").upToFirstOccurrenceOf (" ", false, false);

        if (window.isEmpty())
            return ::testing::AssertionFailure() << "no main window\n" << driver.last.describe();

        constexpr int pauses = 5;

        for (int pause = 0; pause < pauses; ++pause)
        {
            qvxtest::WindowDriver::xdotool ({ "mousemove", "0", "0" });
            juce::Thread::sleep (userPauseMs);
            qvxtest::ConfigureNotifyWatch watch (window);

            if (! driver.openMenu (button, item, 1))
                return ::testing::AssertionFailure() << "the menu did not open at the first click\n"
                                                     << driver.last.describe();

            if (qvxtest::pumpUntil ([&] { return watch.countArrived() > 0; }, 5000))
            {
                if (! driver.waitFor ([&] (const qvxtest::WindowMap& m) { return m.has (item); }, 2000))
                    return ::testing::AssertionFailure() << "the menu closed when the window manager answered\n"
                                                         << driver.last.describe();

                return ::testing::AssertionSuccess();
            }

            // The last menu stays open for what the user does next.
            if (pause == pauses - 1)
                break;

            if (! qvxtest::WindowDriver::pressKey ("Escape")
                || ! driver.waitFor ([] (const qvxtest::WindowMap& m) { return ! m.has ("menu"); }, 5000))
                return ::testing::AssertionFailure() << "the menu did not close\n" << driver.last.describe();
        }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // An instrumented build can be too slow to rest three seconds after what went before: its
        // menu opened at the first click, and nothing more can be seen.
        std::cout << "[ NOTE     ] the window painted during every pause before " << button << std::endl;

        if (! driver.waitFor ([&] (const qvxtest::WindowMap& m) { return m.has (item); }, 2000))
            return ::testing::AssertionFailure() << "the menu closed\n" << driver.last.describe();

        return ::testing::AssertionSuccess();
#else
        return ::testing::AssertionFailure() << "the window manager never answered the window's bounds: the window "
                                                "painted during every pause";
#endif
    }

    /** Longer than the three seconds without painting after which JUCE lets the picture of a
        window go and gives the window its bounds again with the next one. */
    static constexpr int userPauseMs = 3500;

    /** Opens the menu of a button, opens one of its sub-menus by pointing at it, and clicks an
        item there. Without a window manager a menu that closed on the way (see
        WindowDriver::openMenu) is opened again; with one, each click must do its part at once. */
    ::testing::AssertionResult chooseFromSubMenu (const juce::String& button, const juce::String& subMenu,
                                                  const juce::String& item)
    {
        const auto attempts = qvxtest::WindowManager::isRunning() ? 1 : 3;

        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            if (! driver.openMenu (button, "menu.item:" + subMenu))
                return ::testing::AssertionFailure() << "the menu did not open\n" << driver.last.describe();

            if (driver.moveTo ("menu.item:" + subMenu, 2000) && driver.click ("menu.item:" + item, 2000))
                return ::testing::AssertionSuccess();

            // A menu left open closes before the next attempt (Escape closes one level).
            for (int level = 0; level < 2 && driver.read().has ("menu"); ++level)
                qvxtest::WindowDriver::pressKey ("Escape");

            driver.waitFor ([] (const qvxtest::WindowMap& m) { return ! m.has ("menu"); }, 2000);
        }

        return ::testing::AssertionFailure() << "no item " << item << " under " << subMenu << "\n"
                                             << driver.last.describe();
    }

    /** The rows the library lists now, by title. */
    juce::StringArray listedRows()
    {
        auto rows = driver.read().namesStartingWith ("row:");

        for (auto& row : rows)
            row = row.fromFirstOccurrenceOf ("row:", false, false);

        return rows;
    }

    bool showsPage (int page)
    {
        return driver.waitFor ([&] (const auto& m) { return m.text ("page.current") == juce::String (page); });
    }

    juce::File journeyFolder { QVX_BINARY_DIR "/journey" };
    int screenshots = 0;
    std::unique_ptr<qvxtest::WindowManager> windowManager;
    std::unique_ptr<qvxtest::CompositingManager> compositor;
};
} // namespace

TEST_F (UserJourney, FromAFirstLaunchToASavedSystemReport)
{
    using Map = qvxtest::WindowMap;
    const auto started = juce::Time::getMillisecondCounter();
    program = startProgram ("app", probe);

    // First launch: the plug-in folder page, and nothing asked of the store until "Confirm".
    ASSERT_TRUE (
        driver.waitFor ([&] (const Map& m) { return m.has ("pluginDir.confirm") || ! program->isRunning(); }, 30000));
    ASSERT_TRUE (program->isRunning()) << "the program ended at once (is another copy of it running?):\n"
                                       << logOf ("app").loadFileAsString().substring (0, 2000);
    EXPECT_EQ (driver.last.text ("page.current"), "2");
    EXPECT_TRUE (requestsTo ("/api/library.php").empty());
    screenshot ("first-launch-plugin-folders");

    ASSERT_TRUE (driver.click ("pluginDir.confirm"));
    // The header's buttons follow the shown page at the main timer's next tick.
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) {
        return m.text ("page.current") == "1" && m.has ("row:" + ferrule) && ! m.has ("progress")
            && m.text ("header.user") == "Login";
    })) << driver.last.describe();
    EXPECT_EQ (preference ("firstLaunchCompleted"), "true");
    EXPECT_EQ (requestsTo ("/api/library.php").size(), 1u);
    screenshot ("library-signed-out");

    // Sign in through the login page, with the keyboard: the fields, then Return.
    ASSERT_TRUE (driver.click ("header.user"));
    ASSERT_TRUE (driver.click ("login.username"));
    ASSERT_TRUE (qvxtest::WindowDriver::type ("demo"));
    ASSERT_TRUE (driver.click ("login.password"));
    ASSERT_TRUE (qvxtest::WindowDriver::type ("stackard"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("login.username") == "demo"; }));
    screenshot ("login-page");
    ASSERT_TRUE (qvxtest::WindowDriver::pressKey ("Return"));

    ASSERT_TRUE (driver.waitFor ([] (const Map& m) {
        return m.text ("page.current") == "1" && m.text ("header.user").startsWith ("demo")
            && m.has ("row:" + ferrule + ".install");
    })) << driver.last.describe();
    ASSERT_EQ (requestsTo ("/api/login.php").size(), 1u);
    EXPECT_EQ (field (requestsTo ("/api/login.php")[0], "username"), "demo");
    screenshot ("library-signed-in");

    // A free product: its licence question, "I agree", its installation. A pause after it, then its
    // row's action menu opens at the first click, and uninstalls it again.
    ASSERT_TRUE (driver.click ("row:" + lumen + ".install"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.has ("alert.button:I agree"); }))
        << driver.last.describe();
    screenshot ("licence-question", true);
    ASSERT_TRUE (driver.click ("alert.button:I agree"));
    ASSERT_TRUE (driver.waitFor (
        [] (const Map& m) { return ! m.has ("alert") && m.text ("row:" + lumen + ".version").isNotEmpty(); }, 60000))
        << driver.last.describe();
    EXPECT_TRUE (anyBundleOf (lumen));
    ASSERT_TRUE (menuOpensAfterAPause ("row:" + lumen + ".menu", "menu.item:Cleanup"));
    screenshot ("action-menu-after-the-licence", true);
    ASSERT_TRUE (driver.moveTo ("menu.item:Cleanup", 2000) && driver.click ("menu.item:Uninstall", 2000))
        << driver.last.describe();
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("alert") == "Uninstall Confirmation"; }))
        << driver.last.describe();
    ASSERT_TRUE (driver.click ("alert.button:OK"));
    ASSERT_TRUE (
        driver.waitFor ([] (const Map& m) { return ! m.has ("alert") && m.has ("row:" + lumen + ".install"); }, 60000))
        << driver.last.describe();
    EXPECT_FALSE (anyBundleOf (lumen));

    // "My Plugins - Not installed": what the account owns and the free products.
    ASSERT_TRUE (selectFilter ("My Plugins - Not installed"));
    EXPECT_EQ (listedRows(), juce::StringArray (ferrule, "Marrow Saturator", "Lumen Tuner"));
    screenshot ("filter-not-installed");

    // Install the owned product from its button: its bundles arrive, and the filter lets it go.
    ASSERT_TRUE (driver.click ("row:" + ferrule + ".install"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return ! m.has ("row:" + ferrule); }, 60000))
        << driver.last.describe();
    EXPECT_EQ (installedVersion (ferrule), "2.1.0");
    ASSERT_EQ (requestsTo ("/api/download.php").size(), 2u) << "the free product's, then this one's";
    EXPECT_EQ (field (requestsTo ("/api/download.php")[1], "version"), "2.1.0");
    EXPECT_EQ (listedRows(), juce::StringArray ("Marrow Saturator", "Lumen Tuner"));

    ASSERT_TRUE (selectFilter ("My Plugins - Installed"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("row:" + ferrule + ".version") == "2.1.0"; }))
        << driver.last.describe();
    EXPECT_FALSE (driver.last.has ("row:" + ferrule + ".update"));
    screenshot ("installed-latest-version");

    // An older version from the row's action menu: the update button appears.
    ASSERT_TRUE (chooseFromSubMenu ("row:" + ferrule + ".menu", "Install previous version", "2.0.0"));
    ASSERT_TRUE (driver.waitFor (
        [] (const Map& m) {
            return m.text ("row:" + ferrule + ".version") == "2.0.0" && m.has ("row:" + ferrule + ".update");
        },
        60000))
        << driver.last.describe();
    EXPECT_EQ (installedVersion (ferrule), "2.0.0");
    ASSERT_EQ (requestsTo ("/api/download.php").size(), 3u);
    EXPECT_EQ (field (requestsTo ("/api/download.php")[2], "version"), "2.0.0");
    screenshot ("installed-previous-version");

    // The shop: one product into the cart; its price button turns to the cart's colour.
    ASSERT_TRUE (selectFilter ("Shop"));
    ASSERT_TRUE (driver.click ("row:" + tidewater + ".price"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) {
        return m.text ("library.cart") == "1 item in cart" && m.has ("library.checkout");
    })) << driver.last.describe();
    EXPECT_EQ (preference ("cart"), "102");
    // The demo sells at its sale price: 20 % off, as its badge says.
    EXPECT_EQ (driver.last.text ("library.checkout"), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + "55.00");
    // The pointer leaves the window first: a button under it shows a lighter face.
    ASSERT_TRUE (qvxtest::WindowDriver::xdotool ({ "mousemove", "0", "0" }));
    {
        const auto price = driver.last.find ("row:" + tidewater + ".price")->bounds;
        juce::Colour face;
        EXPECT_TRUE (waitForPixel ({ price.getX() + 5, price.getCentreY() }, juce::Colour (0xff2e7f9a), face))
            << face.toDisplayString (false);
    }
    screenshot ("cart-with-one-product");

    // Check out in the browser, then come back: another window takes the focus, then the
    // program's window again, which asks whether to rescan.
    ASSERT_TRUE (driver.click ("library.checkout"));
    juce::String browserWindow;
    ASSERT_TRUE (qvxtest::pumpUntil (
        [&] { return (browserWindow = qvxtest::WindowDriver::findWindow ("Browser")).isNotEmpty(); }, 20000));
    const auto address = launches.loadFileAsString().trim();
    EXPECT_TRUE (address.startsWith (storeOrigin + "/api/checkout.php?")) << address;
    EXPECT_TRUE (address.endsWith ("&i=102")) << address;
    ASSERT_EQ (requestsTo ("/api/checkout.php").size(), 1u);
    EXPECT_EQ ((int) requestsTo ("/api/checkout.php")[0]["status"], 200);

    // The program hears that it lost the focus, then gets it back as from a window manager.
    ASSERT_TRUE (qvxtest::WindowDriver::focusWindow (browserWindow));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) {
        const auto state = m.text ("window.main");
        return state.isNotEmpty() && ! state.contains (" active") && ! state.contains (" foreground");
    })) << driver.last.describe();
    screenshot ("checkout-in-the-browser", true);

    const auto catalogRequests = requestsTo ("/api/library.php").size();
    ASSERT_TRUE (driver.giveFocusToProgram());
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("alert") == "Library Rescan After Checkout"; }))
        << driver.last.describe();
    screenshot ("rescan-question");
    ASSERT_TRUE (driver.click ("alert.button:Ok, rescan"));

    // The purchase arrives with the new catalog: the product leaves the shop and the cart.
    ASSERT_TRUE (driver.waitFor (
        [] (const Map& m) {
            return ! m.has ("alert") && m.has ("row:Quillon EQ") && ! m.has ("row:" + tidewater)
                && ! m.has ("progress");
        },
        30000))
        << driver.last.describe();
    EXPECT_EQ (requestsTo ("/api/library.php").size(), catalogRequests + 1);
    EXPECT_EQ (preference ("cart"), "");
    EXPECT_FALSE (driver.last.has ("library.checkout"));
    screenshot ("shop-after-the-rescan");

    // Uninstall from the row's action menu, after the confirmation. The filter box opens at the
    // first click after a pause that followed the checkout.
    ASSERT_TRUE (selectFilter ("My Plugins - Installed", true));
    ASSERT_TRUE (chooseFromSubMenu ("row:" + ferrule + ".menu", "Cleanup", "Uninstall"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("alert") == "Uninstall Confirmation"; }))
        << driver.last.describe();
    screenshot ("uninstall-question");
    ASSERT_TRUE (driver.click ("alert.button:OK"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return ! m.has ("alert") && ! m.has ("row:" + ferrule); }, 60000))
        << driver.last.describe();
    EXPECT_FALSE (anyBundleOf (ferrule));
    EXPECT_EQ (driver.last.text ("library.empty"), "No plugins installed");
    screenshot ("uninstalled");

    // The about page from the main menu, its changelog, then the system report, saved.
    ASSERT_TRUE (driver.openMenu ("header.menu", "menu.item:About QVX Stackard"));
    ASSERT_TRUE (driver.click ("menu.item:About QVX Stackard"));
    ASSERT_TRUE (showsPage (6));
    EXPECT_TRUE (driver.last.text ("about.version").startsWith ("Client version: 1.0.3")) << driver.last.describe();
    screenshot ("about-page");

    ASSERT_TRUE (driver.click ("about.changelog"));
    ASSERT_TRUE (
        driver.waitFor ([] (const Map& m) { return m.text ("changelog.title") == "QVX Stackard - Changelog"; }));
    screenshot ("changelog");
    ASSERT_TRUE (driver.click ("page.close"));
    ASSERT_TRUE (showsPage (1));

    // The main menu opens at the first click after a pause that followed closing the page.
    ASSERT_TRUE (menuOpensAfterAPause ("header.menu", "menu.item:About QVX Stackard"));
    ASSERT_TRUE (driver.click ("menu.item:About QVX Stackard"));
    ASSERT_TRUE (driver.click ("about.systemReport"));
    ASSERT_TRUE (showsPage (11));
    screenshot ("system-report");

    // JUCE's own save chooser: a new name typed over the proposed one, then "Save".
    ASSERT_TRUE (driver.click ("report.save"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) {
        return m.text ("chooser.editor:0") == "QVX Stackard system report.txt" && m.has ("chooser.button:Save");
    })) << driver.last.describe();
    ASSERT_TRUE (driver.click ("chooser.editor:0"));
    ASSERT_TRUE (qvxtest::WindowDriver::pressKey ("ctrl+a"));
    ASSERT_TRUE (qvxtest::WindowDriver::type ("journey report.txt"));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return m.text ("chooser.editor:0") == "journey report.txt"; }))
        << driver.last.describe();
    screenshot ("save-chooser");
    ASSERT_TRUE (driver.click ("chooser.button:Save"));

    const auto report = home.getChildFile ("journey report.txt");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return report.existsAsFile(); }, 20000));
    ASSERT_TRUE (driver.waitFor ([] (const Map& m) { return ! m.has ("chooser") && ! m.has ("alert"); }));
    const auto text = report.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Report creation date: ")) << text.substring (0, 200);
    EXPECT_TRUE (text.contains ("\r\n===== System =====\r\n"));
    EXPECT_TRUE (text.contains ("Linux"));
    EXPECT_TRUE (text.contains ("title: " + ferrule));
    EXPECT_FALSE (text.contains ("stackard")) << "the password must not be in the report";
    const auto token = address.fromFirstOccurrenceOf ("?t=", false, false).upToFirstOccurrenceOf ("&", false, false);
    ASSERT_GE (token.length(), 8) << address;
    EXPECT_FALSE (text.contains (token)) << "the session's token must not be in the report";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (preference ("lastSystemReportLocation"), report.getFullPathName());
    screenshot ("report-saved");

    // The window's close button ends the program, which keeps its window's place.
    EXPECT_EQ (qvxtest::closeWindowUntilEnded (*program, programTitle), 0);
    EXPECT_TRUE (preference ("window").isNotEmpty());

    std::cout << "[ journey  ] " << (juce::Time::getMillisecondCounter() - started) / 1000.0 << " s, " << screenshots
              << " screenshots in " << journeyFolder.getFullPathName() << std::endl;
}
