#include "app/MainComponent.h"

#include "core/Dialogs.h"
#include "installations/ClientUpdate.h"
#include "settings/PreferenceStore.h"
#include "settings/ProgramInfo.h"
#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"
#include "store/StoredLogin.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

namespace
{
constexpr int numPages = 12;

void setButtonColours (juce::Button& button, juce::uint32 background, juce::uint32 text)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (background));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (background));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (text));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (text));
}

/** The leading whole number of a text ("20px" is 20, " -3" is -3, "x" is 0). */
int leadingInteger (const juce::String& text)
{
    return text.trimStart().getIntValue();
}
} // namespace

MainComponent::MainComponent()
    : quitApplication ([] { juce::JUCEApplicationBase::quit(); })
{
    setDefaultPreferences();
    setWantsKeyboardFocus (true);

    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeelCustom);

    // Plain fonts that members resolved while they were built are cached under their names with
    // JUCE's own fallback face; forget them so they resolve to the embedded faces of our look.
    juce::Typeface::clearTypefaceCache();
    setLookAndFeel (&lookAndFeelCustom);
    tooltipWindow.setLookAndFeel (&lookAndFeelCustom);

    addAndMakeVisible (windowBackground);

    mainMenuButton.setLookAndFeel (&lookAndFeelSymbol);
    mainMenuButton.setButtonText (IconGlyphs::text (IconGlyphs::threeBars));
    mainMenuButton.addListener (this);
    setButtonColours (mainMenuButton, 0xff181818, 0xffffffff);
    addAndMakeVisible (mainMenuButton);

    userButton.setLookAndFeel (&lookAndFeelButtonLabelBold);
    userButton.setClickingTogglesState (true);
    userButton.addListener (this);
    userButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff4f4f4));
    userButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff4f4f4));
    addAndMakeVisible (userButton);

    onlineModeToggle.setButtonText ("Online Mode");
    onlineModeToggle.addListener (this);
    onlineModeToggle.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff181818));
    onlineModeToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff181818));
    onlineModeToggle.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff4dd2ff));
    onlineModeToggle.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff4f4f4));
    addAndMakeVisible (onlineModeToggle);

    versionButton.setLookAndFeel (&lookAndFeelButtonLabel);
    versionButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff777777));
    versionButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffaaaaaa));
    addAndMakeVisible (versionButton);

    discountBadge.addListener (this);
    discountBadge.setAlwaysOnTop (true);
    addAndMakeVisible (discountBadge);
    discountBadge.setVisible (false);

    loginHint.setAllowedPlacement (juce::BubbleComponent::left);
    loginHint.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    loginHint.addToDesktop (0);

    libraryTransfer.addListener (this);
    loginTransfer.addListener (this);
    keepAliveTransfer.addListener (this);
    clientUpdateTransfer.addListener (this);
    loginPage.addListener (this);
    loginPage.addPageListener (this);
    installationAnalyzer.addListener (this);
    versionButton.addListener (this);
    aboutPage.addListener (this);

    for (auto* page : std::initializer_list<ClosablePageView*> { &aboutPage, &eulaPage, &userPage, &pluginDirPage })
        page->addPageListener (this);

    pluginDirPage.addListener (this);
    libraryPage.addListener (this);
    pluginConfigPage.addPageListener (this);
    pluginInfoPage.addPageListener (this);
    preferencesPage.addPageListener (this);
    preferencesPage.addListener (this);
    changelogPage.addPageListener (this);
    systemReportPage.addPageListener (this);
    TextResource::getInstance()->addListener (this);

    updateUserButtonText();
    preferencesChanged();
    loadCatalog();

    if (PreferenceStore::getInstance()->getPreference ("firstLaunchCompleted").isEmpty())
    {
        // Nothing is asked of the store before the user has confirmed the plug-in folders.
        pluginDirPage.firstLaunch = true;
        showPage (2);
    }
    else
    {
        showPage (0);
        loginPage.loadStoredCredentials();
        startSession();
    }

    startTimer (20);
}

