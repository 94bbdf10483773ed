#include "app/MainComponent.h"

#include "core/BenchMarkLog.h"
#include "platform/MessageLoopQuit.h"
#include "settings/LanguageFile.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/SessionRules.h"
#include "theme/IconGlyphs.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Construction, layout, the main timer and teardown. The rest of the main component lives in
// MainComponentPages.cpp, MainComponentSession.cpp, MainComponentLibrary.cpp, MainComponentUpdate.cpp
// and MainComponentMenu.cpp (the header and footer buttons, the main menu).

namespace
{
void setButtonColours (juce::Button& button, juce::uint32 background, juce::uint32 text)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (background));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (background));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (text));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (text));
}
} // namespace

MainComponent::MainComponent()
    : quitApplication ([] { quitMessageLoop(); })
{
    setDefaultPreferences();
    setWantsKeyboardFocus (true);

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

    // Of a long library only the rows in view are built before it shows; the rest follow.
    libraryPage.content.setBuildsRowsBelowViewLater (true);
    pluginConfigPage.addPageListener (this);
    pluginInfoPage.addPageListener (this);
    preferencesPage.addPageListener (this);
    preferencesPage.addListener (this);
    changelogPage.addPageListener (this);
    systemReportPage.addPageListener (this);

    // The language the user chose in an earlier run; the pages take their texts just below.
    applyStoredLanguage();
    TextResource::getInstance()->addListener (this);

    updateUserButtonText();
    preferencesChanged();
    loadCatalog();

    if (PreferenceStore::getInstance()->getPreference ("firstLaunchCompleted").isEmpty())
    {
        // Nothing is asked of the store before the user has confirmed the plug-in folders.
        pluginDirPage.firstLaunch = true;
        showPage (PageIndex::pluginDirPage);
    }
    else
    {
        showPage (PageIndex::initialPage);
        loginPage.loadStoredCredentials();
        startSession();
    }

    PreferenceStore::getInstance()->addChangeListener (this);
    clientUpdateTransfer.addChangeListener (this);

    // The first tick comes soon, as the window opens; later ones at the pace the tick chooses.
    startTimer (fastTickMs);
    BenchMarkLog::mark ("mainComponentBuilt");
}

bool MainComponent::installDefaultLook (juce::LookAndFeel& look)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

    // Faces resolved under an earlier default look are cached under their names: forget them, so
    // that plain fonts resolve to the embedded faces of this one.
    juce::Typeface::clearTypefaceCache();
    return true;
}

MainComponent::~MainComponent()
{
    // From here on the focus may still come back to this component: JUCE hands it to the parent
    // of a page that goes while one of its widgets holds it, when the members are half gone.
    beingDestroyed = true;

    setLookAndFeel (nullptr);

    // The Desktop must not keep our look as its default once the look is gone.
    if (&juce::Desktop::getInstance().getDefaultLookAndFeel() == &lookAndFeelCustom)
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);

    TextResource::getInstance()->removeListener (this);
    PreferenceStore::getInstance()->removeChangeListener (this);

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

    // The initial page is empty and keeps no bounds; every other page fills the body.
    for (int index = PageIndex::libraryPage; index < PageIndex::numPages; ++index)
        getPage (index)->setBounds (pageArea);

    progressOverlay.setBounds (getLocalBounds());
    windowBackground.setBounds (getLocalBounds());
}

//==============================================================================
void MainComponent::languageChanged()
{
    updateUserButtonText();
}

//==============================================================================
void MainComponent::timerCallback()
{
    updateHeaderState();

    // A catalog's answer, its parse and the catalog and rows it replaced leave much freed memory
    // behind, a good part of it in the arenas of threads that have gone on (the transfer's, the
    // reader's, the scan's); the allocator would keep it, a fifth more than a library of thousands
    // of products uses. Returned once after each scan, on the tick after it (the library is
    // normally drawn by then): at thousands of products it takes some milliseconds.
    if (std::exchange (freedMemoryToReturn, false))
    {
#if defined(__GLIBC__)
        ::malloc_trim (0);
#endif
    }

    // The version button shows the client update's progress while it downloads; otherwise only an
    // edit of the preferences file by another program and a keep-alive falling due go unannounced,
    // and a slow tick is soon enough for them.
    const auto tickMs = clientUpdateTransfer.isThreadRunning() ? fastTickMs : idleTickMs;

    if (getTimerInterval() != tickMs)
        startTimer (tickMs);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    timerCallback();
}

void MainComponent::updateHeaderState()
{
    if (! isVisible())
        return;

    const auto online = isPreferenceOn ("onlineMode");
    const auto folderSetUp = currentPage == PageIndex::pluginDirPage && pluginDirPage.firstLaunch;

    onlineModeToggle.setVisible (currentPage == PageIndex::libraryPage);
    onlineModeToggle.setToggleState (online, juce::dontSendNotification);
    userButton.setVisible (currentPage != PageIndex::initialPage && ! folderSetUp);
    mainMenuButton.setVisible (! folderSetUp);
    userButton.setEnabled (online);

    updateDiscountBadge();

    versionButton.setVisible (currentPage != PageIndex::aboutPage && ! pluginDirPage.firstLaunch);

    if (SessionRules::isKeepAliveDue (currentAccount != nullptr, online, keepAliveDueTime,
                                      juce::Time::currentTimeMillis(), keepAliveInFlight))
        sendKeepAlive();

    versionButton.setButtonText (SessionRules::makeVersionButtonText (clientUpdateTransfer.isThreadRunning(),
                                                                      clientUpdateTransfer.getBytesDownloaded(),
                                                                      clientUpdateTransfer.getContentLength()));

    const auto best = versionButton.getBestWidthForHeight (16);
    versionButton.setBounds (getWidth() - best - 22, getHeight() - 38, best + 2, 34);
}
