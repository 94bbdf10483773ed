/*
 * Table-driven checks of the free transfer-rule functions: where a redirect may lead, which
 * statuses count as redirects and keep the method, when two addresses share an origin, and how a
 * Content-Disposition header renames a stored file. Each row runs through its function under a
 * SCOPED_TRACE naming the inputs, so a failure points at its row. No state is shared between
 * tests, and every call takes plain strings or a juce::File.
 */
#include "net/TransferRules.h"

#include <gtest/gtest.h>

// Relative locations resolve against the source: "other.php" replaces the last path segment
// (/api/login.php to /api/other.php), "?c=d" keeps the path and swaps the query, and a source with
// no path gets "/" before "start". A scheme-relative "//cdn.example/..." takes the source's https,
// surrounding spaces are trimmed, and the location's scheme keeps its letter case.
TEST (TransferRules, RedirectTargets)
{
    struct Row
    {
        const char* from;
        const char* location;
        const char* expected; // "" when the redirect is refused
    };

    const Row rows[] = {
        // absolute and relative locations
        { "http://127.0.0.1:8080/api/login.php", "http://127.0.0.1:8080/api/other.php",
          "http://127.0.0.1:8080/api/other.php" },
        { "http://127.0.0.1:8080/api/login.php", "/next?x=1", "http://127.0.0.1:8080/next?x=1" },
        { "http://127.0.0.1:8080/api/login.php", "other.php", "http://127.0.0.1:8080/api/other.php" },
        { "http://127.0.0.1:8080/api/login.php?a=b", "?c=d", "http://127.0.0.1:8080/api/login.php?c=d" },
        { "http://127.0.0.1:8080", "start", "http://127.0.0.1:8080/start" },
        { "https://store.example/api/x", "//cdn.example/file.zip", "https://cdn.example/file.zip" },
        { "http://store.example/a", "  https://store.example/b  ", "https://store.example/b" },
        { "https://store.example/a", "HTTPS://cdn.example/b", "HTTPS://cdn.example/b" },

        // never down from https to plain http, however it is written
        { "https://store.example/a", "http://store.example/b", "" },
        { "https://store.example/a", "HTTP://store.example/b", "" },
        { "HTTPS://store.example/a", "http://store.example/b", "" },

        // nothing but http and https, and nothing malformed
        { "http://store.example/a", "file:///etc/passwd", "" },
        { "http://store.example/a", "ftp://store.example/b", "" },
        { "http://store.example/a", "javascript:alert(1)", "" },
        { "http://store.example/a", "http:relative", "" },
        { "http://store.example/a", "", "" },
        { "http://store.example/a", "/with space", "" },
        { "http://store.example/a", "/line\r\nInjected: 1", "" },
        // nor what the address it came from brings along
        { "https://store.example/my files/a.zip", "b.zip", "" },
        { "https://store.example/a\x01/a.zip", "?b", "" },

        // plain http only to a loopback host, as for the store's own address
        { "http://127.0.0.1:8080/a", "http://localhost:9/b", "http://localhost:9/b" },
        { "http://127.0.0.1:8080/a", "http://[::1]:9/b", "http://[::1]:9/b" },
        { "http://127.0.0.1:8080/a", "http://127.255.0.1/b", "http://127.255.0.1/b" },
        { "http://127.0.0.1:8080/a", "http://0.0.0.0:8080/b", "" },
        { "http://127.0.0.1:8080/a", "http://192.0.2.1:8080/login.php", "" },
        { "http://127.0.0.1:8080/a", "//store.example/b", "" },
        { "http://127.0.0.1:8080/a", "http://127.1/b", "" },
        { "http://127.0.0.1:8080/a", "http://127.0.0.1.example/b", "" },
        { "http://store.example/a", "/b", "" },
        { "http://127.0.0.1:8080/a", "http://127.0.0.1@store.example/b", "" },
        { "https://store.example/a", "https://user:pw@store.example/b", "" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + " -> " + row.location);
        // Refusal is told apart from any resolved address by the empty juce::String the function
        // returns.
        EXPECT_EQ (resolveRedirectAddress (row.from, row.location), juce::String (row.expected));
    }
}

TEST (TransferRules, RedirectStatusesAndMethods)
{
    // Exactly 301, 302, 303, 307 and 308 count as redirects; 300, 304, 305 and 0 do not.
    for (auto status : { 301, 302, 303, 307, 308 })
        EXPECT_TRUE (isRedirectStatus (status)) << status;

    for (auto status : { 200, 300, 304, 305, 400, 0 })
        EXPECT_FALSE (isRedirectStatus (status)) << status;

    // Only 307 and 308 keep the method; 301, 302 and 303 report false.
    EXPECT_TRUE (redirectKeepsMethod (307));
    EXPECT_TRUE (redirectKeepsMethod (308));
    EXPECT_FALSE (redirectKeepsMethod (301));
    EXPECT_FALSE (redirectKeepsMethod (302));
    EXPECT_FALSE (redirectKeepsMethod (303));
}