MainComponent::~MainComponent()
{
    setLookAndFeel (nullptr);

    // The Desktop must not keep our look as its default once the look is gone.
    if (&juce::Desktop::getInstance().getDefaultLookAndFeel() == &lookAndFeelCustom)
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);

    TextResource::getInstance()->removeListener (this);

    // The scan looks for a stop request between products; wait for it rather than kill a thread
    // that is late (a killed thread can leave the catalog copy or a lock half-used).
    if (installationAnalyzer.isThreadRunning())
        installationAnalyzer.stopAnalysis();

    for (auto* button :
         std::initializer_list<juce::Component*> { &mainMenuButton, &userButton, &versionButton, &tooltipWindow })
        button->setLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    mainMenuButton.setBounds (w - 55, 21, 34, 34);

    const auto userWidth = juce::jmin (userButton.getBestWidthForHeight (18) + 2, w - 300);
    userButton.setBounds (mainMenuButton.getX() - userWidth - 16, 21, userWidth, 34);

    onlineModeToggle.setBounds (20, h - 38, 100, 34);

    if (versionButton.getButtonText().isNotEmpty())
    {
        const auto best = versionButton.getBestWidthForHeight (16);
        versionButton.setBounds (w - best - 22, h - 38, best + 2, 34);
    }
    else
    {
        versionButton.setBounds (w, h - 38, 0, 34);
    }

    discountBadge.setBounds ((w - 107) / 2, 15, 107, 107);

    const juce::Rectangle<int> pageArea (0, 70, w, h - 110);

    for (int index = 1; index < numPages; ++index)
        getPage (index)->setBounds (pageArea);

    progressOverlay.setBounds (getLocalBounds());
    windowBackground.setBounds (getLocalBounds());
}

//==============================================================================
PageView* MainComponent::getPage (int index)
{
    switch (index)
    {
        case 0: return &initialPage;
        case 1: return &libraryPage;
        case 2: return &pluginDirPage;
        case 3: return &pluginConfigPage;
        case 4: return &pluginInfoPage;
        case 5: return &eulaPage;
        case 6: return &aboutPage;
        case 7: return &userPage;
        case 8: return &loginPage;
        case 9: return &preferencesPage;
        case 10: return &changelogPage;
        case 11: return &systemReportPage;
        default: return nullptr;
    }
}

PageView* MainComponent::getShownPage() const
{
    for (auto* child : getChildren())
        if (auto* page = dynamic_cast<PageView*> (child))
            return page;

    return nullptr;
}

void MainComponent::showPage (int index)
{
    PageView* current = nullptr;

    for (auto* child : getChildren())
        if (auto* page = dynamic_cast<PageView*> (child))
            current = page;

    if (auto* next = getPage (index))
    {
        switchToPage (current, next);

        if (index == 1)
            lastMainPage = 1;
        else if (index == 7)
            userPage.updateAccountInfo();
    }

    currentPage = index;

    if (progressOverlay.getParentComponent() == this)
        removeChildComponent (&progressOverlay);
}

void MainComponent::switchToPage (PageView* current, PageView* next)
{
    if (current == next)
        return;

    // A page that is still fading out from an earlier switch would be made transparent by that
    // animation's end (JUCE leaves the faded component at alpha 0): stop it first.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (next, false);

    next->setVisible (true);
    addAndMakeVisible (next);

    if (next->getAlpha() != 1.0f)
        next->setAlpha (1.0f);

    next->pageShown();

    if (current == nullptr)
        return;

    // The old page goes on top of the new one and fades out there (through the animator's snapshot),
    // so the new page is visible underneath from the start.
    removeChildComponent (current);
    addAndMakeVisible (current);
    current->pageHidden();

    juce::Desktop::getInstance().getAnimator().fadeOut (current, 150);
    removeChildComponent (current);

    if (current->getAlpha() != 1.0f)
        current->setAlpha (1.0f);
}

void MainComponent::pageClosed (ClosablePageView*)
{
    showPage (lastMainPage);
}

//==============================================================================
void MainComponent::loadCatalog()
{
    libraryData = ::loadCatalog();
}

