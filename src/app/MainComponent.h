#pragma once

#include "app/BackgroundComponent.h"
#include "app/DiscountBadge.h"
#include "app/LoginHintBubble.h"
#include "app/ProgressOverlay.h"
#include "core/LatestTextThrottle.h"
#include "installations/ClientUpdateCheck.h"
#include "installations/ClientUpdateInstaller.h"
#include "installations/InstallationAnalyzer.h"
#include "library/LibraryPage.h"
#include "net/AsyncUrl.h"
#include "pages/AboutPage.h"
#include "pages/ChangelogPage.h"
#include "pages/EulaPage.h"
#include "pages/InitialPage.h"
#include "pages/LoginPage.h"
#include "pages/PluginConfigPage.h"
#include "pages/PluginDirPage.h"
#include "pages/PluginInfoPage.h"
#include "pages/PreferencesPage.h"
#include "pages/SystemReportPage.h"
#include "pages/UserPage.h"
#include "settings/TextResource.h"
#include "store/CatalogAnswerReader.h"
#include "theme/LookAndFeelButtonLabel.h"
#include "theme/LookAndFeelButtonLabelBold.h"
#include "theme/LookAndFeelCustom.h"
#include "theme/LookAndFeelCustomSymbol.h"
#include "theme/LookAndFeelNiceTabs.h"
#include "theme/TooltipWindowCustom.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

/** The number of each page, as showPage, getPage and currentPage know them. */
namespace PageIndex
{
enum : int
{
    initialPage = 0,
    libraryPage = 1,
    pluginDirPage = 2,
    pluginConfigPage = 3,
    pluginInfoPage = 4,
    eulaPage = 5,
    aboutPage = 6,
    userPage = 7,
    loginPage = 8,
    preferencesPage = 9,
    changelogPage = 10,
    systemReportPage = 11,
    numPages = 12
};
} // namespace PageIndex

/** The result ids of the main menu's items, as menuItemChosen knows them (1 and 4 are not used). */
namespace MainMenuId
{
enum : int
{
    pluginDirectories = 2,
    about = 3,
    bugReport = 5,
    supportRequest = 6,
    knowledgeBase = 7,
    rescan = 8,
    redeemDownloadCode = 9,
    preferences = 10,
    website = 11,
    facebook = 12,
    twitter = 13,
    youtube = 14,
    manual = 15
};
} // namespace MainMenuId

