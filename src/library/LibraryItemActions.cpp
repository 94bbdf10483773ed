// What the row's buttons and menu entries do, and the results of its download, installation and
// uninstallation.
//
// The questions here are modal: the message loop runs while a box is open, so the row may be
// deleted before the answer comes back. Every question is therefore followed by a check that the
// row still exists, and nothing of the row is touched when it does not.

#include "core/Dialogs.h"
#include "core/Listeners.h"
#include "installations/FormatScan.h"
#include "installations/InstallationSummary.h"
#include "library/LibraryItem.h"
#include "library/LibraryItemActionRules.h"
#include "library/LibraryItemContent.h"
#include "library/LibraryPage.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"

namespace
{
const juce::String downloadErrorTitle ("Download Error");
const juce::String downloadErrorText ("Installer download failed.");
} // namespace

void LibraryItem::confirmFreewareEula (int versionIndex)
{
    // Installed products are reinstalled or updated without asking again; only a record that says
    // outright that it is not free skips the question (a missing key does not).
    const auto askFirst = ! isRecordTrue (product["hasAnyInstallation"])
        && PreferenceStore::getInstance()->getPreference ("hideFreewareEula") != "true"
        && product["isFreeware"] != juce::var (false);

    if (askFirst)
    {
        juce::Component::SafePointer<LibraryItem> safeThis (this);
        const auto answer =
            Dialogs::get().showYesNoCancel (Dialogs::Icon::info,
                                            "Please confirm the freeware End User License Agreement (EULA)",
                                            LibraryItemActionRules::getFreewareLicenceNotice(), "I agree",
                                            "Agreed, but don't show this again", "Cancel", this);

        // "Cancel", or a box closed without an answer.
        if (safeThis == nullptr || (answer != 1 && answer != 2))
            return;

        if (answer == 2)
            PreferenceStore::getInstance()->setPreference ("hideFreewareEula", "true");
    }

    downloadInstaller (getVersion (versionIndex));
}

bool LibraryItem::isWorking() const
{
    return busy || isRunning (installerDownload) || isRunning (installer) || isRunning (uninstaller);
}

void LibraryItem::downloadInstaller (const juce::String& requestedVersion)
{
    // One piece of work at a time: a menu answered late must not start a second one.
    if (isWorking())
        return;

    const auto version = requestedVersion.isNotEmpty() ? requestedVersion : getVersion (0);
    const auto title = product["title"].toString();

    // The store's title and version become folders of the installer cache; a name that cannot be
    // one folder there downloads nothing.
    const auto target = LibraryItemActionRules::getCachedInstallerFile (title, version);

    if (target == juce::File())
    {
        Dialogs::get().showMessageAsync (Dialogs::Icon::none, downloadErrorTitle,
                                         downloadErrorText
                                             + "\n\nThe product's name or version from the store cannot be used "
                                               "as a folder name.");
        return;
    }

    const auto fields =
        LibraryItemActionRules::makeDownloadFields (currentAccount.get(),
                                                    currentAccount != nullptr ? getMachineIdentifier() : juce::String(),
                                                    product["productCode"].toString(), version);

    busy = true;
    updateContent();

    // No placeholder file: the transfer creates the folders and renames a complete download into
    // place, so a failed one leaves nothing that the scan would take for a cached installer.
    getInstallerDownload().download (juce::URL (StoreApiBaseUrl + DownloadEndpoint).withParameters (fields), target);
}

void LibraryItem::toggleCartItem()
{
    if (page != nullptr)
        page->toggleCartItem (product["productId"].toString());
}

void LibraryItem::uninstallProduct()
{
    if (isWorking())
        return;

    const auto title = product["title"].toString();
    juce::Component::SafePointer<LibraryItem> safeThis (this);

    if (! Dialogs::get().showOkCancel (Dialogs::Icon::none, "Uninstall Confirmation",
                                       "This will Uninstall " + title + ", do you really want to proceed?")
        || safeThis == nullptr || isWorking())
        return;

    busy = true;
    updateContent();

    // The uninstaller removes only bundles named after this title inside the plug-in folders.
    auto& worker = getUninstaller();
    worker.title = title;
    worker.filesToRemove = LibraryItemActionRules::collectInstalledBundles (product);
    worker.startThread();
}

void LibraryItem::cleanUpPluginSettings()
{
    const auto title = product["title"].toString();

    // Built from the title, never taken from the record's path; a title that cannot be a file
    // name deletes nothing.
    const auto settingsFile = LibraryItemActionRules::getPluginConfigFile (title);

    if (settingsFile == juce::File())
    {
        Dialogs::get().showMessageAsync (Dialogs::Icon::none, "Plugin Preferences Cleanup Error",
                                         "The product's name from the store cannot be used as a file name; "
                                         "nothing was deleted.");
        return;
    }

    juce::Component::SafePointer<LibraryItem> safeThis (this);

    if (! Dialogs::get().showOkCancel (Dialogs::Icon::none, "Plugin Preferences Cleanup Confirmation",
                                       "This will reset " + title
                                           + "'s related presets, keys, quillets and preferences. Do you really "
                                             "want to proceed?")
        || safeThis == nullptr)
        return;

    // A missing file is no error.
    settingsFile.deleteFile();

    if (auto* object = product.getDynamicObject())
        object->removeProperty ("pluginConfigurationFile");

    rescanProduct();
    updateContent();
}

