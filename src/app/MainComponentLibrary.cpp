#include "app/MainComponent.h"

#include "core/BenchMarkLog.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"
#include "theme/FontResource.h"

// The catalog in hand, its scan and the library page that shows the result; the sale badge over
// the library and the hint to log in.

void MainComponent::loadCatalog()
{
    // Parsed while the window was being built when the application started the loading.
    libraryData = takeStartCatalog();
}

void MainComponent::paintOverChildren (juce::Graphics&)
{
    // The rows of the catalog in hand are built while the store answers and the scan runs, so the
    // scanned catalog only refreshes them rather than building hundreds of rows while the user
    // waits. Only once the window has been drawn: building them before would hold that up.
    if (rowsPrepared)
        return;

    rowsPrepared = true;

    // A scan that has ended before the first drawing has built the rows already.
    if (libraryPage.content.items.isEmpty() && ! libraryPage.content.hasRowsToBuild())
        libraryPage.content.prepareRows (libraryData);
}

void MainComponent::rescanCatalog()
{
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

    if (progressOverlay.getParentComponent() == this)
        removeChildComponent (&progressOverlay);

    libraryPage.content.cleanUpCart();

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
    loginHint.showAt (&userButton, text, 5000, true, false);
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
