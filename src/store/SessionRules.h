#pragma once

#include "store/AccountRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The rules of the store session that need no component, no transfer and no thread: the form
// fields of each request, how an answer is read, the texts of the questions and of the sale badge,
// the version button's text and what to do about an update of the program itself. The main
// component applies them; they are kept here so each can be checked on its own.

namespace SessionRules
{
/** The program's own version, the one the store compares with its client versions. */
juce::String getOwnVersion();

/** How long a session lasts without a keep-alive: the next one is due this long after a login, a
    catalog answer or a confirmed keep-alive. */
inline constexpr juce::int64 keepAlivePeriodMs = 7200000;

//==============================================================================
// Requests

/** The login form: "username", "password" (both trimmed) and "s". */
juce::StringPairArray makeLoginFields (const juce::String& username, const juce::String& password,
                                       const juce::String& machineIdentifier);

/** What the catalog request tells the store about this computer. */
struct MachineDescription
{
    juce::String buildDate, cpuModel, cpuMhz, cpuVendor, cpuAmount, cpuCores, device, memoryMegabytes, operatingSystem,
        userLanguage, userRegion, displayLanguage, displayAmount, displayArea;
};

/** This computer, as the platform layer sees it, and this build's date and time. */
MachineDescription describeThisMachine();

/** The date and time this program was built, as the compiler writes them ("Dec 14 2026, 08:03:12"). */
juce::String getBuildDate();

/** The catalog form: "t" and "s" first only when account is set, then the client and machine
    fields, "os" last. */
juce::StringPairArray makeCatalogFields (const AccountRecord* account, const juce::String& machineIdentifier,
                                         const MachineDescription& machine);

/** The keep-alive form: "t" and "s". */
juce::StringPairArray makeKeepAliveFields (const juce::String& token, const juce::String& machineIdentifier);

//==============================================================================
// Answers

/** What a login answer says. A store may send an "error" beside a "token": the failure is shown,
    and the login goes ahead all the same. */
struct LoginAnswer
{
    /** True when the answer reports a failure: it carries an "error" text, or it is not a JSON
        object holding an "error" or a "token" text. */
    bool failed = false;

    /** The failure's message: the store's "error" text, or "JSON Error". */
    juce::String failure;

    /** True when the answer signs the user in: it carries a "token" text (also beside an error). */
    bool signedIn = false;

    juce::String token, firstname, lastname, company;
};

LoginAnswer readLoginAnswer (const juce::String& response);

/** What a catalog answer says. */
struct CatalogAnswer
{
    /** Not empty when the answer is refused: AsyncUrl::answerTooLargeMessage when its lists hold
        more than maxCatalogEntries entries or it holds more than maxJsonValues values; otherwise,
        when it is no JSON object that holds a "software" or a "bundles" array or an "apiStatus"
        text, the store's "error" text when it sent one, else "JSON Error". An answer that also
        carries an "error" text is taken all the same. */
    juce::String failure;

    /** The accepted answer: a deep copy without the keys only our scan may write. */
    juce::var catalog;

