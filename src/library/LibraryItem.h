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

#include <memory>

class LibraryPage;

/** One row of the library: a product or bundle of the catalog with its image, title, description,
    installed version, status, price and buttons, and everything the row needs to act on its own
    (the installer download, the installer and the uninstaller). Made by LibraryContent (createRow;
    a row built below the view, in buildNextWaitingRow), which sets page, product and isBundle and
    then calls updateContent.

    updateStatus shows what the row is doing in the status line and in the background's colour, and
    the hover highlight. It runs when something tells the row that this may have changed (its work
    starting, the pointer entering or leaving the row or one of its widgets, a menu opening or
    closing: hoverConditionsChanged) and then every 50 ms on the row's status timer, but only as
    long as the row works (the download's progress), stays highlighted after JUCE said the pointer
    left it (a box that became modal or a component over the list, such as the progress overlay,
    took the pointer's moves: until they go, nothing tells the row where the pointer went) or the
    pointer is over the row while the highlight is held back (the filter's list closing says
    nothing). A library at rest runs no row timer, wherever the pointer rests: JUCE tells a row
    under the pointer when the pointer leaves it.

    Its menus are built by createInformationMenu and createActionMenu and shown from the image and
    the menu button. */
class LibraryItem : public juce::Component,
                    public LibraryItemModel,
                    public juce::Button::Listener,
                    public AsyncUrl::Listener,
                    public InstallationManager::Listener,
                    public DeInstallationManager::Listener,
                    public juce::Timer,
                    private juce::ChangeListener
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

    /** Shows the work under way (or the hover highlight without work) in the status line, the
        cancel button and the background, and keeps the status timer running while either can
        change by itself. */
    void updateStatus();

    static constexpr int statusIntervalMs = 50;

    /** updateStatus for the rows that are highlighted or under the pointer (hoverConditionsChanged). */
    static void updateHoverHighlights();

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

    /** Every row's height; the list lays rows out at multiples of it. */
    static constexpr int rowHeight = 86;
    const int itemHeight = rowHeight;

    /** The looks of the rows' menus and widgets: one set that all rows share (each look holds a
        table of a few hundred colours), made with the first row and gone with the last. */
    struct Looks
    {
        /** Gives the buttons that draw with these looks their colours, once for every row. */
        Looks();

        LookAndFeelNiceTabs menuLook;
        LookAndFeelCustomSymbol symbolLook;
        LookAndFeelSmall smallLook;
    };

    juce::SharedResourcePointer<Looks> looks;
    LookAndFeelNiceTabs& menuLook = looks->menuLook;
    LookAndFeelCustomSymbol& symbolLook = looks->symbolLook;
    LookAndFeelSmall& smallLook = looks->smallLook;

    LibraryItemBackground background;
    CachedUrlImage productImage;

    juce::Label titleLabel;
    juce::Label descriptionLabel;
    juce::Label versionLabel;
    juce::Label statusIconLabel;

    // What only some rows need is made when a row first needs it, and kept from then on (hidden
    // when not wanted): every widget, menu helper and worker in every row of a list of thousands
    // would be a third of the program's memory. Null until then.
    std::unique_ptr<juce::Label> statusLabel;           // while the row works
    std::unique_ptr<VersionWarningItem> versionWarning; // when the action menu offers previous versions

    std::unique_ptr<juce::TextButton> cancelButton;  // while the installer download runs
    std::unique_ptr<juce::TextButton> priceButton;   // products that can be bought
    std::unique_ptr<juce::TextButton> installButton; // owned or free products not installed
    std::unique_ptr<juce::TextButton> updateButton;  // installed products with an update or a mismatch
    std::unique_ptr<juce::TextButton> menuButton;    // installed products
    juce::ImageButton imageButton;
    std::unique_ptr<juce::TextButton> eulaButton; // bundles and the shop

    /** One of the buttons above, made if it is not yet: configured, listened to, hidden, and laid
        out in its place among the row's children. */
    juce::TextButton& makeButton (std::unique_ptr<juce::TextButton>& button);

    /** The status line, made (hidden) if it is not yet. */
    juce::Label& makeStatusLabel();

    /** The row's workers, made at their first use; declared last, so their threads have ended
        before anything above goes. */
    AsyncUrl& getInstallerDownload();
    InstallationManager& getInstaller();
    DeInstallationManager& getUninstaller();

    std::unique_ptr<AsyncUrl> installerDownload;
    std::unique_ptr<InstallationManager> installer;
    std::unique_ptr<DeInstallationManager> uninstaller;

    LibraryPage* page = nullptr;
    bool isBundle = false;
    bool shopMode = false;
    bool busy = false;

private:
    /** Where the pointer is, for the hover highlight. */
    struct PointerPlace
    {
        bool overVisibleRow = false;  // inside the row's visible part
        bool highlightWanted = false; // ... and nothing holds the highlight back
    };

    /** Tells the row when the pointer enters or leaves it or any of its widgets. */
    struct PointerWatch : juce::MouseListener
    {
        explicit PointerWatch (LibraryItem& owner)
            : row (owner)
        {
        }

        void mouseEnter (const juce::MouseEvent&) override
        {
            row.pointerLeftRow = false;
            row.updateStatus();
        }

        void mouseExit (const juce::MouseEvent&) override
        {
            row.pointerLeftRow = true;
            row.updateStatus();
        }

        LibraryItem& row;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Shows the widget, made first if need be, or hides it when it has been made. */
    void showButton (std::unique_ptr<juce::TextButton>& button, bool shouldShow);
    void showStatusLabel (bool shouldShow);

    /** The price button, shown or hidden, with the record's price and whether it is in the cart. */
    void showPrice (bool shouldShow, const juce::StringArray& cartIds);

    /** Adds a widget made late in the place it takes among the row's children, so the row's
        children stack as if every one had been made with the row. */
    void addMadeWidget (juce::Component& widget);

    /** A worker of the row, made if it is not yet, with the row listening to its results and to
        its work starting. */
    template <typename Worker>
    Worker& makeWorker (std::unique_ptr<Worker>& worker);

    /** Whether a worker (made or not) runs its thread. */
    template <typename Worker>
    static bool isRunning (const std::unique_ptr<Worker>& worker)
    {
        return worker != nullptr && worker->isThreadRunning();
    }
    void updateInstallationStatus (bool installed, bool complete);
    void updateVersionAndUpdateNotice (bool complete, bool& updateAvailable);
    PointerPlace findPointer() const;
    void showMenu (juce::PopupMenu menu, juce::Button& button, void (*callback) (int, LibraryItem*));
    void openInformationEntry (int result);

    /** The row's work has ended: it is idle again and shows so. */
    void endWork();

    /** Scans the row's own product again, in the record the catalog shares. */
    void rescanProduct();

    /** Applies the page's selected filter again after the product's installation changed. */
    void reapplyPageFilter();

    PointerWatch pointerWatch { *this };

    /** True when the last that JUCE told the row of the pointer was that it left the row or its
        widgets: from then on the row hears nothing more of it until it comes back. */
    bool pointerLeftRow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryItem)
};