void LibraryItem::showChangelog()
{
    if (page != nullptr)
        callListenersLastToFirst (page->listeners, [this] (LibraryPage::Listener& listener) {
            listener.showProductChangelog (product);
        });
}

void LibraryItem::showEula()
{
    const auto title = product["title"].toString();

    if (page != nullptr)
        callListenersLastToFirst (page->listeners,
                                  [&title] (LibraryPage::Listener& listener) { listener.showProductEula (title); });
}

void LibraryItem::cancelDownload()
{
    // Waits for the transfer's thread (it aborts the connection in hand, so this is quick); what
    // the transfer had posted is dropped.
    if (installerDownload != nullptr)
        installerDownload->cancel();

    // The download may have just handed its file to the installer, which goes on.
    if (! isRunning (installer))
        endWork();
}

//==============================================================================
void LibraryItem::downloadFinished (AsyncUrl* sender)
{
    if (sender != installerDownload.get())
        return;

    busy = false;
    const auto file = installerDownload->getTargetFile();

    // An empty answer is no installer; it goes, so the scan does not list it as one.
    if (file.existsAsFile() && file.getSize() == 0)
        file.deleteFile();

    if (! file.existsAsFile())
    {
        Dialogs::get().showMessageAsync (Dialogs::Icon::none, downloadErrorTitle, downloadErrorText);
        updateContent();
        return;
    }

    busy = true;

    const auto url = installerDownload->getUrl();
    const auto versionIndex = url.getParameterNames().indexOf ("version");

    auto& worker = getInstaller();
    worker.packageFile = file;
    worker.title = product["title"].toString();
    worker.version = versionIndex >= 0 ? url.getParameterValues()[versionIndex] : juce::String();
    worker.pluginDeinstaller = juce::File::isAbsolutePath (product["pluginDeinstaller"].toString())
        ? juce::File (product["pluginDeinstaller"].toString())
        : juce::File();
    worker.has32bitComponents = product["has32bitComponents"] != juce::var (false);
    worker.winInstallerMinVersionForArgSupport = product["winInstallerMinVersionForArgSupport"].toString();
    worker.startThread();
}

void LibraryItem::requestFailed (AsyncUrl* sender, const juce::String&)
{
    if (sender != installerDownload.get())
        return;

    Dialogs::get().showMessageAsync (Dialogs::Icon::none, downloadErrorTitle, downloadErrorText);
    endWork();
}

void LibraryItem::installationFinished (InstallationManager* sender)
{
    if (sender != installer.get())
        return;

    reanalyzeProduct (product);

    // The formats show the version asked from the store, whatever the bundles say of themselves.
    LibraryItemActionRules::stampInstalledVersion (product, installer->version);
    summarizeInstallation (product);

    endWork();
    reapplyPageFilter();

    // Installed, but something was left behind (copies in the home folder that could not be
    // removed): the user hears of it, the row shows the installation.
    if (installer->warningMessage.isNotEmpty())
        Dialogs::get().showMessageAsync (Dialogs::Icon::warning, "Installation Warning", installer->warningMessage);
}

void LibraryItem::installationFailed (InstallationManager* sender, const juce::String& message)
{
    if (sender != installer.get())
        return;

    endWork();
    Dialogs::get().showMessageAsync (Dialogs::Icon::none, "Installation Error",
                                     message + "\n\rPlease contact customer support.");
}

void LibraryItem::deinstallationFinished (DeInstallationManager* sender)
{
    if (sender != uninstaller.get())
        return;

    busy = false;
    rescanProduct();
    updateContent();
    reapplyPageFilter();
}

void LibraryItem::deinstallationFailed (DeInstallationManager* sender, const juce::String& message)
{
    if (sender != uninstaller.get())
        return;

    // Said in a box: a refused password would otherwise look as if nothing had happened.
    endWork();
    Dialogs::get().showMessageAsync (Dialogs::Icon::none, "Uninstallation Error", message);
}

//==============================================================================
void LibraryItem::rescanProduct()
{
    reanalyzeProduct (product);
    summarizeInstallation (product);
}

void LibraryItem::reapplyPageFilter()
{
    if (page == nullptr)
        return;

    page->content.applyFilter (page->filterComboBox.getSelectedId());

    // The filter lays the rows out; the list's height and the scroll bar follow the rows now
    // listed.
    page->resized();
}

void LibraryItem::endWork()
{
    busy = false;
    updateContent();
}