void MainComponent::showProgress (const juce::String& text, const juce::String& detail)
{
    if (! progressOverlay.isShowing())
        addAndMakeVisible (progressOverlay);

    progressOverlay.setText (text, detail);
}

void MainComponent::dimShownPage()
{
    if (auto* page = getShownPage())
        if (page->getAlpha() != 0.1f)
            page->setAlpha (0.1f);
}

void MainComponent::rescanCatalog()
{
    installationAnalyzer.startAnalysis (libraryData);
}

void MainComponent::startSession()
{
    // The initial page comes first, so the progress of the request below stays on screen (every
    // page switch takes the overlay away).
    showPage (0);

    if (isPreferenceOn ("onlineMode"))
    {
        // Without a remembered login there is nothing to sign in with: ask for the catalog instead
        // of sending a login that can only be refused.
        const auto haveLogin =
            loginPage.usernameEditor.getText().isNotEmpty() && loginPage.passwordEditor.getText().isNotEmpty();

        if (isPreferenceOn ("autoLogin") && haveLogin)
            requestLogin();
        else
            requestLibrary();
    }
    else
    {
        rescanCatalog();
        dimShownPage();
    }
}

void MainComponent::requestLogin()
{
    const auto fields = SessionRules::makeLoginFields (loginPage.usernameEditor.getText(),
                                                       loginPage.passwordEditor.getText(), getMachineIdentifier());
    loginTransfer.start (juce::URL (StoreApiBaseUrl + LoginEndpoint).withParameters (fields));
    showProgress ("Logging in...");
    dimShownPage();
}

void MainComponent::requestLibrary()
{
    const auto fields = SessionRules::makeCatalogFields (currentAccount.get(), getMachineIdentifier(),
                                                         SessionRules::describeThisMachine());
    libraryTransfer.start (juce::URL (StoreApiBaseUrl + LibraryEndpoint).withParameters (fields));
    showProgress ("Fetching...");
    dimShownPage();
}

void MainComponent::refreshLibrary()
{
    if (isPreferenceOn ("onlineMode"))
        requestLibrary();
    else
        rescanCatalog();

    dimShownPage();
}

void MainComponent::sendKeepAlive()
{
    if (currentAccount == nullptr)
        return;

    keepAliveInFlight = true;
    const auto fields = SessionRules::makeKeepAliveFields (currentAccount->token, getMachineIdentifier());
    keepAliveTransfer.start (juce::URL (StoreApiBaseUrl + KeepAliveEndpoint).withParameters (fields));
}

void MainComponent::dropToOfflineMode()
{
    PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
    keepAliveDueTime = 0;
    clearAccount();
    updateUserButtonText();
}

//==============================================================================
void MainComponent::requestFinished (AsyncUrl* transfer, const juce::String& response)
{
    if (transfer == &keepAliveTransfer)
        handleKeepAliveAnswer (response);
    else if (transfer == &loginTransfer)
        handleLoginAnswer (response);
    else if (transfer == &libraryTransfer)
        handleCatalogAnswer (response);
}

void MainComponent::handleKeepAliveAnswer (const juce::String& response)
{
    keepAliveInFlight = false;

    if (response == "1")
    {
        keepAliveDueTime = juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs;
        return;
    }

    // The store no longer knows this session: work offline from the catalog in hand.
    dropToOfflineMode();
    rescanCatalog();
}

void MainComponent::handleLoginAnswer (const juce::String& response)
{
    if (response.isEmpty())
        return;

    const auto answer = SessionRules::readLoginAnswer (response);

    if (answer.failed)
    {
        requestFailed (&loginTransfer, answer.failure);
        return;
    }

    auto account = std::make_unique<AccountRecord>();
    account->username = loginPage.usernameEditor.getText();
    account->password = loginPage.passwordEditor.getText();
    account->firstname = answer.firstname;
    account->lastname = answer.lastname;
    account->company = answer.company;
    account->token = answer.token;
    currentAccount = std::move (account);

    if (userButton.getButtonText() != currentAccount->username)
        userButton.setButtonText (currentAccount->username);

    resized();

    if (loginPage.rememberToggle.getToggleState())
        StoredLogin::write ({ loginPage.usernameEditor.getText(), loginPage.passwordEditor.getText() });
    else
        StoredLogin::remove();

    keepAliveDueTime = juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs;
    requestLibrary();
}

