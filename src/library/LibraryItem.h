#pragma once

#include "installations/DeInstallationManager.h"
#include "installations/InstallationManager.h"
#include "library/CachedUrlImage.h"
#include "library/LibraryItemBackground.h"
#include "library/LibraryItemModel.h"
#include "library/VersionWarningItem.h"
#include "net/AsyncUrl.h"
#include "theme/LookAndFeelCustomSymbol.h"
#include "theme/LookAndFeelNiceTabs.h"
#include "theme/LookAndFeelSmall.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LibraryPage;

/** The looks the library rows hand to their widgets and menus: one set shared by every row. A look
    holds a table of some two hundred colours, and three of them for each of hundreds of rows took
    longer to build than everything else in the rows. */
struct LibraryRowLooks
{
    LookAndFeelNiceTabs menuLook;
    LookAndFeelCustomSymbol symbolLook;
    LookAndFeelSmall smallLook;
};

/** One row of the library: a product or bundle of the catalog with its image, title, description,
    installed version, status, price and buttons, and everything the row needs to act on its own
    (the installer download, the installer and the uninstaller). Created by
    LibraryContent::addProduct, which sets page, product and isBundle and then calls updateContent.

    The row's status timer (50 ms, for its whole life) shows what the row is doing in the status
    line and in the background's colour, and the hover highlight. Its menus are built by
    createInformationMenu and createActionMenu and shown from the image and the menu button. */
class LibraryItem : public juce::Component,
                    public LibraryItemModel,
                    public juce::Button::Listener,
                    public AsyncUrl::Listener,
                    public InstallationManager::Listener,
                    public DeInstallationManager::Listener,
                    public juce::Timer
{
public:
    /** Results of the information menu (opened from the image). */
    enum InformationMenuId
    {
        productPageId = 1,
        operationManualId = 2,
        firstAdditionalInfoId = 3 // entry i of "additionalInfo" is this + i
    };

    /** Results of the action menu (opened from the menu button). */
    enum ActionMenuId
    {
        installLatestId = 2,
        cartId = 3,
        changelogId = 4,
        previousVersionBaseId = 4,   // version i (i >= 1) of "versionHistory" is this + i ...
        lastPreviousVersionId = 999, // ... up to this, so no version can take the ids below
        uninstallId = 1000,
        cleanupId = 1002,
        versionWarningId = 10000
    };

    LibraryItem();
    ~LibraryItem() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    void downloadFinished (AsyncUrl* sender) override;
    void requestFailed (AsyncUrl* sender, const juce::String& message) override;
    void installationFinished (InstallationManager* sender) override;
    void installationFailed (InstallationManager* sender, const juce::String& message) override;
    void deinstallationFinished (DeInstallationManager* sender) override;
    void deinstallationFailed (DeInstallationManager* sender, const juce::String& message) override;

    /** The preferences every row's content shows, read at one moment. */
    struct ContentPreferences
    {
        bool online = false;       // "onlineMode"
        juce::StringArray cartIds; // "cart"

        static ContentPreferences read();
    };

    /** Refreshes the row's widgets from its record, the preferences "onlineMode", "cart" and the
        format switches, whether somebody is signed in, and its flags. Keeps no state of its own. */
    void updateContent();

    /** The same with "onlineMode" and "cart" already read: the list refreshes hundreds of rows in
        a row, and each reading of a preference looks at the file's time. */
    void updateContent (const ContentPreferences& preferences);

    /** The menu of the product's web pages. */
    juce::PopupMenu createInformationMenu();

    /** The menu of the product's actions (cart, install, changelog, clean-up); it may be empty. */
    juce::PopupMenu createActionMenu();

    /** What a choice in either menu does; item is null when the row is gone by then. Both end by
        clearing popupMenuOpen, whatever the result. */
    static void infoMenuCallback (int result, LibraryItem* item);
    static void actionMenuCallback (int result, LibraryItem* item);

    // The row's actions, one per button or menu entry.
    void confirmFreewareEula (int versionIndex);
    void downloadInstaller (const juce::String& version);
    void toggleCartItem();
    void showChangelog();
    void showEula();
    void uninstallProduct();
    void cleanUpPluginSettings();
    void cancelDownload();

    /** Entry index of "versionHistory" as text ("" when there is none). */
    juce::String getVersion (int index) const;

    /** True while the row downloads, installs or uninstalls (or is about to): deleting it now would
        cut that work off. */
    bool isWorking() const;

    const int itemHeight = 86;

    // Before every widget that uses them, so they outlive the widgets.
    juce::SharedResourcePointer<LibraryRowLooks> looks;
    LookAndFeelNiceTabs& menuLook = looks->menuLook;
    LookAndFeelCustomSymbol& symbolLook = looks->symbolLook;
    LookAndFeelSmall& smallLook = looks->smallLook;

    LibraryItemBackground background;
    CachedUrlImage productImage;

    juce::Label titleLabel;
    juce::Label descriptionLabel;
    juce::Label versionLabel;
    juce::Label statusIconLabel;
    juce::Label statusLabel;

    VersionWarningItem versionWarning;

    juce::TextButton cancelButton;
    juce::TextButton priceButton;
    juce::TextButton installButton { "Install" };
    juce::TextButton updateButton;
    juce::TextButton menuButton;
    juce::ImageButton imageButton;
    juce::TextButton eulaButton;

    AsyncUrl installerDownload;
    InstallationManager installer;
    DeInstallationManager uninstaller;

    LibraryPage* page = nullptr;
    bool isBundle = false;
    bool shopMode = false;
    bool busy = false;

private:
    void updateInstallationStatus (bool installed, bool complete);
    void updateVersionAndUpdateNotice (bool complete, bool& updateAvailable);
    bool isPointerOverRow() const;
    void showMenu (juce::PopupMenu menu, juce::Button& button, void (*callback) (int, LibraryItem*));
    void openInformationEntry (int result);

    /** The row's work has ended: it is idle again and shows so. */
    void endWork();

    /** Scans the row's own product again, in the record the catalog shares. */
    void rescanProduct();

    /** Applies the page's selected filter again after the product's installation changed. */
    void reapplyPageFilter();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryItem)
};
