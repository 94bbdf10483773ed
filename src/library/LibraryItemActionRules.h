#pragma once

#include <juce_core/juce_core.h>

struct AccountRecord;

// What a library row's actions compute before they start any work: the installer request, where
// its file goes, which bundles an uninstallation removes, which settings file a clean-up deletes.
// Store texts (titles, versions) become paths here, so every path is checked before it is handed
// out; an unusable one comes back as a juce::File without a path.

namespace LibraryItemActionRules
{
/** The installer request's form fields, in the order the store reads them: "t" (the account's
    token) and "s" (the machine identifier) only while somebody is signed in, then "productCode",
    "version" and "os" ("mac"). */
juce::StringPairArray makeDownloadFields (const AccountRecord* account, const juce::String& machineIdentifier,
                                          const juce::String& productCode, const juce::String& version);

/** Where the installer of title and version is downloaded to: <installer cache>/<title>/<version>/
    <title>.zip. Empty unless both are one safe path component and the file lies inside the
    installer cache. */
juce::File getCachedInstallerFile (const juce::String& title, const juce::String& version);

/** The product's own settings file: <maker folder>/<title>.conf. Empty unless title is one safe
    path component. */
juce::File getPluginConfigFile (const juce::String& title);

/** The installed bundles that an uninstallation removes, in the order VST, VST3, AAX, AU: each
    "installed_<format>" of the record that is not empty. A path that is not absolute comes back
    as an empty file, which the uninstaller refuses like any other path outside a plug-in
    folder. */
juce::Array<juce::File> collectInstalledBundles (const juce::var& record);

/** After an installation: every "installed_<format>_version" that the record holds now becomes
    version (the one asked from the store), for the formats vst_32, vst, vst3_32, vst3, aax, au.
    Absent keys stay absent. */
void stampInstalledVersion (const juce::var& record, const juce::String& version);

/** The text of the box that asks to accept the licence of a free product. */
juce::String getFreewareLicenceNotice();
} // namespace LibraryItemActionRules
