#include "app/MainComponent.h"

#include "core/Dialogs.h"
#include "library/MenuState.h"
#include "platform/DesktopServices.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "theme/IconGlyphs.h"
#include "theme/MenuIcon.h"

// The header and footer buttons, the main menu and what its items do, the user button's text, and
// the questions asked when the user comes back from the store's pages in the web browser.

namespace
{
std::unique_ptr<juce::Drawable> menuIcon (juce::juce_wchar glyph)
{
    return createMenuIcon (18.0f, glyph, juce::Colours::white);
}

void addMenuItem (juce::PopupMenu& menu, int id, const juce::String& text, juce::juce_wchar glyph)
{
    menu.addItem (id, text, true, false, menuIcon (glyph));
}

void openPage (const juce::URL& address, std::function<void (bool opened)> whenOpened = {})
{
    openWebPage (address.toString (true), std::move (whenOpened));
}

/** What the return from one of the store's pages asks, and the preference that makes the rescan
    go without asking. The texts are the store's own, line breaks included. */
struct BrowserReturnQuestions
{
    const char* alwaysRescanKey;
    const char* signedOutTitle;
    const char* signedOutMessage;
    const char* signedInTitle;
    const char* signedInMessage;
};

constexpr BrowserReturnQuestions afterCheckout {
    "alwaysRefreshAfterReturnFromCheckout", "Checkout Completed?",
    "If your purchased for the first time, make sure to watch your email inbox for a confirmation e-mail. It "
    "contains your account details, use these to log into your account.\n\rIn case of any issues, do not hesitate "
    "to contact customer support.",
    "Library Rescan After Checkout",
    "Would you like rescan your library?\n\rA rescan can also be triggered via the main menu: Installations > Rescan"
};

constexpr BrowserReturnQuestions afterDownloadCode {
    "alwaysRefreshAfterRedeem", "Download Code Redeemed?",
    "If you redeemed a download code, log in to retrieve your licenses.", "Download Code Redeemed?",
    "Rescan your library to retrieve your licenses.\n\rA rescan can also be triggered via the main menu: "
    "Installations > Rescan"
};
} // namespace

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == &mainMenuButton)
    {
        showMainMenu();
    }
    else if (button == &userButton)
    {
        // The account pages and the main page take turns.
        if (currentPage == PageIndex::userPage || currentPage == PageIndex::loginPage)
            showPage (lastMainPage);
        else
            showPage (currentAccount != nullptr ? PageIndex::userPage : PageIndex::loginPage);
    }
    else if (button == &onlineModeToggle)
    {
        setOnlineMode (onlineModeToggle.getToggleState());
    }
    else if (button == &versionButton)
    {
        showPage (PageIndex::aboutPage);
    }
    else if (button == &discountBadge)
    {
        libraryPage.showShop();
    }
}

void MainComponent::updateUserButtonText()
{
    const auto text =
        currentAccount != nullptr ? currentAccount->username : TextResource::getInstance()->getText ("menu_user_login");

    if (text != userButton.getButtonText())
        userButton.setButtonText (text);

    loginPage.updateTexts();
    aboutPage.updateTexts();
    userPage.updateTexts();
}

//==============================================================================
juce::PopupMenu MainComponent::createMainMenu()
{
    juce::PopupMenu installations;
    addMenuItem (installations, MainMenuId::rescan, "Rescan", IconGlyphs::refresh);
    addMenuItem (installations, MainMenuId::pluginDirectories, "Audio plugin directories", IconGlyphs::bulletedList);
    addMenuItem (installations, MainMenuId::redeemDownloadCode, "Redeem download code", IconGlyphs::certificate);

    juce::PopupMenu support;
    addMenuItem (support, MainMenuId::website, "QVX website", IconGlyphs::book);
    addMenuItem (support, MainMenuId::facebook, "Facebook page", IconGlyphs::facebook);
    addMenuItem (support, MainMenuId::twitter, "Twitter page", IconGlyphs::twitter);
    addMenuItem (support, MainMenuId::youtube, "Youtube channel", IconGlyphs::youtube);
    support.addSeparator();
    addMenuItem (support, MainMenuId::knowledgeBase, "QVX knowledge base", IconGlyphs::book);
    addMenuItem (support, MainMenuId::manual, "QVX Stackard manual", IconGlyphs::book);
    addMenuItem (support, MainMenuId::bugReport, "Report a bug", IconGlyphs::bug);
    addMenuItem (support, MainMenuId::supportRequest, "Support request", IconGlyphs::comments);

    // The sub-menus' windows take the look of the window they open from.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeelNiceTabs);
    menu.addSubMenu ("Installations", installations, true, menuIcon (IconGlyphs::wrench));
    menu.addSubMenu ("Feedback and support", support, true, menuIcon (IconGlyphs::infoSign));
    addMenuItem (menu, MainMenuId::preferences, "Application preferences", IconGlyphs::cogs);
    addMenuItem (menu, MainMenuId::about, "About QVX Stackard", IconGlyphs::questionSign);
    return menu;
}

