#include "app/MainComponent.h"

#include "core/BenchMarkLog.h"
#include "core/Dialogs.h"
#include "library/ProductImageCache.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"

#include <utility>

// The store session: the start, the login, catalog and keep-alive requests, their answers and
// failures, and the way to offline mode. The rules that need no component are in SessionRules.

void MainComponent::startSession()
{
    // The initial page comes first, so the progress of the request below stays on screen (every
    // page switch takes the overlay away).
    showPage (PageIndex::initialPage);

    if (isPreferenceOn ("onlineMode"))
    {
        // Without a remembered login there is nothing to sign in with: ask for the catalog instead
        // of sending a login that can only be refused.
        if (isPreferenceOn ("autoLogin") && loginPage.hasCredentials())
            requestLogin();
        else
            requestLibrary();
    }
    else
    {
        rescanCatalog();
        dimShownPage();
    }
}

void MainComponent::requestLogin()
{
    const StoredLogin::Credentials typed { loginPage.getUsername(), loginPage.getPassword() };
    const auto address =
        juce::URL (StoreApiBaseUrl + LoginEndpoint)
            .withParameters (SessionRules::makeLoginFields (typed.username, typed.password, getMachineIdentifier()));
    loginTransfer.start (address);

    // A start while a login is in flight is ignored; the answer belongs to the login that went out.
    if (loginTransfer.getUrl() == address)
        sentLogin = typed;

    showProgress ("Logging in...");
    dimShownPage();
}

void MainComponent::requestLibrary()
{
    const auto fields = SessionRules::makeCatalogFields (currentAccount.get(), getMachineIdentifier(),
                                                         SessionRules::describeThisMachine());
    libraryTransfer.start (juce::URL (StoreApiBaseUrl + LibraryEndpoint).withParameters (fields));
    BenchMarkLog::mark ("catalogRequested");
    showProgress ("Fetching...");
    dimShownPage();
}

void MainComponent::refreshLibrary()
{
    if (isPreferenceOn ("onlineMode"))
        requestLibrary();
    else
        rescanCatalog();

    dimShownPage();
}

void MainComponent::sendKeepAlive()
{
    if (currentAccount == nullptr)
        return;

    keepAliveInFlight = true;
    const auto fields = SessionRules::makeKeepAliveFields (currentAccount->token, getMachineIdentifier());
    keepAliveTransfer.start (juce::URL (StoreApiBaseUrl + KeepAliveEndpoint).withParameters (fields));
}

void MainComponent::loginRequested (LoginPage*)
{
    requestLogin();
}

//==============================================================================
void MainComponent::setOnlineMode (bool online)
{
    if (online)
    {
        PreferenceStore::getInstance()->setPreference ("onlineMode", "true");

        // As at the start: a login with empty fields could only be refused, and the catalog would
        // then stay the one in hand.
        if (isPreferenceOn ("autoLogin") && loginPage.hasCredentials())
            requestLogin();
        else
            requestLibrary();
    }
    else
    {
        PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
        keepAliveDueTime = 0;
    }

    libraryPage.updateRows();
}

void MainComponent::dropToOfflineMode()
{
    PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
    keepAliveDueTime = 0;
    clearAccount();
    updateUserButtonText();
}

//==============================================================================
void MainComponent::requestFinished (AsyncUrl* transfer, const juce::String& response)
{
    if (transfer == &keepAliveTransfer)
        handleKeepAliveAnswer (response);
    else if (transfer == &loginTransfer)
        handleLoginAnswer (response);
    else if (transfer == &libraryTransfer)
        handleCatalogAnswer (response);
}

void MainComponent::handleKeepAliveAnswer (const juce::String& response)
{
    keepAliveInFlight = false;

    if (response == "1")
    {
        keepAliveDueTime = juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs;
        return;
    }

    // The store no longer knows this session: work offline from the catalog in hand.
    dropToOfflineMode();
    rescanCatalog();
}

void MainComponent::handleLoginAnswer (const juce::String& response)
{
    if (response.isEmpty())
        return;

    const auto answer = SessionRules::readLoginAnswer (response);

    // A store may send an error beside a token: the failure is shown (which empties the password
    // field and deletes the stored login), and the login goes ahead all the same.
    if (answer.failed)
        handleLoginFailure (answer.failure, answer.signedIn);

    if (! answer.signedIn)
        return;

    // The account and the stored login hold the login that was sent, not the fields as the
    // failure left them.
    auto account = std::make_unique<AccountRecord>();
    account->username = sentLogin.username;
    account->password = sentLogin.password;
    account->firstname = answer.firstname;
    account->lastname = answer.lastname;
    account->company = answer.company;
    account->token = answer.token;
    currentAccount = std::move (account);

    if (userButton.getButtonText() != currentAccount->username)
        userButton.setButtonText (currentAccount->username);

    resized();

    loginPage.rememberOrForgetCredentials (sentLogin);

    keepAliveDueTime = juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs;
    requestLibrary();
}

