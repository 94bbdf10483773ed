/*
 * Builds the form fields for the store's login, catalog and keep-alive requests, and reads the
 * login and catalog answers into plain structs. It turns failures, discounts and download progress
 * into display text, and decides the client update's next step from the versions and the session's
 * state. It also checks where an update may be stored and fetched from. Apart from one constant
 * failure text, the functions keep no state between calls.
 */
#include "store/SessionRules.h"

#include "core/DisplayText.h"
#include "core/JsonText.h"
#include "core/NumberText.h"
#include "core/SafePaths.h"
#include "core/VersionTexts.h"
#include "net/AsyncUrl.h"
#include "platform/SystemInfo.h"
#include "records/InstallationKeys.h"
#include "settings/DataFolders.h"
#include "settings/ProgramInfo.h"
#include "store/CatalogData.h"
#include "store/StoreEndpoints.h"

#include <cmath>
#include <limits>

namespace SessionRules
{
namespace
{
// This is the failure text for an answer that holds neither what was asked for nor a usable
// "error" text.
const juce::String jsonError ("JSON Error");

/** The parsed answer, or a void var when the text is no JSON at all (or nested too deeply to be
    parsed safely). */
juce::var parseJson (const juce::String& text)
{
    juce::var parsed;
    // A void var lets callers index it freely: every ["key"] on void is void again, so readers
    // test isString before use.
    return parseJsonText (text, parsed).wasOk() ? parsed : juce::var();
}
} // namespace

juce::String getOwnVersion()
{
    return ProgramInfo::version;
}

//==============================================================================
juce::StringPairArray makeLoginFields (const juce::String& username, const juce::String& password,
                                       const juce::String& machineIdentifier)
{
    juce::StringPairArray fields;
    // Username and password go out trimmed of surrounding white space; the machine identifier goes
    // out as given.
    fields.set ("username", username.trim());
    fields.set ("password", password.trim());
    fields.set ("s", machineIdentifier);
    return fields;
}

juce::String getBuildDate()
{
    // This is the date and time this file was compiled, in the compiler's own format, joined by ",
    // " at compile time.
    return __DATE__ ", " __TIME__;
}

MachineDescription describeThisMachine()
{
    MachineDescription machine;
    machine.buildDate = getBuildDate();
    machine.cpuModel = SystemInfo::getCpuModel();
    machine.cpuMhz = juce::String (SystemInfo::getCpuSpeedInMegahertz());
    machine.cpuVendor = SystemInfo::getCpuVendor();
    machine.cpuAmount = juce::String (SystemInfo::getNumCpus());
    machine.cpuCores = juce::String (SystemInfo::getNumPhysicalCpus());
    machine.device = SystemInfo::getDeviceModel();
    machine.memoryMegabytes = juce::String (SystemInfo::getMemorySizeInMegabytes());
    machine.operatingSystem = SystemInfo::getOperatingSystemName();
    machine.userLanguage = SystemInfo::getUserLanguage();
    machine.userRegion = SystemInfo::getUserRegion();
    machine.displayLanguage = SystemInfo::getDisplayLanguage();
    machine.displayAmount = juce::String (SystemInfo::getDisplayCount());
    machine.displayArea = SystemInfo::getDisplayArea().toString();
    return machine;
}

juce::StringPairArray makeCatalogFields (const AccountRecord* account, const juce::String& machineIdentifier,
                                         const MachineDescription& machine)
{
    juce::StringPairArray fields;

    // Only a signed-in request carries the token and machine identifier; without an account the
    // store gets just the client and machine description.
    if (account != nullptr)
    {
        fields.set ("t", account->token);
        fields.set ("s", machineIdentifier);
    }

    // The store expects these two as the Mac client sends them.
    fields.set ("client_version", getOwnVersion());
    fields.set ("client_build_date", machine.buildDate);
    fields.set ("cpu_model", machine.cpuModel);
    fields.set ("cpu_Mhz", machine.cpuMhz);
    fields.set ("cpu_vendor", machine.cpuVendor);
    fields.set ("cpu_amount", machine.cpuAmount);
    fields.set ("cpu_cores", machine.cpuCores);
    fields.set ("device", machine.device);
    fields.set ("memory_megabytes", machine.memoryMegabytes);
    fields.set ("operating_system", machine.operatingSystem);
    fields.set ("user_language", machine.userLanguage);
    fields.set ("user_region", machine.userRegion);
    fields.set ("display_language", machine.displayLanguage);
    fields.set ("display_amount", machine.displayAmount);
    fields.set ("display_area", machine.displayArea);
    fields.set ("os", "mac");
    return fields;
}

juce::StringPairArray makeKeepAliveFields (const juce::String& token, const juce::String& machineIdentifier)
{
    juce::StringPairArray fields;
    fields.set ("t", token);
    fields.set ("s", machineIdentifier);
    return fields;
}

//==============================================================================
LoginAnswer readLoginAnswer (const juce::String& response)
{
    LoginAnswer answer;
    const auto parsed = parseJson (response);

    // Both keys may be present: an answer with "error" and "token" comes back with failed and
    // signedIn both true, and the caller weighs them.
    if (parsed["error"].isString())
    {
        answer.failed = true;
        answer.failure = parsed["error"].toString();
    }

    if (parsed["token"].isString())
    {
        answer.signedIn = true;
        answer.token = parsed["token"].toString();
        answer.firstname = parsed["firstname"].toString();
        answer.lastname = parsed["lastname"].toString();
        answer.company = parsed["company"].toString();
    }

    // Neither key (or no object at all): nothing the login could go on with.
    if (! answer.failed && ! answer.signedIn)
    {
        answer.failed = true;
        answer.failure = jsonError;
    }

    return answer;
}

CatalogAnswer readCatalogAnswer (const juce::String& response)
{
    CatalogAnswer answer;

    // Counted before anything is made of it: a million records, or a few million values in one of
    // them, would fill the memory.
    juce::var parsed;

    // The entries are counted on the raw text, before any record is made. A parse stopped by the
    // value limit is reported the same way; any other parse error leaves parsed void and fails in
    // the check below.
    if (countCatalogEntries (response) > maxCatalogEntries
        || parseJsonText (response, parsed).getErrorMessage() == jsonTooManyValuesMessage)
    {
        answer.failure = AsyncUrl::answerTooLargeMessage;
        return answer;
    }
    // This is set before the object check and reset to false when that check refuses the answer.
    answer.hasProducts = parsed["software"].isArray() || parsed["bundles"].isArray();

    // A catalog, or the store's state without one; the answer's own "error" key is not a reason
    // to refuse either.
    if (! isJsonObject (parsed) || ! (answer.hasProducts || parsed["apiStatus"].isString()))
    {
        const auto error = parsed["error"].toString();
        // An "error" that is missing, empty or not text gives jsonError instead.
        answer.failure = parsed["error"].isString() && error.isNotEmpty() ? error : jsonError;
        answer.hasProducts = false;
        return answer;
    }

    // Freshly parsed: the answer's catalog shares nothing and needs no copy.
    answer.catalog = parsed;
    // This strips the keys only our own scan may write, so a store answer cannot plant them.
    removeInstallationKeys (answer.catalog);
    return answer;
}

bool isMaintenanceAnswer (const juce::var& catalog)
{
    // A missing "apiStatus" gives "", which is no maintenance.
    return catalog["apiStatus"].toString() == "maintenance";
}

bool describesActiveStore (const juce::var& catalog)
{
    return catalog["latestClientVersion"].isString() && catalog["apiStatus"].toString() == "active";
}

//==============================================================================
bool isLoginFailureWithoutVerdict (const juce::String& message)
{
    // Only these messages mean the store gave no verdict on the credentials: no connection ("0"),
    // the status texts "400" and "500", a timeout, or an answer too large.
    return message == "0" || message == "400" || message == "500" || message == AsyncUrl::timedOutMessage
        || message == AsyncUrl::answerTooLargeMessage;
}

bool isLoginRefusal (int status, const juce::String& response)
{
    // Only a store that handled the login can judge the credentials: a busy or failing one (429,
    // 5xx) may say so in its "error" text, and that text is shown, but the login stays.
    const auto judged = (status >= 200 && status < 300) || status == 401 || status == 403;
    const auto error = parseJson (response)["error"];
    // For example, 503 with {"error":"busy"} gives false, 401 with {"error":"bad"} gives true, and
    // 200 with an empty "error" gives false.
    return judged && error.isString() && error.toString().isNotEmpty();
}

juce::String getLoginRetryText (const juce::String& message)
{
    // A lost connection and a timeout reuse the catalog failure texts; every other message gets
    // the generic server text.
    if (message == "0" || message == AsyncUrl::timedOutMessage)
        return getCatalogFailureText (message);

    return "Server Error. If this issue persists, please contact customer support.";
}

juce::String getLoginRefusalText (const juce::String& message, const juce::String& response)
{
    const auto parsed = parseJson (response);
    // A string "error", even an empty one, is shown in place of the transfer's message.
    return parsed["error"].isString() ? parsed["error"].toString() : message;
}

juce::String getCatalogFailureText (const juce::String& message)
{
    if (message == "0")
        return "No connection to network. Please verify your internet connection.";

    // The transfer's own failures are no HTTP status: say what happened.
    if (message == AsyncUrl::timedOutMessage)
        return "The store stopped answering. Please verify your internet connection.";

    if (message == AsyncUrl::answerTooLargeMessage)
        return "Server error, the store's answer is too large.";

    // The message may be the store's own error text, of any length: the question shows its start.
    return "Server error, HTTP status " + shortenForDisplay (message);
}

//==============================================================================
bool isDiscountBadgeWanted (const juce::var& catalog, bool libraryShown)
{
    // A catalog without "ownsAllProducts" hides the badge, since a void var does not equal false.
    return isJsonObject (catalog) && catalog.hasProperty ("discount") && catalog["discount"].toString().isNotEmpty()
        && makeDiscountText (catalog["discountRate"]).has_value() && libraryShown
        && catalog["ownsAllProducts"] == juce::var (false);
}

std::optional<juce::String> makeDiscountText (const juce::var& rate)
{
    double value = 0.0;

    if (rate.isInt() || rate.isInt64() || rate.isDouble())
    {
        value = rate;
    }
    else if (rate.isString())
    {
        const auto text = rate.toString().trim();
        auto p = text.getCharPointer();

        // At most one leading sign is skipped. After it there must be a digit, or a point followed
        // by a digit, so "", "abc" and "." are refused before DecimalText reads the number.
        if (*p == '-' || *p == '+')
            ++p;

        const auto digitAt = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };

        if (! digitAt (*p) && ! (*p == '.' && digitAt (p[1])))
            return std::nullopt;

        const DecimalText number (p.getAddress());

        // The number must reach the end of the text, so "0.8x" is refused, as is an exponent too
        // large to hold.
        if (*number.end != 0 || number.exponentOverflows)
            return std::nullopt;

        value = text.getDoubleValue();
    }
    else
    {
        return std::nullopt;
    }