TEST (TransferRules, SameOrigin)
{
    struct Row
    {
        const char *first, *second;
        bool same;
    };

    // The port rows give worked numbers: 4294967739 is 2^32 + 443, and 2147483648 and -2147483648
    // share one 32-bit value, so a wrapped parse would match them; 0443 matches 443, while 8443x
    // is no port at all.
    const Row rows[] = {
        { "http://127.0.0.1:8080/api/login.php", "http://127.0.0.1:8080/other?x=1", true },
        { "https://store.example/a", "HTTPS://Store.Example:443/b", true },
        { "http://127.0.0.1/a", "http://127.0.0.1:80/b", true },
        { "http://[::1]:9/a", "http://[::1]:9", true },
        { "http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false },
        { "http://127.0.0.1:8080/a", "http://localhost:8080/a", false },
        { "http://127.0.0.1:8080/a", "https://127.0.0.1:8080/a", false },
        { "https://store.example/a", "https://store.example.evil.example/a", false },
        { "https://store.example/a", "https://store.example:8443/a", false },
        { "file:///a", "file:///a", false },
        // Ports are compared as they are written, less leading zeros: never wrapped into an int.
        { "https://store.example/a", "https://store.example:0443/a", true },
        { "https://store.example/a", "https://store.example:4294967739/a", false },
        { "https://store.example:2147483648/a", "https://store.example:-2147483648/a", false },
        { "https://store.example:8443/a", "https://store.example:8443x/a", false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.first) + " " + row.second);
        EXPECT_EQ (isSameOrigin (row.first, row.second), row.same);
        // Each row is also checked in reverse order, so the relation must be symmetric.
        EXPECT_EQ (isSameOrigin (row.second, row.first), row.same);
    }
}

// The folders and the stem both contain ".zip", so only the text after the file name's last dot
// may change, and no path in the header may move the file.
TEST (TransferRules, ContentDispositionChangesOnlyTheFilesOwnExtension)
{
    // ".zip" also stands in a folder name, which must never change.
    const juce::File target ("/data/cache/installers/Old.zip Tools/2.1.0/Old.zip Tools.zip");

    struct Row
    {
        const char* header;
        const char* expectedName; // the stored file's name
    };

    // Extensions come from a quoted or bare filename, a parameter name in any case, the last dot
    // ("a.b.c.DMG" gives .DMG, case kept) or an escaped filename*; a slash, space, shell
    // characters, a quote, "+", a broken or non-UTF-8 escape in the extension, or nothing after
    // the dot leaves the name unchanged.
    const Row rows[] = {
        { "", "Old.zip Tools.zip" },
        { "attachment; filename=\"Installer.pkg\"", "Old.zip Tools.pkg" },
        { "attachment; filename=Installer.dmg", "Old.zip Tools.dmg" },
        { "attachment; FILENAME=\"a.b.c.DMG\"", "Old.zip Tools.DMG" },
        { "attachment; filename=\"Installer.zip\"", "Old.zip Tools.zip" },
        { "attachment; filename*=UTF-8''Install%C3%A9r.pkg", "Old.zip Tools.pkg" },
        { "attachment; filename=\"semi;colon.pkg\"", "Old.zip Tools.pkg" },
        { "attachment; filename=\"../../../etc/cron.d/job.sh\"", "Old.zip Tools.sh" },
        { "attachment; filename*=UTF-8''Installer%2Edmg", "Old.zip Tools.dmg" },
        // escapes that make no UTF-8 before the extension: the name's start is no concern of ours
        { "attachment; filename*=UTF-8''%F1%F3Installer.pkg", "Old.zip Tools.pkg" },
        { "attachment; filename*=UTF-8''Install%F3.pkg", "Old.zip Tools.pkg" },
        // an escaped zero ends no name early: that value names nothing, and the plain one counts
        { "attachment; filename=\"a.dmg\"; filename*=UTF-8''a.pkg%00.sh", "Old.zip Tools.dmg" },

        // no usable extension: the file keeps its name
        { "attachment", "Old.zip Tools.zip" },
        { ".pkg", "Old.zip Tools.zip" },
        { "attachment; filename=\"noextension\"", "Old.zip Tools.zip" },
        { "attachment; filename=\"trailing.\"", "Old.zip Tools.zip" },
        { "attachment; filename=\"x.pkg/evil\"", "Old.zip Tools.zip" },
        { "attachment; filename=\"x.p kg\"", "Old.zip Tools.zip" },
        { "attachment; filename=\"x.$(reboot)\"", "Old.zip Tools.zip" },
        { "attachment; filename=\"x.pk\\\"g\"", "Old.zip Tools.zip" },
        { "attachment; filename*=UTF-8''x.%F1pkg", "Old.zip Tools.zip" },
        { "attachment; filename*=UTF-8''x.pk%F3", "Old.zip Tools.zip" },
        { "attachment; filename*=UTF-8''x.p+g", "Old.zip Tools.zip" },
        { "attachment; filename*=UTF-8''x.pkg%", "Old.zip Tools.zip" },
        { "attachment; filename*=UTF-8''Setup%F1%F3.", "Old.zip Tools.zip" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.header);
        const auto stored = applyContentDispositionExtension (target, row.header);
        // Whatever directories the header names, the stored file stays in the target's folder.
        EXPECT_EQ (stored.getParentDirectory(), target.getParentDirectory());
        EXPECT_EQ (stored.getFileName(), juce::String::fromUTF8 (row.expectedName));
    }
}