void MainComponent::handleCatalogAnswer (const juce::String& response)
{
    if (response.isEmpty())
        return;

    // Only an accepted catalog replaces the one in hand and its cache; anything else goes the way
    // of a failed request and leaves both as they are.
    auto answer = SessionRules::readCatalogAnswer (response);

    if (answer.failure.isNotEmpty())
    {
        requestFailed (&libraryTransfer, answer.failure);
        return;
    }

    libraryData = answer.catalog;
    const auto cacheCopy = libraryData.clone();

    if (SessionRules::isMaintenanceAnswer (cacheCopy))
    {
        dropToOfflineMode();
        Dialogs::get().showMessageAsync (Dialogs::Icon::none, "Online mode restricted",
                                         "Server currently in maintenance mode, switching to offline mode.\n\r"
                                         "This probably won't last very long, please try turning online mode on "
                                         "in a few minutes.");
    }

    if (SessionRules::describesActiveStore (cacheCopy))
    {
        checkClientVersion (cacheCopy);

        aboutPage.apiVersion = cacheCopy["apiVersion"].toString();
        aboutPage.apiStatus = cacheCopy["apiStatus"].toString();
        aboutPage.minClientVersion = cacheCopy["minClientVersion"].toString();
        aboutPage.latestClientVersion = cacheCopy["latestClientVersion"].toString();
        aboutPage.updateAvailable = clientUpdateAvailable;
        aboutPage.updateTexts();
    }

    writeLibraryCache (cacheCopy);

    showProgress ({});
    dimShownPage();

    keepAliveDueTime = juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs;
    rescanCatalog();
}

void MainComponent::downloadFinished (AsyncUrl*)
{
    // The package waits in the installer cache; the next catalog answer offers it.
}

void MainComponent::requestFailed (AsyncUrl* transfer, const juce::String& message)
{
    if (transfer == &libraryTransfer)
        handleCatalogFailure (message);
    else if (transfer == &keepAliveTransfer)
        handleKeepAliveFailure();
    else if (transfer == &loginTransfer)
        handleLoginFailure (message);
}

void MainComponent::handleCatalogFailure (const juce::String& message)
{
    const auto tryAgain = Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error",
                                                       SessionRules::getCatalogFailureText (message), "Try again",
                                                       "Cancel and switch to offline mode");
    keepAliveDueTime = 0;

    if (tryAgain)
    {
        refreshLibrary();
        return;
    }

    dropToOfflineMode();
    rescanCatalog();
}

void MainComponent::handleKeepAliveFailure()
{
    // The session is over whatever the user answers; only a new login opens another.
    keepAliveDueTime = 0;
    clearAccount();
    updateUserButtonText();
    keepAliveInFlight = false;

    if (Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error", "Failed to refresh token.", "Try Again",
                                     "Switch to offline mode"))
    {
        loginPage.submitButton.triggerClick();
        return;
    }

    PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
    rescanCatalog();
}

