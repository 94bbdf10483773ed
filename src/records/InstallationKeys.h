#pragma once

#include <juce_core/juce_core.h>

/** Removes every key that only the installation scan may write from a catalog that came from the
    store or from the cached catalog file: from each "software" and "bundles" record the
    "installed_" and "cachedInstaller_" keys, the four summary keys and "pluginConfigurationFile",
    and from the catalog "ownsAllProducts", "ownsAllProductsExceptOne" and
    "globalPluginConfigurationFile".

    Those keys name files that the program later opens, runs or deletes, so they must describe this
    computer, never what a server (or an edited cache file) says. Call it on every catalog taken
    from outside, before it is scanned. Message thread.
*/
void removeInstallationKeys (const juce::var& catalog);