void MainComponent::showMainMenu()
{
    // Marked before the menu shows, so a result handled at once still finds the flag to clear.
    setPopupMenuOpen (true);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&mainMenuButton)
                             .withMinimumWidth (mainMenuButton.getWidth())
                             .withStandardItemHeight (30);

    createMainMenu().showMenuAsync (options, juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
}

void MainComponent::menuItemChosen (int result, MainComponent* component)
{
    if (component != nullptr)
    {
        switch (result)
        {
            case MainMenuId::rescan: component->refreshLibrary(); break;
            case MainMenuId::pluginDirectories: component->showPage (PageIndex::pluginDirPage); break;
            case MainMenuId::redeemDownloadCode:
                // The return asks about a visit only when the browser showed the page.
                openPage (DownloadCodePageUrl,
                          [safe = juce::Component::SafePointer<MainComponent> (component)] (bool opened) {
                              if (safe != nullptr)
                                  safe->downloadCodePending = opened;
                          });
                break;
            case MainMenuId::website: openPage (MakerHomePageUrl); break;
            case MainMenuId::facebook: openPage (FacebookPageUrl); break;
            case MainMenuId::twitter: openPage (TwitterPageUrl); break;
            case MainMenuId::youtube: openPage (YoutubePlaylistUrl); break;
            case MainMenuId::knowledgeBase: openPage (KnowledgeBasePageUrl); break;
            case MainMenuId::manual: openPage (ManualPageUrl); break;
            case MainMenuId::bugReport: openPage (BugReportPageUrl); break;
            case MainMenuId::supportRequest: openPage (ContactPageUrl); break;
            case MainMenuId::preferences: component->showPage (PageIndex::preferencesPage); break;
            case MainMenuId::about: component->showPage (PageIndex::aboutPage); break;
            default: break;
        }
    }

    setPopupMenuOpen (false);
}

//==============================================================================
void MainComponent::focusGained (juce::Component::FocusChangeType)
{
    // A focus that comes back while the window closes asks nothing of the pages that are going.
    if (beingDestroyed)
        return;

    // One pending return per focus gain, the checkout first. Each flag is cleared before anything
    // is asked: the focus that comes back when the question closes must not ask again.
    if (libraryPage.checkoutPending)
    {
        libraryPage.checkoutPending = false;
        askAfterReturnFromBrowser (true);
    }
    else if (downloadCodePending)
    {
        downloadCodePending = false;
        askAfterReturnFromBrowser (false);
    }
}

void MainComponent::askAfterReturnFromBrowser (bool fromCheckout)
{
    const auto& questions = fromCheckout ? afterCheckout : afterDownloadCode;
    auto& preferences = *PreferenceStore::getInstance();

    if (currentAccount == nullptr)
    {
        // Only a login tells what was bought or redeemed; the user logs in on the page.
        if (Dialogs::get().showOkCancel (Dialogs::Icon::warning, questions.signedOutTitle, questions.signedOutMessage,
                                         "Go to Login page", "Cancel"))
        {
            preferences.setPreference ("onlineMode", "true");
            showPage (PageIndex::loginPage);
        }

        return;
    }

    if (isPreferenceOn (questions.alwaysRescanKey))
    {
        refreshLibrary();
        return;
    }

    const auto answer =
        Dialogs::get().showYesNoCancel (Dialogs::Icon::warning, questions.signedInTitle, questions.signedInMessage,
                                        "Ok, rescan", "Always rescan", "Cancel");

    if (answer == 1 || answer == 2)
        refreshLibrary();

    if (answer == 2)
        preferences.setPreference (questions.alwaysRescanKey, "true");
}
