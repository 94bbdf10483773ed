// What the row's buttons and menu entries do, and the results of its download, installation and
// uninstallation.

#include "core/Listeners.h"
#include "library/LibraryItem.h"
#include "library/LibraryPage.h"

void LibraryItem::confirmFreewareEula (int versionIndex)
{
    downloadInstaller (getVersion (versionIndex));
}

void LibraryItem::downloadInstaller (const juce::String&)
{
    // The installer download is not offered yet.
}

void LibraryItem::toggleCartItem()
{
    if (page != nullptr)
        page->toggleCartItem (product["productId"].toString());
}

void LibraryItem::uninstallProduct()
{
    // Uninstalling from the row is not offered yet.
}

void LibraryItem::cleanUpPluginSettings()
{
    // Deleting the product's settings file is not offered yet.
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
    installerDownload.cancel();
    endWork();
}

void LibraryItem::downloadFinished (AsyncUrl* sender)
{
    if (sender == &installerDownload)
        endWork();
}

void LibraryItem::requestFailed (AsyncUrl* sender, const juce::String&)
{
    if (sender == &installerDownload)
        endWork();
}

void LibraryItem::installationFinished (InstallationManager* sender)
{
    if (sender == &installer)
        endWork();
}

void LibraryItem::installationFailed (InstallationManager* sender, const juce::String&)
{
    if (sender == &installer)
        endWork();
}

void LibraryItem::deinstallationFinished (DeInstallationManager* sender)
{
    if (sender == &uninstaller)
        endWork();
}

void LibraryItem::deinstallationFailed (DeInstallationManager* sender, const juce::String&)
{
    if (sender == &uninstaller)
        busy = false;
}

void LibraryItem::endWork()
{
    busy = false;
    updateContent();
}
