#pragma once

#include <juce_core/juce_core.h>

/** Records on a product record which of its catalog versions ("versionHistory") have a downloaded
    installer in the installer cache: <cache>/<title>/<version>/<title>.zip gives the key
    "cachedInstaller_" + the version with "." replaced by "_", holding the installer's absolute path.

    Keys are only added, never removed. A title or version that is not one safe path component
    (they come from the store) is not looked for. Runs on any thread, on a record no other thread
    uses at the same time.
*/
void findCachedInstallers (const juce::var& record);

/** The same with the installer cache folder (getInstallerCacheFolder) already resolved: a scan of
    the whole catalog resolves it once, not once per product. */
void findCachedInstallers (const juce::var& record, const juce::String& installerCacheFolder);

/** The record key for a cached installer of version, e.g. "cachedInstaller_1_2_0". */
juce::String getCachedInstallerKey (const juce::String& version);
