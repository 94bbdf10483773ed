#pragma once

#include <juce_core/juce_core.h>

// The addresses of the maker's store, documentation and web hosts.
//
// The store's origin (scheme and authority) can be replaced for a whole run with the environment
// variable QVX_STORE_URL ("scheme://host[:port]"), which is how the tests and the demo point the
// program at a local store. Plain http is accepted only for a loopback host; any other value is
// ignored with a logged warning.

namespace StoreHosts
{
inline constexpr const char* store = "store.brinmoor.example";
inline constexpr const char* documentation = "docs.brinmoor.example";
inline constexpr const char* web = "www.brinmoor.example";
} // namespace StoreHosts

/** The store API's base address, ending in "/api/". A request address is this text followed
    directly by an endpoint name. */
extern const juce::String& StoreApiBaseUrl;

inline constexpr const char* LoginEndpoint = "login.php";
inline constexpr const char* LibraryEndpoint = "library.php";
inline constexpr const char* KeepAliveEndpoint = "keepAlive.php";
inline constexpr const char* DownloadEndpoint = "download.php";
inline constexpr const char* CheckoutEndpoint = "checkout.php";

// Web pages opened in the user's browser (through the platform launcher).
extern const juce::URL& ManualPageUrl;
extern const juce::URL& KnowledgeBasePageUrl;
extern const juce::URL& LostPasswordPageUrl;
extern const juce::URL& StoreLoginPageUrl;
extern const juce::URL& DownloadCodePageUrl;
extern const juce::URL& ContactPageUrl;
extern const juce::URL& BugReportPageUrl;
extern const juce::URL& MakerHomePageUrl;

// The maker's own pages on the social services (their hosts are placeholders as well).
extern const juce::URL& FacebookPageUrl;
extern const juce::URL& TwitterPageUrl;
extern const juce::URL& YoutubePlaylistUrl;

/** The store origin to use for a value of QVX_STORE_URL: the value itself (without a trailing
    "/") when it is a valid override, otherwise the real store's "https://" origin. warning is set
    to a text that explains why a non-empty value was refused. */
juce::String resolveStoreOrigin (const juce::String& overrideValue, juce::String& warning);

/** Recomputes every store address from QVX_STORE_URL as the environment holds it now. Runs once
    before main; tests that start a local store set the variable and call it again. */
void configureStoreOriginFromEnvironment();

/** The store's origin in use ("https://store.brinmoor.example" unless overridden). */
juce::String getStoreOrigin();

/** True when address is on the store's origin in use (same scheme, host and port). */
bool isStoreOrigin (const juce::String& address);

/** The device identifiers of this machine joined without separator, sent as "s" with store
    requests and used to key the stored login. Computed afresh at every call. */
juce::String getMachineIdentifier();
