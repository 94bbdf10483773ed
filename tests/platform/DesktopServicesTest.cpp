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

TEST (DesktopServices, TheOpenerGetsTheAddressOrFolderAsOneArgument)
{
    // A stand-in xdg-open on PATH writes each argument on a line of its own.
    qvxtest::ScratchFolder scratch;
    const auto bin = scratch / "bin";
    const auto log = scratch / "opened.txt";
    ASSERT_TRUE (bin.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                             + log.getFullPathName() + "'; done\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    SystemDesktopServices desktop;
    const juce::String hostile ("https://host.example/;touch${IFS}" + (scratch / "pwned").getFullPathName());
    const auto folder = scratch / "a folder; with $(odd) name";
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_TRUE (desktop.openWebAddress (hostile));
    EXPECT_FALSE (desktop.openWebAddress ("file:///etc/passwd"));
    EXPECT_FALSE (desktop.openFolder (scratch / "missing"));
    EXPECT_TRUE (desktop.openFolder (folder));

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
    EXPECT_FALSE ((scratch / "pwned").exists());

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
}