/** The content of the main window and the controller of the whole program: it owns every page, the
    header and footer widgets, the overlays, the four transfers of the store session, the installation
    analyzer and the catalog, and it listens to all of them.

    Every page and widget is a member that lives exactly as long as the main component; a page is a
    child only while it is shown (showPage). The members are public: the session, the library, the
    page callbacks and the tests reach them by name. Message thread only.

    The implementation is spread by subject: MainComponent.cpp (construction, layout, header and
    footer buttons, the main timer, teardown), MainComponentPages.cpp (page switching and the pages'
    callbacks), MainComponentSession.cpp (the store session), MainComponentLibrary.cpp (scan, library,
    sale badge, login hint), MainComponentUpdate.cpp (the program's own update) and
    MainComponentMenu.cpp (the header and footer buttons, the main menu, the return from the browser).
*/
class MainComponent : public juce::Component,
                      public juce::Button::Listener,
                      public LoginPage::Listener,
                      public AsyncUrl::Listener,
                      public TextResource::Listener,
                      public ClosablePageView::PageListener,
                      public InstallationAnalyzer::Listener,
                      public AboutPage::Listener,
                      public PluginDirPage::Listener,
                      public PreferencesPage::Listener,
                      public LibraryPage::Listener,
                      public juce::Timer,
                      private juce::ChangeListener
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;

    /** After the first drawing of the window, starts building the rows of the catalog in hand. */
    void paintOverChildren (juce::Graphics& g) override;

    void focusGained (juce::Component::FocusChangeType cause) override;
    void resized() override;

    void pageClosed (ClosablePageView* page) override;
    void buttonClicked (juce::Button* button) override;

    void requestFinished (AsyncUrl* transfer, const juce::String& response) override;
    void downloadFinished (AsyncUrl* transfer) override;
    void requestFailed (AsyncUrl* transfer, const juce::String& message) override;

    void analysisStarted (InstallationAnalyzer* analyzer) override;
    void installationAnalysisCompleted (InstallationAnalyzer* analyzer) override;
    void analysisStatusChanged (InstallationAnalyzer* analyzer, juce::String text) override;

    void loginRequested (LoginPage* page) override;
    void languageChanged() override;
    void languageSelected() override;
    void pluginDirectoriesConfirmed (PluginDirPage* page) override;
    void preferencesChanged() override;
    void rescanRequested() override;
    void showProductEula (const juce::String& productTitle) override;
    void showProductChangelog (const juce::var& product) override;
    void showClientChangelog() override;
    void systemReportRequested() override;

    void timerCallback() override;

    /** The work of the main timer: the header and footer widgets follow the page shown, the
        preferences and the client update's download, and a keep-alive goes out when due. Also run
        at once when the page, a preference or the client update's transfer changes, so the timer
        itself ticks slowly (idleTickMs) except first and while the client update downloads
        (fastTickMs). Nothing while the component is hidden. */
    void updateHeaderState();

    static constexpr int idleTickMs = 250;
    static constexpr int fastTickMs = 20;

    //==============================================================================
    /** Shows the page of index (a PageIndex, 0 to 11), fading the old one out over it; any other
        index switches nothing. Every call takes the progress overlay away. */
    void showPage (int index);

    /** The page of an index, or null when the index names none. */
    PageView* getPage (int index);

    /** The page shown now: the first child that is a page (null when none is). */
    PageView* getShownPage() const;

    /** Opens the store session by the preferences (login, catalog request or offline work) and
        shows the initial page. */
    void startSession();

    /** Sends the login page's user name and password to the store. */
    void requestLogin();

    /** Asks the store for the catalog, with the session's token when signed in. */
    void requestLibrary();

    /** Online a new catalog request, offline a new scan of the catalog in hand. */
    void refreshLibrary();

    /** Sends the keep-alive of the signed-in session. */
    void sendKeepAlive();

    /** Looks at the client versions of an accepted catalog answer (its cached copy): offers or
        insists on an update that lies in the installer cache, or fetches the newest one. */
    void checkClientVersion (const juce::var& cacheCopy);

    /** Downloads the newest client's package that the catalog answer names ("latestClientVersion",
        "clientDownload") into its version folder of the installer cache; askedFor: the user asked
        for it (a required update), rather than the program in the background. */
    void downloadClientUpdate (const juce::var& answer, bool askedFor = false);

    /** "API minimum version error": download the update the catalog answer names, or work offline. */
    void askToDownloadRequiredUpdate (const juce::var& answer);

    /** Installs the cached update archive of version: its package is taken out on a thread while the
        progress overlay says so, then the system installer runs (the one wait of the window). A
        success ends the program; after a failure, its warning shown, onFailure runs. */
    void installClientUpdate (const juce::File& archive, const juce::String& version, std::function<void()> onFailure);

    /** Sets the user button's text and refreshes the texts of the login, about and user pages. */
    void updateUserButtonText();

    /** The main menu: the "Installations" and "Feedback and support" sub-menus, then the
        preferences and the about page, each item with its icon. */
    juce::PopupMenu createMainMenu();

    /** Opens the main menu under its button and marks a popup menu as open; the result arrives
        later in menuItemChosen. */
    void showMainMenu();

    /** The main menu's result: does what the item of that id does (nothing for 0, a dismissed menu,
        or an unknown id) and then clears popupMenuOpen. component is null when the main component
        went while the menu was open; the flag is cleared all the same. */
    static void menuItemChosen (int result, MainComponent* component);

    /** Makes look the default look of every component; answers true (it initialises a member). */
    static bool installDefaultLook (juce::LookAndFeel& look);

    /** Builds the system report from the catalog in hand, the preferences, this machine and the
        clock, hands it to the system report page and shows that page. */
    void createSystemReport();

    //==============================================================================
    int lastMainPage = PageIndex::initialPage;
    int currentPage = PageIndex::initialPage;

    LookAndFeelCustom lookAndFeelCustom;
    LookAndFeelButtonLabel lookAndFeelButtonLabel;
    LookAndFeelButtonLabelBold lookAndFeelButtonLabelBold;
    LookAndFeelNiceTabs lookAndFeelNiceTabs;
    LookAndFeelCustomSymbol lookAndFeelSymbol;

    // Our look is every component's default before the first widget below is made: the pages
    // measure their texts as they are built, and under JUCE's own look those fonts would resolve
    // to a system face.
    const bool lookInstalled = installDefaultLook (lookAndFeelCustom);

    TooltipWindowCustom tooltipWindow { *this, 700 };

    AsyncUrl loginTransfer;
    AsyncUrl libraryTransfer;
    AsyncUrl keepAliveTransfer;
    AsyncUrl clientUpdateTransfer;

    /** Reads a downloaded update package through, off the message thread; until its verdict the
        package is not offered. */
    ClientUpdateCheck clientUpdateCheck;

    /** Installs a cached update; its package is taken out off the message thread. */
    ClientUpdateInstaller clientUpdateInstaller;
    juce::String clientUpdateInstallDetail; // what the overlay says while the update installs

    juce::TextButton mainMenuButton;
    juce::TextButton userButton;

    AboutPage aboutPage;
    UserPage userPage;
    InitialPage initialPage;
    LoginPage loginPage;
    EulaPage eulaPage;
    LibraryPage libraryPage;
    PluginDirPage pluginDirPage;
    PluginConfigPage pluginConfigPage;
    PluginInfoPage pluginInfoPage;
    PreferencesPage preferencesPage;
    ChangelogPage changelogPage;
    SystemReportPage systemReportPage;

    juce::ToggleButton onlineModeToggle;
    juce::TextButton versionButton;
    DiscountBadge discountBadge;
    ProgressOverlay progressOverlay;
    BackgroundComponent windowBackground;

    juce::var libraryData;
    CatalogAnswerReader catalogReader;
    InstallationAnalyzer installationAnalyzer;

    /** How often at most the progress shows the title the scan has come to. */
    static constexpr int scanStatusIntervalMs = 50;

    /** The scan's status texts on their way to the progress overlay: the latest, at most every
        scanStatusIntervalMs. */
    LatestTextThrottle scanStatus { scanStatusIntervalMs,
                                    [this] (const juce::String& text) { showProgress ("Scanning...", text); } };

    LoginHintBubble loginHint;
    bool loginHintShown = false;
    bool beingDestroyed = false;         // set first thing in the destructor
    bool windowDrawn = false;            // the first drawing is done (the rows of the catalog in hand may be prepared)
    bool freedMemoryToReturn = false;    // a scan's result replaced the catalog: see timerCallback
    bool waitingForStartCatalog = false; // the start's catalog is still being parsed
    bool scanWhenStartCatalogLoaded = false; // a scan was asked for before it was
    int loginHintDelayMs = 3000;             // from a completed scan to the hint
    bool downloadCodePending = false;
    bool keepAliveInFlight = false;
    StoredLogin::Credentials sentLogin; // the login fields as typed when the login in flight was sent
    juce::int64 keepAliveDueTime = 0;
    bool clientUpdateAvailable = false;
    bool updateOfferAnswered = false;
    // Versions whose download in this run failed or was no update package: not fetched again
    // unasked until the program starts again (the store would answer the same way).
    juce::StringArray givenUpClientVersions;
    bool clientUpdateAskedFor = false;    // the download under way is the required update the user asked for
    bool clientUpdateFailureTold = false; // a failed download ran unasked and the user was told, once a run

    /** Ends the program (after an update was installed, or when the user refuses a required one).
        The application's quit unless a test put something else here. */
    std::function<void()> quitApplication;

