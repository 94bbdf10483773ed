#include "installations/ClientUpdateCheck.h"
#include "support/InstallerFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (ClientUpdateCheck, TellsTheVerdictOfTheLastCheckOnlyAndNothingOnceGone)
{
    qvxtest::ScratchMachine machine;
    const auto content = machine.scratch / "content";
    qvxtest::writeTextFile (content.getChildFile ("QVX Stackard.pkg"), "package");
    const auto good = machine.scratch / "good/QVX Stackard Mac.zip";
    qvxtest::writeZip (good, content);
    const auto notAZip = machine.scratch / "bad/QVX Stackard Mac.zip";
    qvxtest::writeTextFile (notAZip, "<html>Not found</html>");

    std::vector<std::pair<juce::File, bool>> told;
    auto check = std::make_unique<ClientUpdateCheck>();
    check->onChecked = [&told] (const juce::File& archive, bool isPackage) { told.emplace_back (archive, isPackage); };

    // The verdict never comes before the message loop runs.
    check->check (notAZip);
    check->check (good);
    EXPECT_TRUE (check->isChecking (good));
    EXPECT_FALSE (check->isChecking (notAZip));
    EXPECT_TRUE (told.empty());

    // The replaced check's verdict is not told, neither before the next one's nor after it.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! check->isChecking (good); }));
    check->check (notAZip);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! check->isChecking (notAZip); }));
    ASSERT_EQ (told.size(), 2u);
    EXPECT_EQ (told[0], std::make_pair (good, true));
    EXPECT_EQ (told[1], std::make_pair (notAZip, false));

    // Gone while it checks: it waits for its read and tells nobody.
    check->check (good);
    check = nullptr;
    auto later = std::make_unique<ClientUpdateCheck>();
    later->onChecked = [&told] (const juce::File& archive, bool isPackage) { told.emplace_back (archive, isPackage); };
    later->check (notAZip);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! later->isChecking (notAZip); }));
    EXPECT_EQ (told.size(), 3u);
}
