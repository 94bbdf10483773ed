#include "app/MainComponent.h"

#include "core/Dialogs.h"
#include "installations/ClientUpdate.h"
#include "settings/PreferenceStore.h"
#include "settings/ProgramInfo.h"
#include "store/SessionRules.h"

// The program's own update: what a catalog answer's client versions call for (an offer, a
// required installation, a download) and the download into the installer cache.

void MainComponent::checkClientVersion (const juce::var& cacheCopy)
{
    using Step = SessionRules::ClientUpdateDecision::Step;

    // The update that installs now is the answer to every offer until it is done.
    if (clientUpdateInstaller.isInstalling())
        return;

    SessionRules::ClientUpdateState state;
    state.minVersion = cacheCopy["minClientVersion"].toString();
    state.latestVersion = cacheCopy["latestClientVersion"].toString();
    state.offerAnswered = updateOfferAnswered;
    state.notificationsMuted = isPreferenceOn ("muteClientUpdateNotifications");
    state.online = isPreferenceOn ("onlineMode");
    state.downloading = clientUpdateTransfer.isThreadRunning();

    // Only a complete package counts: a download in progress has only its ".part" file there, one
    // whose bytes are still being read through counts once they passed (its download was read
    // through once; a start reads only the zip's directory), and a file that is no package (one an
    // earlier version kept from a broken download, or one that claims more than an update may
    // hold) goes.
    state.cachedVersion = findNewestCachedClientUpdate();
    const auto archive = getCachedClientUpdateFile();
    const auto checking = clientUpdateCheck.isChecking (archive);

    if (archive.existsAsFile() && ! checking && ! holdsClientUpdatePackage (archive))
        discardClientUpdate (archive);

    if (! archive.existsAsFile() || checking)
        state.cachedVersion = "0.0.0";

    state.targetExists = SessionRules::getClientUpdateTarget (state.latestVersion).existsAsFile();
    state.latestGivenUp = givenUpClientVersions.contains (state.latestVersion);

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

            // A box closed without a button (the window closed under it) is no answer: nothing is
            // stored, and the offer stands.
            if (answer == Dialogs::dismissed)
                break;

            // An installation that fails is the answer for this run; one that succeeds ends it.
            if (answer == 1)
            {
                installClientUpdate (archive, state.cachedVersion, [this] { updateOfferAnswered = true; });
                break;
            }

            if (answer == 0)
                PreferenceStore::getInstance()->setPreference ("muteClientUpdateNotifications", "true");

            updateOfferAnswered = true;
            break;
        }

        case Step::insistOnCachedUpdate:
        {
            const auto install =
                Dialogs::get().showOkCancel (Dialogs::Icon::warning, title,
                                             "This version of " + name
                                                 + " is no more compatible. Press 'Ok' to install the latest version "
                                                 + state.cachedVersion,
                                             "Ok", "Cancel and quit application");

            if (! install)
            {
                quitApplication();
                break;
            }

            // A package that did not install (the installer's message is shown), kept, would be
            // insisted on at every start and lock the user out: it goes, and the required update
            // is treated as not cached (download it again, or work offline).
            installClientUpdate (archive, state.cachedVersion, [this, archive, cacheCopy] {
                archive.deleteFile();
                askToDownloadRequiredUpdate (cacheCopy);
            });
            break;
        }

        case Step::download: downloadClientUpdate (cacheCopy); break;

        case Step::askToDownloadRequired: askToDownloadRequiredUpdate (cacheCopy); break;
    }
}

void MainComponent::installClientUpdate (const juce::File& archive, const juce::String& version,
                                         std::function<void()> onFailure)
{
    clientUpdateInstallDetail = juce::String (ProgramInfo::name) + " version " + version;
    clientUpdateInstaller.install (archive, [this, onFailure] (bool installed) {
        hideProgress();

        if (auto* page = getShownPage())
            if (page->getAlpha() != 1.0f)
                page->setAlpha (1.0f);

        if (installed)
            quitApplication();
        else if (onFailure != nullptr)
            onFailure();
    });

    hideProgress();
}

