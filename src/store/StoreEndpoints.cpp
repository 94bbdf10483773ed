/*
 * Holds the store, documentation and social addresses in one object built during static
 * initialization, with the store's origin taken from QVX_STORE_URL through resolveStoreOrigin. The
 * exported references alias that object's fields, so configureStoreOriginFromEnvironment rebuilds
 * it in place and every holder of a reference sees the new addresses. getStoreOrigin and
 * isStoreOrigin read the same origin field.
 */
#include "store/StoreEndpoints.h"

#include "net/TransferRules.h"

#include <cstdlib>

namespace
{
struct StoreAddresses
{
    juce::String origin, apiBase;
    juce::URL manual, knowledgeBase, lostPassword, storeLogin, downloadCode, contact, bugReport, makerHome;
    juce::URL facebook, twitter, youtubePlaylist;

    // Only the addresses built from storeOrigin follow an override; the documentation, web and
    // social pages stay on their fixed hosts. storeOrigin carries no trailing "/", so "/api/"
    // gives a single slash.
    void build (const juce::String& storeOrigin)
    {
        const juce::String docs = juce::String ("https://") + StoreHosts::documentation;
        const juce::String web = juce::String ("https://") + StoreHosts::web;

        origin = storeOrigin;
        apiBase = storeOrigin + "/api/";
        manual = juce::URL (docs + "/qvx-stackard/");
        knowledgeBase = juce::URL (docs + "/");
        lostPassword = juce::URL (storeOrigin + "/lostpassword/");
        storeLogin = juce::URL (storeOrigin + "/login.php");
        downloadCode = juce::URL (storeOrigin + "/downloadcode/");
        contact = juce::URL (web + "/contact/");
        bugReport = juce::URL (web + "/fill-a-bug-report/");
        makerHome = juce::URL (web + "/");
        facebook = juce::URL ("https://www.facebook.example/brinmoorlabs/");
        twitter = juce::URL ("https://twitter.example/brinmoorlabs");
        youtubePlaylist = juce::URL ("https://www.youtube.example/playlist").withParameter ("list", "PLbrinmoorlabs");
    }

    // Configuring in the constructor sets every address before main runs.
    StoreAddresses() { configure(); }

    void configure()
    {
        juce::String warning;
        build (resolveStoreOrigin (juce::String (std::getenv ("QVX_STORE_URL")), warning));

        if (warning.isNotEmpty())
            juce::Logger::writeToLog (warning);
    }
};

// The single instance behind all the references below; configure() changes its fields without any
// locking.
StoreAddresses addresses;

bool isValidHostName (const juce::String& host)
{
    // "[::1]" is the only bracketed host accepted; any other host may hold only letters, digits,
    // dots and dashes, and may not start with a dot or a dash.
    if (host == "[::1]")
        return true;

    return host.isNotEmpty() && host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
        && ! host.startsWith ("-") && ! host.startsWith (".");
}
} // namespace

// Bound once to the fields, so these follow every later configure().
const juce::String& StoreApiBaseUrl = addresses.apiBase;
const juce::URL& ManualPageUrl = addresses.manual;
const juce::URL& KnowledgeBasePageUrl = addresses.knowledgeBase;
const juce::URL& LostPasswordPageUrl = addresses.lostPassword;
const juce::URL& StoreLoginPageUrl = addresses.storeLogin;
const juce::URL& DownloadCodePageUrl = addresses.downloadCode;
const juce::URL& ContactPageUrl = addresses.contact;
const juce::URL& BugReportPageUrl = addresses.bugReport;
const juce::URL& MakerHomePageUrl = addresses.makerHome;
const juce::URL& FacebookPageUrl = addresses.facebook;
const juce::URL& TwitterPageUrl = addresses.twitter;
const juce::URL& YoutubePlaylistUrl = addresses.youtubePlaylist;

juce::String resolveStoreOrigin (const juce::String& overrideValue, juce::String& warning)
{
    const juce::String realOrigin = juce::String ("https://") + StoreHosts::store;
    warning.clear();

    if (overrideValue.isEmpty())
        return realOrigin;

    auto refuse = [&] (const juce::String& why) {
        warning = "QVX_STORE_URL ignored (" + why + "): " + overrideValue;
        return realOrigin;
    };

    auto value = overrideValue;

    if (value.endsWithChar ('/'))
        value = value.dropLastCharacters (1);

    // Without "://" the whole value counts as the scheme, so "localhost:8080" is refused.
    const auto scheme = value.upToFirstOccurrenceOf ("://", false, false);

    if (scheme != "http" && scheme != "https")
        return refuse ("the scheme must be http or https");

    const auto authority = value.fromFirstOccurrenceOf ("://", false, false);

    // Rejects paths, queries, fragments, user info and whitespace.
    if (authority.containsAnyOf ("/?#@ \t\r\n"))
        return refuse ("only scheme://host[:port] is accepted");

    auto host = authority;
    juce::String port;

    if (authority.startsWithChar ('['))
    {
        // The host keeps its "]"; what follows must be empty or ":port", so "[::1]:8080" gives
        // host "[::1]" and port "8080".
        host = authority.upToFirstOccurrenceOf ("]", true, false);
        const auto rest = authority.fromFirstOccurrenceOf ("]", false, false);

        if (rest.isNotEmpty() && ! rest.startsWithChar (':'))
            return refuse ("malformed host");

        port = rest.substring (1);
        if (rest.isNotEmpty() && port.isEmpty())
            return refuse ("malformed port");
    }
    else if (authority.containsChar (':'))
    {
        // Splits at the first colon, so "h:1:2" gets port "1:2", which fails the digit check.
        host = authority.upToFirstOccurrenceOf (":", false, false);
        port = authority.fromFirstOccurrenceOf (":", false, false);

        if (port.isEmpty())
            return refuse ("malformed port");
    }

    if (! isValidHostName (host))
        return refuse ("malformed host");

    // The length limit is checked before getIntValue, so a long string of digits is refused
    // without being converted; "0" and "65536" fail the range check.
    if (port.isNotEmpty()
        && (! port.containsOnly ("0123456789") || port.length() > 5 || port.getIntValue() < 1
            || port.getIntValue() > 65535))
        return refuse ("malformed port");

    // The scheme comparison is exact, so "HTTP" never gets here.
    if (scheme == "http" && ! isLoopbackHost (host))
        return refuse ("plain http is allowed only for a loopback host");

    return value;
}

void configureStoreOriginFromEnvironment()
{
    addresses.configure();
}

juce::String getStoreOrigin()
{
    return addresses.origin;
}

bool isStoreOrigin (const juce::String& address)
{
    const auto origin = addresses.origin;
    return address == origin || address.startsWith (origin + "/");
}

juce::String getMachineIdentifier()
{
    // The identifiers are joined with no separator.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return juce::SystemStats::getDeviceIdentifiers().joinIntoString ("");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
