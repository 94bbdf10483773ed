#include "app/MainComponent.h"

#include "app/SystemReport.h"
#include "library/LeadingNumber.h"
#include "settings/PreferenceStore.h"
#include "store/SessionRules.h"

// Page switching, the progress overlay over the shown page, and what the pages ask of the main
// component.

PageView* MainComponent::getPage (int index)
{
    switch (index)
    {
        case PageIndex::initialPage: return &initialPage;
        case PageIndex::libraryPage: return &libraryPage;
        case PageIndex::pluginDirPage: return &pluginDirPage;
        case PageIndex::pluginConfigPage: return &pluginConfigPage;
        case PageIndex::pluginInfoPage: return &pluginInfoPage;
        case PageIndex::eulaPage: return &eulaPage;
        case PageIndex::aboutPage: return &aboutPage;
        case PageIndex::userPage: return &userPage;
        case PageIndex::loginPage: return &loginPage;
        case PageIndex::preferencesPage: return &preferencesPage;
        case PageIndex::changelogPage: return &changelogPage;
        case PageIndex::systemReportPage: return &systemReportPage;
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
    // Every switch takes the progress overlay away, before the switch: work that the pages start
    // while they change (the first launch's confirmation starts the session from pageHidden) shows
    // its own progress, which must stay.
    if (progressOverlay.getParentComponent() == this)
        removeChildComponent (&progressOverlay);

    PageView* current = nullptr;

    for (auto* child : getChildren())
        if (auto* page = dynamic_cast<PageView*> (child))
            current = page;

    if (auto* next = getPage (index))
    {
        switchToPage (current, next);

        if (index == PageIndex::libraryPage)
            lastMainPage = PageIndex::libraryPage;
        else if (index == PageIndex::userPage)
            userPage.updateAccountInfo();
    }

    currentPage = index;
    updateHeaderState();

    if (clientUpdateInstaller.isInstalling())
        hideProgress();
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
void MainComponent::showProgress (const juce::String& text, const juce::String& detail)
{
    // A scan's title that waits for its turn would replace what is shown now.
    scanStatus.cancel();

    // Whether the overlay is in this component, not on the screen: asking whether it is showing
    // waits for the window server's answer, which takes a while when it is busy drawing.
    if (progressOverlay.getParentComponent() != this || ! progressOverlay.isVisible())
        addAndMakeVisible (progressOverlay);

    progressOverlay.setText (text, detail);
}

void MainComponent::hideProgress()
{
    if (clientUpdateInstaller.isInstalling())
    {
        showProgress ("Installing update...", clientUpdateInstallDetail);
        progressOverlay.toFront (false);
        dimShownPage();
        return;
    }

    if (progressOverlay.getParentComponent() == this)
        removeChildComponent (&progressOverlay);
}

void MainComponent::dimShownPage()
{
    if (auto* page = getShownPage())
        if (page->getAlpha() != 0.1f)
            page->setAlpha (0.1f);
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
    // A hand-edited step below 1 would stop the wheel (0) or scroll backwards; larger ones than the
    // preferences page offers are the user's choice.
    const auto step = stored.isEmpty() ? 8 : juce::jmax (1, readLeadingInt (stored));

    // A viewport whose steps are these already is left alone (JUCE's own check).
    for (auto* view :
         std::initializer_list<juce::Viewport*> { &libraryPage.viewport, &eulaPage.textView, &changelogPage.textView })
        view->setSingleStepSizes (0, step);
}

void MainComponent::showProductEula (const juce::String& productTitle)
{
    eulaPage.buildEulaText (productTitle);
    showPage (PageIndex::eulaPage);
}

void MainComponent::showProductChangelog (const juce::var& product)
{
    changelogPage.buildProductChangelogText (product);
    showPage (PageIndex::changelogPage);
}

void MainComponent::showClientChangelog()
{
    takeLoadedStartCatalog();
    changelogPage.buildClientChangelogText (libraryData["clientChangelog"].toString());
    showPage (PageIndex::changelogPage);
}

void MainComponent::systemReportRequested()
{
    createSystemReport();
}

void MainComponent::createSystemReport()
{
    SystemReport::Inputs inputs;
    inputs.created = juce::Time::getCurrentTime();
    inputs.machine = SessionRules::describeThisMachine();
    takeLoadedStartCatalog();
    inputs.catalog = libraryData;
    inputs.preferences = PreferenceStore::getInstance()->getAllPreferences();

    systemReportPage.showReport (SystemReport::build (inputs));
    showPage (PageIndex::systemReportPage);
}

void MainComponent::languageSelected()
{
}