void MainComponent::askToDownloadRequiredUpdate (const juce::var& answer)
{
    if (Dialogs::get().showOkCancel (Dialogs::Icon::none, "API minimum version error",
                                     "This client version is outdated and no more compatible with the latest API. "
                                     "Press Ok to download the latest version of "
                                         + juce::String (ProgramInfo::name) + "."))
    {
        downloadClientUpdate (answer, true);
        return;
    }

    if (Dialogs::isQuitting())
        return;

    // The account stays; only the store is out of reach for this version.
    PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
    updateUserButtonText();
    onlineModeToggle.setEnabled (false);
    rescanCatalog();
}

void MainComponent::downloadClientUpdate (const juce::var& answer, bool askedFor)
{
    // The version and the address come from the answer that named the update: an answer without
    // products leaves the catalog in hand (and its client keys) as it was.
    const auto target = SessionRules::getClientUpdateTarget (answer["latestClientVersion"].toString());
    const auto address = answer["clientDownload"].toString();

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

    // A download under way goes on (a start meanwhile is ignored); once the user asked, its failure
    // is the answer to that request.
    clientUpdateAskedFor = clientUpdateAskedFor || askedFor;
    clientUpdateTransfer.download (juce::URL (address), target);
}

void MainComponent::handleClientUpdateFailure (const juce::String& message)
{
    // The transfer has removed what it received. The store would most likely fail the same way at
    // every catalog answer, so the version is not fetched again unasked until the next start.
    const auto version = clientUpdateTransfer.getTargetFile().getParentDirectory().getFileName();
    const auto askedFor = std::exchange (clientUpdateAskedFor, false);
    givenUpClientVersions.addIfNotAlreadyThere (version);
    const juce::String name (ProgramInfo::name);

    juce::Logger::writeToLog (juce::String (ProgramInfo::updateDialogTitle) + ": the download of version " + version
                              + " failed: " + message.trim());

    // The download runs unasked, in the background: without a word the version button would simply
    // stop showing it. It is told once a run, and not to a user who muted the update's notices; a
    // download the user asked for (a required update) is always answered.
    if (! askedFor)
    {
        if (clientUpdateFailureTold || isPreferenceOn ("muteClientUpdateNotifications"))
            return;

        clientUpdateFailureTold = true;
    }

    Dialogs::get().showMessageAsync (Dialogs::Icon::warning, ProgramInfo::updateDialogTitle,
                                     "The download of " + name + " version " + version + " failed: " + message.trim()
                                         + (askedFor
                                                ? "\n\nIt can be started again the next time the catalog is fetched."
                                                : "\n\nIt is tried again the next time " + name + " starts."));
}

void MainComponent::downloadFinished (AsyncUrl* transfer)
{
    if (transfer != &clientUpdateTransfer)
        return;

    // The package waits in the installer cache; the next catalog answer offers it. A download can
    // be complete as far as the transfer knows (a "Content-Length" of 0, or one shorter than what
    // the server sent) and still be no package (damaged, or another program's): that one goes, and
    // its version is not fetched again in this run, since the store serves the same bytes again.
    // The zip's directory tells at once; the package's bytes are read through on a thread.
    const auto discard = [this] (const juce::File& archive) {
        juce::Logger::writeToLog (juce::String (ProgramInfo::updateDialogTitle)
                                  + " discarded: the download is no update package: " + archive.getFullPathName());
        givenUpClientVersions.addIfNotAlreadyThere (archive.getParentDirectory().getFileName());
        discardClientUpdate (archive);
    };

    const auto archive = clientUpdateTransfer.getTargetFile();

    if (! holdsClientUpdatePackage (archive))
    {
        discard (archive);
        return;
    }

    clientUpdateCheck.onChecked = [discard] (const juce::File& checked, bool isPackage) {
        if (! isPackage)
            discard (checked);
    };

    clientUpdateCheck.check (archive);
}