void MainComponent::handleLoginFailure (const juce::String& message)
{
    // No connection or a server error says nothing about the credentials: they stay (in the field
    // and in the stored login) so that "Try again" sends them again. Any other failure is a refusal.
    const auto withoutVerdict = SessionRules::isLoginFailureWithoutVerdict (message);
    auto tryAgain = false;
    juce::String errorText;

    if (message == "0")
        tryAgain = Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error",
                                                SessionRules::getCatalogFailureText ("0"), "Try again", "Cancel");
    else if (withoutVerdict)
        tryAgain =
            Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error",
                                         "Server Error. If this issue persists, please contact customer support.",
                                         "Try again", "Cancel");
    else
        errorText = SessionRules::getLoginRefusalText (message, loginTransfer.getResponse());

    if (tryAgain)
        loginPage.submitButton.triggerClick();

    if (! withoutVerdict)
    {
        loginPage.passwordEditor.clear();
        StoredLogin::remove();
    }

    auto& label = loginPage.descriptionLabel;
    label.setColour (juce::Label::textColourId, juce::Colour (0xfffcc137));
    label.setText (errorText.isNotEmpty() ? errorText : TextResource::getInstance()->getText ("login_message_2"),
                   juce::dontSendNotification);
    loginPage.resized();

    if (auto* page = getShownPage())
        if (page->getAlpha() != 1.0f)
            page->setAlpha (1.0f);

    if (progressOverlay.getParentComponent() == this)
        removeChildComponent (&progressOverlay);

    // A login of the session start that failed for good would leave the empty initial page: go on
    // without an account, with the store's catalog when the store answered, else the one in hand.
    if (! tryAgain && getShownPage() == &initialPage)
    {
        if (withoutVerdict)
        {
            rescanCatalog();
            dimShownPage();
        }
        else
        {
            requestLibrary();
        }
    }
}

void MainComponent::loginRequested (LoginPage*)
{
    requestLogin();
}

//==============================================================================
void MainComponent::analysisStarted (InstallationAnalyzer*)
{
    showProgress ("Scanning...", "...");
}

void MainComponent::analysisStatusChanged (InstallationAnalyzer*, juce::String text)
{
    showProgress ("Scanning...", text);
}

void MainComponent::installationAnalysisCompleted (InstallationAnalyzer* analyzer)
{
    if (analyzer != &installationAnalyzer)
        return;

    // The analyzer delivers its completion only once its thread has ended, so its copy is the
    // whole scanned catalog (never the void it answers while a scan runs).
    jassert (! installationAnalyzer.isThreadRunning());
    libraryData = installationAnalyzer.getLibrary().clone();

    auto& content = libraryPage.content;
    const auto scrollY = libraryPage.viewport.getViewPositionY();

    for (int i = content.items.size(); --i >= 0;)
        content.items.remove (i);

    content.resized();
    content.libraryData = libraryData;

    // Bundles first, then the products.
    for (const auto isBundle : { true, false })
    {
        if (auto* records = libraryData[isBundle ? "bundles" : "software"].getArray())
        {
            for (auto& record : *records)
                content.addProduct (record, isBundle);

            content.applyFilter (content.filterId);
        }
    }

    libraryPage.updateCartSummary();
    libraryPage.resized();

    if (libraryPage.viewport.getViewedComponent() != nullptr)
        libraryPage.viewport.setViewPosition (0, scrollY);

    if (libraryPage.getAlpha() != 1.0f)
        libraryPage.setAlpha (1.0f);

    if (loginPage.getAlpha() != 0.0f)
        loginPage.setAlpha (0.0f);

    showPage (1);

    if (progressOverlay.getParentComponent() == this)
        removeChildComponent (&progressOverlay);

    content.cleanUpCart();

    auto& preferences = *PreferenceStore::getInstance();

    if (getShownPage() == &libraryPage && preferences.getPreference ("firstLaunchCompleted").isNotEmpty()
        && currentAccount == nullptr && isPreferenceOn ("onlineMode") && ! loginHintShown)
    {
        juce::Component::SafePointer<MainComponent> safeThis (this);
        juce::Timer::callAfterDelay (3000, [safeThis] {
            if (safeThis != nullptr)
                safeThis->showLoginHint();
        });
    }
}

void MainComponent::showLoginHint()
{
    loginHintShown = true;

    if (loginTransfer.isThreadRunning() || currentAccount != nullptr || getShownPage() != &libraryPage)
        return;

    juce::AttributedString text;
    text.append ("Log in to access all your licenses and personal upgrade offers", getRegularFont (18.0f),
                 juce::Colours::black);
    loginHint.showAt (&userButton, text, 5000, true, false);
}

//==============================================================================
void MainComponent::pluginDirectoriesConfirmed (PluginDirPage*)
{
    if (! pluginDirPage.firstLaunch)
    {
        rescanCatalog();
        dimShownPage();
        return;
    }

    PreferenceStore::getInstance()->setPreference ("firstLaunchCompleted", "true");
    pluginDirPage.firstLaunch = false;
    loginPage.loadStoredCredentials();
    startSession();
    dimShownPage();
}

