/*
 * Checks the store addresses that configureStoreOriginFromEnvironment derives from the
 * QVX_STORE_URL environment variable. With it unset the fixed default addresses are used;
 * resolveStoreOrigin's table shows which override values are taken and which fall back to the
 * default with a warning; and an accepted override moves only the store's own pages and API while
 * the documentation, contact and social hosts keep their addresses. Tests that set the variable
 * unset it and reconfigure again, because the derived addresses are shared by the whole test
 * process.
 */
#include "store/StoreEndpoints.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Unsetting first keeps the test independent of the environment and of earlier tests; the API base
// ends in a slash so endpoint names can be appended directly.
TEST (StoreEndpoints, AddressesOfTheRealStore)
{
    ::unsetenv ("QVX_STORE_URL");
    configureStoreOriginFromEnvironment();

    EXPECT_EQ (StoreApiBaseUrl, "https://store.brinmoor.example/api/");
    EXPECT_EQ (juce::URL (StoreApiBaseUrl + LoginEndpoint).toString (false),
               "https://store.brinmoor.example/api/login.php");
    EXPECT_EQ (StoreLoginPageUrl.toString (false), "https://store.brinmoor.example/login.php");
    EXPECT_EQ (LostPasswordPageUrl.toString (false), "https://store.brinmoor.example/lostpassword/");
    EXPECT_EQ (DownloadCodePageUrl.toString (false), "https://store.brinmoor.example/downloadcode/");
    EXPECT_EQ (ManualPageUrl.toString (false), "https://docs.brinmoor.example/qvx-stackard/");
    EXPECT_EQ (KnowledgeBasePageUrl.toString (false), "https://docs.brinmoor.example/");
    EXPECT_EQ (ContactPageUrl.toString (false), "https://www.brinmoor.example/contact/");
    EXPECT_EQ (BugReportPageUrl.toString (false), "https://www.brinmoor.example/fill-a-bug-report/");
    EXPECT_TRUE (MakerHomePageUrl.toString (false).startsWith ("https://www.brinmoor.example/"));
    EXPECT_EQ (FacebookPageUrl.toString (true), "https://www.facebook.example/brinmoorlabs/");
    EXPECT_EQ (TwitterPageUrl.toString (true), "https://twitter.example/brinmoorlabs");
    EXPECT_EQ (YoutubePlaylistUrl.toString (true), "https://www.youtube.example/playlist?list=PLbrinmoorlabs");
}

// An accepted value is http on a 127.x.x.x address, localhost or [::1], or https on any host, with
// at most a port and a trailing slash; plain http elsewhere, a path, user info, an empty or
// out-of-range port, a query or no host is refused.
TEST (StoreEndpoints, StoreUrlOverrideTable)
{
    const juce::String real ("https://store.brinmoor.example");

    struct Row
    {
        const char* value;
        const char* origin; // nullptr: refused, the real store is used
    };

    const Row rows[] = {
        { "", "https://store.brinmoor.example" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "http://127.0.0.1:8080/", "http://127.0.0.1:8080" },
        { "http://127.5.6.7", "http://127.5.6.7" },
        { "http://localhost:1234", "http://localhost:1234" },
        { "http://[::1]:1234", "http://[::1]:1234" },
        { "https://staging.example.org:8443", "https://staging.example.org:8443" },
        { "https://10.0.0.5", "https://10.0.0.5" },
        { "http://10.0.0.5:8080", nullptr },
        { "http://store.brinmoor.example", nullptr },
        { "http://127.0.0.1.evil.example", nullptr },
        { "http://128.0.0.1", nullptr },
        { "http://127.0.0.256", nullptr },
        { "http://localhost.evil.example", nullptr },
        { "ftp://127.0.0.1", nullptr },
        { "127.0.0.1:8080", nullptr },
        { "http://127.0.0.1:8080/api/", nullptr },
        { "http://user@127.0.0.1", nullptr },
        { "http://127.0.0.1:", nullptr },
        { "http://127.0.0.1:99999", nullptr },
        { "http://127.0.0.1:80x", nullptr },
        { "https://", nullptr },
        { "https://host?x=1", nullptr },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        juce::String warning;
        // The origin comes back without a trailing slash, and warning is filled only on refusal;
        // an empty value counts as unset and gives the default store without a warning.
        const auto origin = resolveStoreOrigin (row.value, warning);

        if (row.origin != nullptr)
        {
            EXPECT_EQ (origin, juce::String (row.origin));
            EXPECT_TRUE (warning.isEmpty());
        }
        else
        {
            EXPECT_EQ (origin, real);
            EXPECT_TRUE (warning.contains ("QVX_STORE_URL"));
        }
    }
}

TEST (StoreEndpoints, OverrideReplacesEveryStoreAddressButNotTheOtherHosts)
{
    ::setenv ("QVX_STORE_URL", "http://127.0.0.1:4567", 1);
    configureStoreOriginFromEnvironment();

    EXPECT_EQ (StoreApiBaseUrl, "http://127.0.0.1:4567/api/");
    EXPECT_EQ (StoreLoginPageUrl.toString (false), "http://127.0.0.1:4567/login.php");
    EXPECT_EQ (LostPasswordPageUrl.toString (false), "http://127.0.0.1:4567/lostpassword/");
    EXPECT_EQ (ContactPageUrl.toString (false), "https://www.brinmoor.example/contact/");
    EXPECT_EQ (YoutubePlaylistUrl.toString (true), "https://www.youtube.example/playlist?list=PLbrinmoorlabs");
    // Host and port are compared whole: port 45678 is no match for 4567 although its text starts
    // with it.
    EXPECT_TRUE (isStoreOrigin ("http://127.0.0.1:4567/api/download.php"));
    EXPECT_FALSE (isStoreOrigin ("http://127.0.0.1:45678/api/download.php"));

    ::unsetenv ("QVX_STORE_URL");
    configureStoreOriginFromEnvironment();
    EXPECT_EQ (StoreApiBaseUrl, "https://store.brinmoor.example/api/");
}

TEST (StoreEndpoints, MachineIdentifierIsStable)
{
    // Called twice in one process, the identifier must be the same non-empty text, since the
    // stored-login code uses it as the cipher key.
    const auto first = getMachineIdentifier();
    EXPECT_TRUE (first.isNotEmpty());
    EXPECT_EQ (getMachineIdentifier(), first);
}
