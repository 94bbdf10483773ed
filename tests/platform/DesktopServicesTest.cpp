#include "platform/DesktopServices.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (DesktopServices, OnlyHttpAndHttpsAddressesWithAHostAreOpened)
{
    const struct
    {
        const char* address;
        bool openable;
    } cases[] = {
        { "https://store.brinmoor.example/api/checkout.php?t=a&s=b&i=1", true },
        { "http://127.0.0.1:8080/", true },
        { "HTTPS://docs.brinmoor.example/manual", true },
        { "https://user@host.example/x", true },
        { "https://host.example/$(touch${IFS}x);`id`", true }, // harmless without a shell
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://host.example/x", false },
        { "https://", false },
        { "https:///path", false },
        { "https://:80/", false },
        { "//host.example/x", false },
        { "-https://host.example", false },
        { "https://host.example/a b", false },
        { "https://host.example/\nx", false },
        { "", false },
        { "/home/user", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isOpenableWebAddress (c.address), c.openable) << c.address;
}

namespace
{
/** A stand-in xdg-open first on PATH, for the object's lifetime. */
class StandInOpener
{
public:
    StandInOpener()
    {
        EXPECT_TRUE (bin.createDirectory());
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~StandInOpener() { ::setenv ("PATH", oldPath.toRawUTF8(), 1); }

    /** The shell script it runs. */
    void write (const juce::String& body)
    {
        const auto opener = bin.getChildFile ("xdg-open");
        EXPECT_TRUE (opener.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n"));
        EXPECT_TRUE (opener.setExecutePermission (true));
    }

    /** Leaves the system's own xdg-open off PATH. */
    void hideOthers() { ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1); }

    juce::File operator/ (const juce::String& name) const { return scratch / name; }

    static juce::String quoted (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

    qvxtest::ScratchFolder scratch { "opener" };

private:
    const juce::File bin = scratch / "bin";
    const juce::String oldPath { std::getenv ("PATH") };
};

/** What the launcher told of one attempt, in order. */
struct Told
{
    DesktopServices::LaunchResult callback()
    {
        return [this] (bool started) { results.push_back (started); };
    }

    std::vector<bool> results;
};
} // namespace

TEST (DesktopServices, TheOpenerGetsTheAddressOrFolderAsOneArgument)
{
    // The stand-in writes each argument on a line of its own.
    StandInOpener opener;
    const auto log = opener / "opened.txt";
    opener.write ("for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + StandInOpener::quoted (log) + "; done\n");

    SystemDesktopServices desktop;
    const juce::String hostile ("https://host.example/;touch${IFS}" + (opener / "pwned").getFullPathName());
    const auto folder = opener / "a folder; with $(odd) name";
    ASSERT_TRUE (folder.createDirectory());

    Told openedPage, refusedPage, missingFolder, openedFolder;
    desktop.openWebAddress (hostile, openedPage.callback());
    desktop.openWebAddress ("file:///etc/passwd", refusedPage.callback());
    desktop.openFolder (opener / "missing", missingFolder.callback());
    desktop.openFolder (folder, openedFolder.callback());

    // Refusals are told at once; an opener that ends well is told as started.
    EXPECT_EQ (refusedPage.results, std::vector<bool> { false });
    EXPECT_EQ (missingFolder.results, std::vector<bool> { false });
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! openedPage.results.empty() && ! openedFolder.results.empty(); }));
    EXPECT_EQ (openedPage.results, std::vector<bool> { true });
    EXPECT_EQ (openedFolder.results, std::vector<bool> { true });

    // Each opener runs as a process of its own, so the two may write in either order.
    const auto opened = [&log] {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        lines.removeEmptyStrings();
        lines.sort (false);
        return lines;
    };
    juce::StringArray expected { hostile, folder.getFullPathName() };
    expected.sort (false);
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return opened() == expected; })) << log.loadFileAsString();
    EXPECT_FALSE ((opener / "pwned").exists());
}

TEST (DesktopServices, AnOpenerThatFailsIsToldAsNotStarted)
{
    const struct
    {
        const char* name;
        const char* script; // nullptr: no xdg-open on PATH at all
        bool started;
    } cases[] = {
        { "ends well", "exit 0\n", true },
        { "finds no browser", "echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false },
        { "killed", "kill -9 $$\n", false },
        { "missing", nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandInOpener opener;

        if (c.script != nullptr)
            opener.write (c.script);
        else
            opener.hideOthers();

        // A failure window far longer than the test: only the opener's own report can decide.
        SystemDesktopServices desktop (60000);
        Told told;
        desktop.openWebAddress ("https://store.example/", told.callback());
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! told.results.empty(); }));
        EXPECT_EQ (told.results, std::vector<bool> { c.started });
    }
}

TEST (DesktopServices, AnOpenerStillRunningAfterTheFailureWindowHasStartedTheBrowserUnlessItFailsSoonAfter)
{
    // On a desktop xdg-open does not know, it runs the browser itself and ends with it; on a loaded
    // machine its search for a browser may also outlast the failure window. Each opener here runs
    // until the test lets it go, then fails.
    const struct
    {
        const char* name;
        int lateFailureMs;
        std::vector<bool> told;
    } cases[] = {
        // Within the late window: a search that found no browser after all.
        { "fails soon after", 60000, { true, false } },
        // After it (the failure window already outlasts it): the status of a browser that closed
        // with an error, not the opener's.
        { "fails late", 100, { true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandInOpener opener;
        const auto release = opener / "release";
        const auto ended = opener / "ended";
        opener.write ("while [ ! -e " + StandInOpener::quoted (release) + " ]; do sleep 0.05; done\ntouch "
                      + StandInOpener::quoted (ended) + "\nexit 3\n");

        SystemDesktopServices desktop (300, c.lateFailureMs);
        Told browser, next;
        desktop.openWebAddress ("https://store.example/", browser.callback());
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! browser.results.empty(); }));
        EXPECT_EQ (browser.results, std::vector<bool> { true });

        // The next opener is started once the first has ended, so its report comes after anything
        // the first could send; its failure window is far longer than the test, so that a loaded
        // machine's slow start cannot make it count as started.
        ASSERT_TRUE (release.create());
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ended.exists(); }));
        SystemDesktopServices patient (60000);
        patient.openFolder (opener.scratch.getFolder(), next.callback());
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! next.results.empty(); }));
        EXPECT_EQ (next.results, std::vector<bool> { false });
        EXPECT_EQ (browser.results, c.told);
    }
}