    // The value is narrowed to float below, so anything that float cannot hold is refused here.
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return std::nullopt;

    // JUCE writes a number without decimal places as C++ streams do by default: six significant
    // digits, in exponent form from a million on (and for the tiny percentages of rates a hair
    // under 1), which is no percentage a reader takes in.
    const juce::String percentage ((1.0 - (float) value) * 100.0, 0);

    if (percentage.containsAnyOf ("eE"))
        return std::nullopt;

    return percentage + "% OFF";
}

DiscountBadgeContent makeDiscountBadgeContent (const juce::var& catalog)
{
    DiscountBadgeContent content;
    const auto discount = catalog["discount"].toString();

    // A missing "discountTime" leaves an empty gap in the tooltip.
    content.tooltip = "It's " + discount + " SALE, " + catalog["discountTime"].toString() + "!";
    content.upperText = discount;
    content.lowerText = makeDiscountText (catalog["discountRate"]).value_or (juce::String());
    // The text is read as ARGB hex, so alpha sits in the top two digits: "ffcc0000" is opaque. An
    // empty or non-hex text gives 0.
    content.colour = juce::Colour ((juce::uint32) catalog["discountColour"].toString().getHexValue32());
    return content;
}

juce::String makeVersionButtonText (bool downloading, juce::int64 bytesDownloaded, juce::int64 contentLength)
{
    if (! downloading)
        return "Version " + getOwnVersion();

    const auto text = juce::String ("Downloading ") + ProgramInfo::updateDialogTitle;

    // For example, 512 of 2048 bytes gives "25.0 %". A length of zero or less (unknown) gives the
    // trailing dots instead.
    if (contentLength > 0)
        return text + ": " + juce::String ((double) bytesDownloaded / (double) contentLength * 100.0, 1) + " %";

    return text + "...";
}