void MainComponent::rescanRequested()
{
    rescanCatalog();
    dimShownPage();
}

void MainComponent::preferencesChanged()
{
    const auto stored = PreferenceStore::getInstance()->getPreference ("scrollStepSize");
    const auto step = stored.isEmpty() ? 8 : leadingInteger (stored);

    // A viewport whose steps are these already is left alone (JUCE's own check).
    for (auto* view :
         std::initializer_list<juce::Viewport*> { &libraryPage.viewport, &eulaPage.textView, &changelogPage.textView })
        view->setSingleStepSizes (0, step);
}

void MainComponent::showProductEula (const juce::String& productTitle)
{
    eulaPage.buildEulaText (productTitle);
    showPage (5);
}

void MainComponent::showProductChangelog (const juce::var& product)
{
    changelogPage.buildProductChangelogText (product);
    showPage (10);
}

void MainComponent::showClientChangelog()
{
    changelogPage.buildClientChangelogText (libraryData["clientChangelog"].toString());
    showPage (10);
}

void MainComponent::systemReportRequested()
{
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == &userButton)
    {
        if (currentPage == 7 || currentPage == 8)
            showPage (lastMainPage);
        else
            showPage (currentAccount != nullptr ? 7 : 8);
    }
    else if (button == &onlineModeToggle)
    {
        if (onlineModeToggle.getToggleState())
        {
            PreferenceStore::getInstance()->setPreference ("onlineMode", "true");

            if (isPreferenceOn ("autoLogin"))
                requestLogin();
            else
                requestLibrary();
        }
        else
        {
            PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
            keepAliveDueTime = 0;
        }

        for (auto* item : libraryPage.content.items)
            item->updateContent();
    }
    else if (button == &versionButton)
    {
        showPage (6);
    }
    else if (button == &discountBadge)
    {
        libraryPage.filterComboBox.setSelectedId (5, juce::sendNotification);
    }
}

void MainComponent::updateUserButtonText()
{
    const auto text =
        currentAccount != nullptr ? currentAccount->username : TextResource::getInstance()->getText ("menu_user_login");

    if (text != userButton.getButtonText())
        userButton.setButtonText (text);

    loginPage.updateTexts();
    aboutPage.updateTexts();
    userPage.updateTexts();
}

void MainComponent::languageChanged()
{
    updateUserButtonText();
}

void MainComponent::languageSelected()
{
}

void MainComponent::focusGained (juce::Component::FocusChangeType)
{
}

