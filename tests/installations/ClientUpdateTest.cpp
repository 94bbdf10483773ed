#include "installations/ClientUpdate.h"
#include "platform/InstallerPlatform.h"
#include "settings/DataFolders.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

namespace
{
class ClientUpdate : public ::testing::Test
{
protected:
    static juce::File cacheFolder() { return juce::File (getInstallerCacheFolder() + "QVX Stackard"); }

    /** An update archive holding items (path inside the archive → text), in the version's folder. */
    static juce::File cacheUpdate (const juce::String& version, const juce::File& content,
                                   const juce::String& name = "QVX Stackard Mac.zip")
    {
        const auto archive = cacheFolder().getChildFile (version).getChildFile (name);
        qvxtest::writeZip (archive, content);
        return archive;
    }

    /** Content of an update: the stand-in package "QVX Stackard.pkg" at prefix. */
    juce::File updateContent (const juce::String& packagePath = "QVX Stackard.pkg") const
    {
        const auto payload = machine.scratch / ("payload " + packagePath.replaceCharacter ('/', '_'));
        qvxtest::writeTextFile (payload.getChildFile ("Payload/opt/QVX Stackard/version.txt"), "1.0.4");
        const auto content = machine.scratch / ("content " + packagePath.replaceCharacter ('/', '_'));
        qvxtest::writeZip (content.getChildFile (packagePath), payload);
        return content;
    }

    qvxtest::ScratchMachine machine;
    qvxtest::ScriptedDialogs dialogs;
};
} // namespace

TEST_F (ClientUpdate, NewestCachedVersion)
{
    EXPECT_EQ (findNewestCachedClientUpdate(), "0.0.0");
    EXPECT_EQ (getCachedClientUpdateFile(), juce::File());

    const auto content = updateContent();
    cacheUpdate ("1.0.9", content);
    cacheUpdate ("1.0.10", content);
    cacheFolder().getChildFile ("1.0.20").createDirectory(); // empty: does not count
    cacheUpdate ("1.0.30", content);
    cacheUpdate ("1.0.30", content, "QVX Stackard Mac (1).zip"); // two candidates: does not count
    cacheUpdate ("1.0.40", content, "QVX Stackard Linux.zip");   // any single "QVX Stackard*" counts

    EXPECT_EQ (findNewestCachedClientUpdate(), "1.0.40");
    cacheFolder().getChildFile ("1.0.40").deleteRecursively();
    EXPECT_EQ (findNewestCachedClientUpdate(), "1.0.10");
    EXPECT_EQ (getCachedClientUpdateFile(), cacheFolder().getChildFile ("1.0.10/QVX Stackard Mac.zip"));
}

TEST_F (ClientUpdate, InstallsThePackageWithAdministratorRights)
{
    EXPECT_TRUE (installClientUpdate (cacheUpdate ("1.0.4", updateContent())));
    EXPECT_EQ (machine.installRoot.getChildFile ("opt/QVX Stackard/version.txt").loadFileAsString(), "1.0.4");
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
}

TEST_F (ClientUpdate, FailuresAndWhatTheyShow)
{
    const auto good = cacheUpdate ("1.0.4", updateContent());

    // Silent failures: nothing to install.
    EXPECT_FALSE (installClientUpdate (getCachedClientUpdateFile().getSiblingFile ("missing.zip")));
    EXPECT_FALSE (installClientUpdate (juce::File()));
    EXPECT_FALSE (installClientUpdate (cacheUpdate ("1.0.5", updateContent ("Packages/QVX Stackard.pkg"))));
    good.copyFileTo (good.withFileExtension (".ZIP"));
    EXPECT_FALSE (installClientUpdate (good.withFileExtension (".ZIP")));
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_FALSE (machine.installRoot.getChildFile ("opt").exists());

    // A refused password.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    EXPECT_FALSE (installClientUpdate (good));
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);

    // An archive that cannot be extracted, and one that is no archive at all.
    const auto withLink = machine.scratch / "with link";
    qvxtest::writeTextFile (withLink.getChildFile ("QVX Stackard.pkg"), "x");
    withLink.getChildFile ("QVX Stackard.pkg").createSymbolicLink (withLink.getChildFile ("link"), true);
    EXPECT_FALSE (installClientUpdate (cacheUpdate ("1.0.6", withLink)));
    const auto notAZip = cacheFolder().getChildFile ("1.0.7/QVX Stackard Mac.zip");
    qvxtest::writeTextFile (notAZip, "garbage");
    EXPECT_FALSE (installClientUpdate (notAZip));

    ASSERT_EQ (dialogs.asked.size(), 3u);

    for (auto& asked : dialogs.asked)
    {
        EXPECT_EQ (asked.kind, "message");
        EXPECT_EQ (asked.icon, Dialogs::Icon::warning);
        EXPECT_EQ (asked.title, "QVX Stackard update");
    }

    EXPECT_EQ (dialogs.asked[0].message, "Failed to run installer: User canceled.");
    EXPECT_EQ (dialogs.asked[1].message, "The archive holds a symbolic link: link");
    EXPECT_EQ (dialogs.asked[2].message, "The update archive is empty or damaged.");

    EXPECT_TRUE (machine.leftInTemporaryFolder().isEmpty());
    EXPECT_FALSE (machine.installRoot.getChildFile ("opt").exists());
}