    /** True when the accepted answer lists products: only then does it replace the catalog in
        hand and its cache. An answer that only tells the store's state (a store in maintenance
        may send no products) leaves both as they are. */
    bool hasProducts = false;
};

CatalogAnswer readCatalogAnswer (const juce::String& response);

/** True when the catalog says the store is in maintenance. */
bool isMaintenanceAnswer (const juce::var& catalog);

/** True when the catalog describes the store's state: "latestClientVersion" is a text and
    "apiStatus" is "active". Only then are the client versions looked at. */
bool describesActiveStore (const juce::var& catalog);

//==============================================================================
// Failures

/** True for the failures of a login that say nothing about the credentials (no connection, a
    server error, an answer that stalled or was too large to read): the password and the stored
    login stay so that the login can be sent again. */
bool isLoginFailureWithoutVerdict (const juce::String& message);

/** True when a failed login was refused by the store: an answer of status 2xx, 401 or 403 (status
    is the HTTP status of the login's answer, 0 without a whole one) that is a JSON object whose
    "error" is a text that is not empty. Only such a refusal forgets the password and the stored
    login; an error page, a captive portal, an empty "error", or any answer of a busy or failing
    server (429, 5xx), even with its own "error" text, says nothing about them. */
bool isLoginRefusal (int status, const juce::String& response);

/** The text of the question after a login failure without verdict; the login page shows it too. */
juce::String getLoginRetryText (const juce::String& message);

/** The text shown under the login fields after a failed login that asks no question: the "error"
    text of the answer when it has one, else the failure message itself. */
juce::String getLoginRefusalText (const juce::String& message, const juce::String& response);

/** The text of the question after a failed catalog request. */
juce::String getCatalogFailureText (const juce::String& message);

//==============================================================================
// Main timer

/** True when the sale badge belongs on the screen: the catalog names a sale whose rate shows as a
    percentage (makeDiscountText), the library page is shown (libraryShown), and the scan found that
    the user does not own every product. */
bool isDiscountBadgeWanted (const juce::var& catalog, bool libraryShown);

/** The badge's percentage for a "discountRate" r: (1 - r) x 100 as juce::String writes it without
    decimal places, and "% OFF" (0.8 gives "20% OFF"), r taken in single precision. Nothing for a
    rate that is no number (a JSON number, or a text that holds one and nothing else but white space
    at either end), none a float holds (not finite, or beyond its range: converting such a double
    to float is undefined), and one whose percentage would be written in exponent form ("1e+06",
    "1.19209e-05"). */
std::optional<juce::String> makeDiscountText (const juce::var& rate);

struct DiscountBadgeContent
{
    juce::String tooltip, upperText, lowerText;
    juce::Colour colour;
};

/** The badge of a catalog whose sale isDiscountBadgeWanted. */
DiscountBadgeContent makeDiscountBadgeContent (const juce::var& catalog);

/** The version button's text: the version, or the progress of the program's update download. */
juce::String makeVersionButtonText (bool downloading, juce::int64 bytesDownloaded, juce::int64 contentLength);

/** True when the keep-alive is to be sent now. */
bool isKeepAliveDue (bool signedIn, bool online, juce::int64 dueTime, juce::int64 now, bool inFlight);

//==============================================================================
// The program's own update

struct ClientUpdateState
{
    juce::String minVersion, latestVersion;
    juce::String cachedVersion; // the newest complete package in the cache, "0.0.0" for none
    bool offerAnswered = false; // the user answered an offer during this run
    bool notificationsMuted = false;
    bool online = false;
    bool targetExists = false;  // the package of latestVersion is already at its place
    bool downloading = false;   // the update transfer runs
    bool latestGivenUp = false; // latestVersion's download failed in this run, or was no update package
};

struct ClientUpdateDecision
{
    enum class Step
    {
        nothing,
        offerCachedUpdate,    // "Yes" / "No" / "Don't show this again"
        insistOnCachedUpdate, // "Ok" installs and quits, the other answer quits
        download,             // fetch the newest package in the background (at most once per run and version)
        askToDownloadRequired // "API minimum version error"
    };

    bool required = false;        // the store no longer serves this version
    bool updateAvailable = false; // the store names a newer version
    Step step = Step::nothing;
};

ClientUpdateDecision decideClientUpdate (const ClientUpdateState& state);

/** Where the package of a version is kept: the installer cache's "QVX Stackard/<version>/QVX
    Stackard Mac.zip". The empty file when version cannot be one folder name. */
juce::File getClientUpdateTarget (const juce::String& version);

/** True when the program may fetch its own update from address: over https, or from the store's
    origin in use (which a local test or demo store may set to plain http on a loopback address). */
bool isAllowedClientDownloadAddress (const juce::String& address);
} // namespace SessionRules
