#include "app/MainComponent.h"

#include "app/AccountRecord.h"
#include "app/CatalogData.h"
#include "app/PreferenceStore.h"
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

    for (auto* button : std::initializer_list<juce::Component*> { &mainMenuButton, &userButton, &versionButton, &tooltipWindow })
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
    // Until the store session is built the program always works offline from the catalog in hand.
    rescanCatalog();
    dimShownPage();
    showPage (0);
}

void MainComponent::requestLogin()
{
}

void MainComponent::requestLibrary()
{
}

void MainComponent::refreshLibrary()
{
    rescanCatalog();
    dimShownPage();
}

void MainComponent::requestFinished (AsyncUrl*, const juce::String&)
{
}

void MainComponent::downloadFinished (AsyncUrl*)
{
}

void MainComponent::requestFailed (AsyncUrl*, const juce::String&)
{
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
    for (auto* view : std::initializer_list<juce::Viewport*> { &libraryPage.viewport, &eulaPage.textView,
                                                               &changelogPage.textView })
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
    const auto text = currentAccount != nullptr ? currentAccount->username
                                                : TextResource::getInstance()->getText ("menu_user_login");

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

    versionButton.setVisible (currentPage != 6 && ! pluginDirPage.firstLaunch);
    // While the client update downloads, the store session shows its progress here instead.
    versionButton.setButtonText ("Version " + juce::String (QVX_APPLICATION_VERSION));

    const auto best = versionButton.getBestWidthForHeight (16);
    versionButton.setBounds (getWidth() - best - 22, getHeight() - 38, best + 2, 34);
}
