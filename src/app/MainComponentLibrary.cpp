#include "app/MainComponent.h"

#include "core/BenchMarkLog.h"
#include "core/WeakCallAsync.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"
#include "theme/FontResource.h"

// The catalog in hand, its scan and the library page that shows the result; the sale badge over
// the library and the hint to log in.

void MainComponent::loadCatalog()
{
    // The application parses the catalog on a thread of its own while the window is built. A
    // large one is not waited for: the window shows without it, and it comes into hand when it is
    // parsed (takeLoadedStartCatalog), unless the store's answer has come first.
    waitingForStartCatalog = whenStartCatalogLoaded ([self = juce::WeakReference<juce::Component> (this)] {
        callAsyncWhileAlive (self,
                             [] (juce::Component& c) { static_cast<MainComponent&> (c).takeLoadedStartCatalog(); });
    });

    if (! waitingForStartCatalog)
        libraryData = takeStartCatalog();
}

void MainComponent::takeLoadedStartCatalog()
{
    if (! waitingForStartCatalog)
        return;

    waitingForStartCatalog = false;
    auto catalog = takeStartCatalog();

    // The store's answer is newer than the cached copy.
    if (! libraryData.isVoid())
        return;

    libraryData = std::move (catalog);

    if (std::exchange (scanWhenStartCatalogLoaded, false))
        rescanCatalog();

    prepareRows();
}

void MainComponent::paintOverChildren (juce::Graphics&)
{
    if (windowDrawn)
        return;

    windowDrawn = true;
    prepareRows();
}

void MainComponent::prepareRows()
{
    // The rows of the catalog in hand are built while the store answers and the scan runs, so the
    // scanned catalog only refreshes them rather than building hundreds of rows while the user
    // waits. Only once the window has been drawn: building them before would hold that up. A scan
    // that has ended by then has built the rows already.
    if (windowDrawn && libraryPage.content.items.isEmpty() && ! libraryPage.content.hasRowsToBuild())
        libraryPage.content.prepareRows (libraryData);
}

void MainComponent::rescanCatalog()
{
    // The catalog the start has not yet parsed is scanned once it is.
    if (waitingForStartCatalog && libraryData.isVoid())
    {
        scanWhenStartCatalogLoaded = true;
        return;
    }

    installationAnalyzer.startAnalysis (libraryData);
}

//==============================================================================
void MainComponent::analysisStarted (InstallationAnalyzer*)
{
    showProgress ("Scanning...", "...");
}

void MainComponent::analysisStatusChanged (InstallationAnalyzer*, juce::String text)
{
    scanStatus.post (text);
}

void MainComponent::installationAnalysisCompleted (InstallationAnalyzer* analyzer)
{
    if (analyzer != &installationAnalyzer)
        return;

    // The progress ends showing the last title the scan came to.
    scanStatus.flush();
    BenchMarkLog::mark ("scanCompleted");

    // The analyzer delivers its completion only once its thread has ended, so its copy is the
    // whole scanned catalog (never the void it answers while a scan runs). It is ours from now
    // on: the next scan works on a copy of what it is handed.
    jassert (! installationAnalyzer.isThreadRunning());
    libraryData = installationAnalyzer.getLibrary();

    libraryPage.showCatalog (libraryData);
    BenchMarkLog::mark ("catalogShown");

    if (libraryPage.getAlpha() != 1.0f)
        libraryPage.setAlpha (1.0f);

    if (loginPage.getAlpha() != 0.0f)
        loginPage.setAlpha (0.0f);

    showPage (PageIndex::libraryPage);
    hideProgress();

    libraryPage.content.cleanUpCart();
    freedMemoryToReturn = true;

    auto& preferences = *PreferenceStore::getInstance();

    if (getShownPage() == &libraryPage && preferences.getPreference ("firstLaunchCompleted").isNotEmpty()
        && currentAccount == nullptr && isPreferenceOn ("onlineMode") && ! loginHintShown)
    {
        // The waiting step is the bubble's own and goes with it, so it never runs after this
        // component is gone, and nothing of it is left at the program's exit.
        loginHint.runAfterDelay (loginHintDelayMs, [this] { showLoginHint(); });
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
    loginHint.showAt (&userButton, text, 5000, true);
}

//==============================================================================
void MainComponent::updateDiscountBadge()
{
    if (! SessionRules::isDiscountBadgeWanted (libraryData, currentPage == PageIndex::libraryPage))
    {
        discountBadge.setVisible (false);
        return;
    }

    // The texts are taken when the badge appears and kept while it stays.
    if (discountBadge.isVisible())
        return;

    discountBadge.setVisible (true);

    const auto content = SessionRules::makeDiscountBadgeContent (libraryData);
    discountBadge.setSale (content.tooltip, content.upperText, content.lowerText, content.colour);
}
