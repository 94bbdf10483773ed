#pragma once

#include "library/LibraryItem.h"
#include "support/InstallerFixtures.h"

#include "FixtureStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvxtest
{
/** The set-up of the suites that drive library rows without a main component: a scratch machine
    (plug-in folders, stand-in tools, administrator rights granted), a fixture store that the
    program's store address points at, scripted dialogs, online mode, nobody signed in. */
class LibraryRowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Waits until the row has ended its work: no download, installation or uninstallation. */
    static bool waitUntilIdle (const LibraryItem& row, int timeoutMs = 30000);

    /** The requests the store received for its download endpoint, in order. */
    std::vector<qvxfixture::LoggedRequest> downloads() const;

    /** The bytes of an installer of the demo store, e.g. "FRLC/2.1.0/Ferrule Compressor.zip". */
    static std::string demoInstaller (const juce::String& relativePath);

    ScratchMachine machine;
    qvxfixture::FixtureStore store;
    ScriptedDialogs dialogs;
};
} // namespace qvxtest
