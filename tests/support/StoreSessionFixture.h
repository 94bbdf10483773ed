#pragma once

#include "settings/DataFolders.h"
#include "store/StoredLogin.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

// The store session's GUI suites share this fixture: the main component against the harness's
// fixture store, with helpers for catalogs, remembered logins, questions and cached updates.
namespace qvxtest
{
using qvxfixture::Reply;

inline const juce::StringArray machineFieldNames {
    "client_version",   "client_build_date", "cpu_model",     "cpu_Mhz",
    "cpu_vendor",       "cpu_amount",        "cpu_cores",     "device",
    "memory_megabytes", "operating_system",  "user_language", "user_region",
    "display_language", "display_amount",    "display_area",  "os"
};

/** The main component against the harness's fixture store, on a scratch machine of its own, as at
    a later launch (the plug-in folders were confirmed before). */
class StoreSessionFixture : public qvxtest::MainComponentHarness
{
protected:
    /** A catalog of a store that is up and names these client versions. */
    juce::var activeCatalog (const juce::String& minVersion, const juce::String& latestVersion,
                             const juce::String& download = {}) const
    {
        return catalog (
            { { "apiStatus", "active" },
              { "apiVersion", "2.3.0" },
              { "minClientVersion", minVersion },
              { "latestClientVersion", latestVersion },
              { "clientDownload", download.isNotEmpty() ? download : store.getAddress ("/files/update.zip") } });
    }

    /** A remembered login that the session start signs in with. */
    static void rememberLogin (const juce::String& username, const juce::String& password)
    {
        ASSERT_TRUE (StoredLogin::write ({ username, password }));
        preferences().setPreference ("autoLogin", "true");
    }

    static void expectQuestion (const qvxtest::ScriptedDialogs::Asked& asked, const juce::String& kind,
                                Dialogs::Icon icon, const juce::String& title, const juce::String& message,
                                const juce::StringArray& buttons)
    {
        EXPECT_EQ (asked.kind, kind);
        EXPECT_EQ (asked.icon, icon);
        EXPECT_EQ (asked.title, title);
        EXPECT_EQ (asked.message, message);
        EXPECT_EQ (asked.buttons, buttons);
    }

    /** Starts and signs in with the remembered login, through to the scanned library. */
    MainComponent& startSignedIn()
    {
        rememberLogin ("ann", "secret");
        store.setReply ("/api/login.php",
                        Reply::json (juce::JSON::parse (R"({"token": "tok-1", "firstname": "Ann"})")));
        auto& m = start();
        EXPECT_TRUE (waitForIdle (m));
        EXPECT_NE (currentAccount, nullptr);
        return m;
    }

    static juce::File cacheFile() { return juce::File (getLibraryCacheFile()); }

    static juce::File updateFolder() { return juce::File (getClientUpdateFolder()); }

    /** An update package in the installer cache: "QVX Stackard Mac.zip" holding "QVX Stackard.pkg",
        a stand-in package that installs opt/QVX Stackard/version.txt (and fillerBytes of random
        bytes, which no compression makes smaller), or (not installable) a text in the package's
        place that the package installer refuses. */
    juce::File cacheUpdate (const juce::String& version, bool installable = true, int fillerBytes = 0) const
    {
        const auto content = machine.scratch.getFolder().getNonexistentChildFile ("content", "");
        const auto package = content.getChildFile ("QVX Stackard.pkg");

        if (installable)
        {
            const auto payload = machine.scratch.getFolder().getNonexistentChildFile ("payload", "");
            qvxtest::writeTextFile (payload.getChildFile ("Payload/opt/QVX Stackard/version.txt"), version);

            if (fillerBytes > 0)
            {
                juce::MemoryBlock filler ((size_t) fillerBytes);
                juce::Random (7).fillBitsRandomly (filler.getData(), filler.getSize());
                payload.getChildFile ("Payload/opt/QVX Stackard/filler.bin")
                    .replaceWithData (filler.getData(), filler.getSize());
            }

            qvxtest::writeZip (package, payload);
        }
        else
        {
            qvxtest::writeTextFile (package, "no package");
        }

        const auto archive = updateFolder().getChildFile (version).getChildFile ("QVX Stackard Mac.zip");
        qvxtest::writeZip (archive, content);
        return archive;
    }

    /** The bytes of an update package as the store serves it (cacheUpdate's archive, not left in
        the cache). */
    std::string updatePackageBytes (const juce::String& version, int fillerBytes = 0) const
    {
        const auto archive = cacheUpdate (version, true, fillerBytes);
        juce::MemoryBlock bytes;
        archive.loadFileAsData (bytes);
        archive.getParentDirectory().deleteRecursively();
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    juce::File installedVersionFile() const
    {
        return machine.installRoot.getChildFile ("opt/QVX Stackard/version.txt");
    }
};
} // namespace qvxtest