void MainComponent::handleCatalogAnswer (const juce::String& response)
{
    if (response.isEmpty())
        return;

    // Parsing the answer and writing its cache take seconds for a large one: the reader does both
    // on its own thread, and the window goes on meanwhile under "Fetching...".
    catalogReader.read (response, [this] (const SessionRules::CatalogAnswer& answer) { acceptCatalogAnswer (answer); });
}

void MainComponent::acceptCatalogAnswer (const SessionRules::CatalogAnswer& answer)
{
    // Only an accepted catalog replaces the one in hand and its cache (the reader wrote the cache
    // of this one); anything else goes the way of a failed request and leaves both as they are.
    if (answer.failure.isNotEmpty())
    {
        requestFailed (&libraryTransfer, answer.failure);
        return;
    }
    BenchMarkLog::mark ("catalogAccepted");

    // Nothing changes the answer's catalog (the scan works on a copy of its own), so it needs no
    // copy; it is held here since a question below may let a late scan replace the catalog in hand.
    // An answer without products (a store in maintenance may send none) tells the store's state
    // only: the catalog in hand and its rows stay, or the library would be emptied.
    const auto catalog = answer.catalog;

    // The image cache keeps the copies of this catalog's images only: the store's answer is what
    // the next starts show, offline too.
    if (answer.hasProducts)
    {
        libraryData = catalog;
        ProductImageCache::keepOnlyImagesOf (catalog);
    }

    if (SessionRules::isMaintenanceAnswer (catalog))
    {
        dropToOfflineMode();
        Dialogs::get().showMessageAsync (Dialogs::Icon::none, "Online mode restricted",
                                         "Server currently in maintenance mode, switching to offline mode.\n\r"
                                         "This probably won't last very long, please try turning online mode on "
                                         "in a few minutes.");
    }

    if (SessionRules::describesActiveStore (catalog))
    {
        checkClientVersion (catalog);

        aboutPage.showStoreState (catalog, clientUpdateAvailable);
    }

    showProgress ({});
    dimShownPage();

    keepAliveDueTime = juce::Time::currentTimeMillis() + SessionRules::keepAlivePeriodMs;
    rescanCatalog();
}

//==============================================================================
void MainComponent::requestFailed (AsyncUrl* transfer, const juce::String& message)
{
    if (transfer == &libraryTransfer)
        handleCatalogFailure (message);
    else if (transfer == &keepAliveTransfer)
        handleKeepAliveFailure();
    else if (transfer == &loginTransfer)
        handleLoginFailure (message);
    else if (transfer == &clientUpdateTransfer)
        handleClientUpdateFailure (message);
}

void MainComponent::handleCatalogFailure (const juce::String& message)
{
    const auto tryAgain = Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error",
                                                       SessionRules::getCatalogFailureText (message), "Try again",
                                                       "Cancel and switch to offline mode");
    keepAliveDueTime = 0;

    if (tryAgain)
    {
        refreshLibrary();
        return;
    }

    if (Dialogs::isQuitting())
        return;

    dropToOfflineMode();
    rescanCatalog();
}

void MainComponent::handleKeepAliveFailure()
{
    // The session is over whatever the user answers; only a new login opens another.
    keepAliveDueTime = 0;
    clearAccount();
    updateUserButtonText();
    keepAliveInFlight = false;

    if (Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error", "Failed to refresh token.", "Try Again",
                                     "Switch to offline mode"))
    {
        loginPage.submitAgain();
        return;
    }

    if (Dialogs::isQuitting())
        return;

    PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
    rescanCatalog();
}

void MainComponent::handleLoginFailure (const juce::String& message, bool loginGoesAhead)
{
    // No connection or a server error asks whether to try again, and the login page then shows
    // the question's text: the credentials text would blame a password that nobody judged. Any
    // other failure shows its text. Only the store's own refusal (its "error" text with a status
    // that judged the login) forgets the credentials: after anything else they stay, in the field
    // and in the stored login, so the same login can be sent again.
    const auto withoutVerdict = SessionRules::isLoginFailureWithoutVerdict (message);
    const auto response = loginTransfer.getResponse();
    const auto refused = SessionRules::isLoginRefusal (loginTransfer.getStatusCode(), response);
    auto tryAgain = false;
    juce::String errorText;

    if (withoutVerdict)
    {
        errorText = SessionRules::getLoginRetryText (message);
        tryAgain = Dialogs::get().showOkCancel (Dialogs::Icon::none, "Network Error", errorText, "Try again", "Cancel");
    }
    else
    {
        errorText = SessionRules::getLoginRefusalText (message, response);
    }

    if (tryAgain)
        loginPage.submitAgain();

    if (refused)
        loginPage.forgetPassword();

    loginPage.showFailureMessage (errorText);

    if (auto* page = getShownPage())
        if (page->getAlpha() != 1.0f)
            page->setAlpha (1.0f);

    hideProgress();

    // A login of the session start that failed for good would leave the empty initial page: go on
    // without an account, with the store's catalog when the store answered, else the one in hand.
    // (A login that goes ahead despite its failure asks for the catalog itself.)
    if (! tryAgain && ! loginGoesAhead && getShownPage() == &initialPage)
    {
        if (withoutVerdict)
        {
            rescanCatalog();
            dimShownPage();
        }
        else
        {
            requestLibrary();
        }
    }
}