//==============================================================================
void MainComponent::checkClientVersion (const juce::var& cacheCopy)
{
    using Step = SessionRules::ClientUpdateDecision::Step;

    SessionRules::ClientUpdateState state;
    state.minVersion = cacheCopy["minClientVersion"].toString();
    state.latestVersion = cacheCopy["latestClientVersion"].toString();
    state.offerAnswered = updateOfferAnswered;
    state.notificationsMuted = isPreferenceOn ("muteClientUpdateNotifications");
    state.online = isPreferenceOn ("onlineMode");
    state.targetExists = SessionRules::getClientUpdateTarget (state.latestVersion).existsAsFile();
    state.downloading = clientUpdateTransfer.isThreadRunning();

    // Only a complete package counts: a download in progress has only its ".part" file there.
    state.cachedVersion = findNewestCachedClientUpdate();
    const auto archive = getCachedClientUpdateFile();

    if (! archive.existsAsFile())
        state.cachedVersion = "0.0.0";

    const auto decision = SessionRules::decideClientUpdate (state);
    clientUpdateAvailable = decision.updateAvailable;
    const juce::String title (ProgramInfo::updateDialogTitle);
    const juce::String name (ProgramInfo::name);

    switch (decision.step)
    {
        case Step::nothing: break;

        case Step::offerCachedUpdate:
        {
            const auto answer = Dialogs::get().showYesNoCancel (
                Dialogs::Icon::warning, title,
                name + " version " + state.cachedVersion
                    + " is ready for installation. Do you want to run the installer (recommended)?",
                "Yes", "No", "Don't show this again");

            if (answer == 1 && installClientUpdate (archive))
            {
                quitApplication();
                break;
            }

            if (answer == 0)
                PreferenceStore::getInstance()->setPreference ("muteClientUpdateNotifications", "true");

            updateOfferAnswered = true;
            break;
        }

        case Step::insistOnCachedUpdate:
            if (Dialogs::get().showOkCancel (Dialogs::Icon::warning, title,
                                             "This version of " + name
                                                 + " is no more compatible. Press 'Ok' to install the latest version "
                                                 + state.cachedVersion,
                                             "Ok", "Cancel and quit application"))
                installClientUpdate (archive);

            quitApplication();
            break;

        case Step::download: downloadClientUpdate(); break;

        case Step::askToDownloadRequired:
            if (Dialogs::get().showOkCancel (Dialogs::Icon::none, "API minimum version error",
                                             "This client version is outdated and no more compatible with the "
                                             "latest API. Press Ok to download the latest version of "
                                                 + name + "."))
            {
                downloadClientUpdate();
            }
            else
            {
                // The account stays; only the store is out of reach for this version.
                PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
                updateUserButtonText();
                onlineModeToggle.setEnabled (false);
                rescanCatalog();
            }
            break;
    }
}

void MainComponent::downloadClientUpdate()
{
    const auto target = SessionRules::getClientUpdateTarget (libraryData["latestClientVersion"].toString());
    const auto address = libraryData["clientDownload"].toString();

    if (target == juce::File() || address.isEmpty())
        return;

    // The package is installed with administrator rights later: it comes only over https or from
    // the store itself.
    if (! SessionRules::isAllowedClientDownloadAddress (address))
    {
        juce::Logger::writeToLog (juce::String (ProgramInfo::updateDialogTitle)
                                  + " not downloaded from an address that is neither https nor the store: " + address);
        return;
    }

    clientUpdateTransfer.download (juce::URL (address), target);
}

void MainComponent::updateDiscountBadge()
{
    if (! SessionRules::isDiscountBadgeWanted (libraryData, currentPage))
    {
        discountBadge.setVisible (false);
        return;
    }

    // The texts are taken when the badge appears and kept while it stays.
    if (discountBadge.isVisible())
        return;

    discountBadge.setVisible (true);

    const auto content = SessionRules::makeDiscountBadgeContent (libraryData);
    discountBadge.setTooltip (content.tooltip);
    discountBadge.upperText = content.upperText;
    discountBadge.lowerText = content.lowerText;
    discountBadge.badgeColour = content.colour;
    discountBadge.repaint();
}

//==============================================================================
void MainComponent::timerCallback()
{
    if (! isVisible())
        return;

    const auto online = isPreferenceOn ("onlineMode");
    const auto folderSetUp = currentPage == 2 && pluginDirPage.firstLaunch;

    onlineModeToggle.setVisible (currentPage == 1);
    onlineModeToggle.setToggleState (online, juce::dontSendNotification);
    userButton.setVisible (currentPage != 0 && ! folderSetUp);
    mainMenuButton.setVisible (! folderSetUp);
    userButton.setEnabled (online);

    updateDiscountBadge();

    versionButton.setVisible (currentPage != 6 && ! pluginDirPage.firstLaunch);

    if (SessionRules::isKeepAliveDue (currentAccount != nullptr, online, keepAliveDueTime,
                                      juce::Time::currentTimeMillis(), keepAliveInFlight))
        sendKeepAlive();

    versionButton.setButtonText (SessionRules::makeVersionButtonText (clientUpdateTransfer.isThreadRunning(),
                                                                      clientUpdateTransfer.getBytesDownloaded(),
                                                                      clientUpdateTransfer.getContentLength()));

    const auto best = versionButton.getBestWidthForHeight (16);
    versionButton.setBounds (getWidth() - best - 22, getHeight() - 38, best + 2, 34);
}
