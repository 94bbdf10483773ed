#pragma once

#include <juce_core/juce_core.h>

/** True for a key of a product or bundle record that only the installation scan may write: every
    "installed_…" and "cachedInstaller_…" key, "pluginConfigurationFile" and the four summary keys
    ("hasAnyInstallation", "hasAllInstallations", "highestBinaryVersion",
    "hasConsistentBinaryVersions"). */
bool isInstallationKey (const juce::String& key);

/** Removes every key that only the installation scan may write from a catalog that came from the
    store or from the cached catalog file: from each "software" and "bundles" record the keys of
    isInstallationKey, and from the catalog "ownsAllProducts", "ownsAllProductsExceptOne" and
    "globalPluginConfigurationFile".

    Those keys name files that the program later opens, runs or deletes, so they must describe this
    computer, never what a server (or an edited cache file) says. Every catalog taken in (the
    built-in one, the cache, the store's answer) and the cache text written go through it.
*/
void removeInstallationKeys (const juce::var& catalog);
