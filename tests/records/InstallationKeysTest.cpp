/*
 * Tests that removeInstallationKeys strips keys about local installations from a parsed catalog,
 * at its top level and inside its software and bundle records, keeping every other key and any
 * entry that is no record. It also tests that isInstallationKey sorts key names by the rule that
 * removal uses.
 */
#include "records/InstallationKeys.h"

#include <gtest/gtest.h>

TEST (InstallationKeys, KeysFromOutsideAreRemovedAndTheStoresKeysKept)
{
    // Keys to strip sit next to look-alikes that must stay, such as installedElsewhere, and a
    // plain string sits among the records.
    const auto catalog = juce::JSON::parse (R"({
        "apiStatus": "active", "ownsAllProducts": true, "ownsAllProductsExceptOne": false,
        "globalPluginConfigurationFile": "/etc/passwd",
        "software": [
            { "title": "Verb", "type": "Plugin", "hasLicense": true, "versionHistory": ["1.0"],
              "installed_vst": "/etc", "installed_vst_version": "1.0", "installed_vst_32": "/bin",
              "cachedInstaller_1_0": "/tmp/evil.zip", "pluginConfigurationFile": "/etc/hosts",
              "hasAnyInstallation": true, "hasAllInstallations": true, "highestBinaryVersion": "1.0",
              "hasConsistentBinaryVersions": true, "installedElsewhere": "kept" },
            "not a record"
        ],
        "bundles": [ { "title": "All", "installed_au": "/usr", "exclusive": "true" } ]
    })");

    // The var shares its object, so even this const copy is changed in place.
    removeInstallationKeys (catalog);

    // The two sides are compared as JSON text, so the order of the kept keys must match too.
    EXPECT_EQ (juce::JSON::toString (catalog, true),
               juce::JSON::toString (juce::JSON::parse (R"({
        "apiStatus": "active",
        "software": [
            { "title": "Verb", "type": "Plugin", "hasLicense": true, "versionHistory": ["1.0"],
              "installedElsewhere": "kept" },
            "not a record"
        ],
        "bundles": [ { "title": "All", "exclusive": "true" } ]
    })"),
                                     true));

    // A void var and a string hold no object, and the call must accept them without failing.
    removeInstallationKeys (juce::var());
    removeInstallationKeys (juce::var ("text"));
}

TEST (InstallationKeys, KeyRule)
{
    // The prefix installed_ matches even with nothing after it, and so does cachedInstaller_ with
    // any suffix. The other names match only exactly.
    for (auto* key : { "installed_au", "installed_vst3_32_version", "installed_", "cachedInstaller_1.0.0",
                       "pluginConfigurationFile", "hasAnyInstallation", "hasAllInstallations", "highestBinaryVersion",
                       "hasConsistentBinaryVersions" })
        EXPECT_TRUE (isInstallationKey (key)) << key;

    // Matching is case-sensitive and needs the underscore, so installed and cachedInstaller alone
    // fail.
    for (auto* key : { "installed", "Installed_au", "title", "hasLicense", "isFreeware", "globalPluginConfiguration",
                       "cachedInstaller", "productImage" })
        EXPECT_FALSE (isInstallationKey (key)) << key;
}