private:
    void switchToPage (PageView* current, PageView* next);

    /** The catalog to start from: taken at once when it is parsed already, else when it is. */
    void loadCatalog();

    /** While the start's catalog is awaited: takes it (waiting for its parse if need be) into hand,
        unless the store's answer came first, and starts the scan asked for meanwhile. */
    void takeLoadedStartCatalog();

    /** After the first drawing: prepares the rows of the catalog in hand, unless there are rows. */
    void prepareRows();

    /** Adds the progress overlay as the topmost child when it is not showing, then sets its texts. */
    void showProgress (const juce::String& text, const juce::String& detail = {});

    /** Takes the progress overlay away, unless the program's update is being installed: then the
        overlay says so, over the dimmed page, until it is done. */
    void hideProgress();

    /** Dims the shown page to alpha 0.1 while long work runs. */
    void dimShownPage();

    /** The user came back from the store's checkout (or download-code) page: a rescan when signed
        in (asked, unless the user chose to always rescan), the login page when not (asked). */
    void askAfterReturnFromBrowser (bool fromCheckout);

    /** Hands the catalog in hand to the analyzer for a new scan. */
    void rescanCatalog();

    void showLoginHint();

    void handleKeepAliveAnswer (const juce::String& response);
    void handleLoginAnswer (const juce::String& response);
    void handleCatalogAnswer (const juce::String& response);
    void acceptCatalogAnswer (const SessionRules::CatalogAnswer& answer);

    void handleCatalogFailure (const juce::String& message);
    void handleKeepAliveFailure();
    void handleLoginFailure (const juce::String& message, bool loginGoesAhead = false);

    /** The download of the program's update failed (the transfer left no file): its version is
        given up for this run, and the user is told, unless it ran unasked and a failure was told
        before in this run or "muteClientUpdateNotifications" is "true". */
    void handleClientUpdateFailure (const juce::String& message);

    /** The online mode toggle was clicked: on, the session opens again (login or catalog); off, the
        keep-alive stops. Every library row shows the new mode. */
    void setOnlineMode (bool online);

    /** Drops the session to offline mode: "onlineMode" off, no keep-alive, nobody signed in. */
    void dropToOfflineMode();

    /** Sets the sale badge's texts and colour from the catalog and shows it, or hides it. */
    void updateDiscountBadge();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