bool isKeepAliveDue (bool signedIn, bool online, juce::int64 dueTime, juce::int64 now, bool inFlight)
{
    // A dueTime of 0 means no keep-alive is scheduled. A due one must lie strictly before now, and
    // one already in flight blocks another.
    return signedIn && online && dueTime != 0 && dueTime < now && ! inFlight;
}

//==============================================================================
ClientUpdateDecision decideClientUpdate (const ClientUpdateState& state)
{
    using Step = ClientUpdateDecision::Step;

    ClientUpdateDecision decision;
    const auto own = getOwnVersion();
    decision.required = compareVersionNumbers (state.minVersion, own);
    decision.updateAvailable = compareVersionNumbers (state.latestVersion, own);

    // An update already cached at the latest version comes first. It is offered again unless the
    // offer was answered or, when it is not required, notifications are muted.
    if (state.cachedVersion == state.latestVersion && compareVersionNumbers (state.cachedVersion, own))
    {
        if (state.offerAnswered || (state.notificationsMuted && ! decision.required))
            return decision;

        decision.step = decision.required ? Step::insistOnCachedUpdate : Step::offerCachedUpdate;
        return decision;
    }

    if (! decision.updateAvailable)
        return decision;

    // A required update is always asked about, whatever the connection or download state. The
    // silent download needs a connection, no archive on disk, no download running and the latest
    // version not given up.
    if (decision.required)
        decision.step = Step::askToDownloadRequired;
    else if (state.online && ! state.targetExists && ! state.downloading && ! state.latestGivenUp)
        decision.step = Step::download;

    return decision;
}

juce::File getClientUpdateTarget (const juce::String& version)
{
    // The version becomes a folder name, so one that is no safe path component yields a default
    // juce::File rather than a path.
    if (! isSafePathComponent (version))
        return {};

    return juce::File (getClientUpdateArchive (version));
}

bool isAllowedClientDownloadAddress (const juce::String& address)
{
    if (address.containsAnyOf (" \t\r\n"))
        return false;

    return address.startsWithIgnoreCase ("https://") || isStoreOrigin (address);
}
} // namespace SessionRules
