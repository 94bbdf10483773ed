#pragma once

#include "core/FileDescriptor.h"

#include <juce_core/juce_core.h>

// Finding a product's plug-in bundle for one format. Every function takes the product record as a
// juce::var that refers to the caller's object, so the keys land in the caller's record; none keeps
// any state, and every call reads the format's preferences afresh.

/** One attempt at one place: the bundle root + <format>_path + "/" + title + "." + extension.

    When the format's switch ("<format>_active") is not exactly "true" the record is left untouched
    and the answer is false. Otherwise a bundle that exists there (folder or plain file) sets
    "installed_<format>" to its path and "installed_<format>_version" to its version ("" when it
    has none) and gives true; when there is none both keys are removed.

    A title that is not one safe path component (it comes from the store), or a place that is not an
    absolute path, is not looked at and counts as no bundle. root is given without a trailing "/";
    "" means the configured folder itself. Any thread.
*/
bool scanFormatInstallation (const juce::var& record, const juce::String& formatKey, const juce::String& extension,
                             const juce::String& root);

/** A format's switch and folder as read at one moment, for several attempts in a row. */
struct FormatPreferences
{
    bool active = false;
    juce::String folder; // read only when the format is switched on

    static FormatPreferences read (const juce::String& formatKey);
};

/** The folder of one attempt (root + <format>_path + "/"), opened once for a whole scan: each
    product's bundle is then looked for by its name in the open folder rather than by its whole path,
    which the system walked folder by folder again for each of the four thousand looks of a scan of
    500 products. The answer is the one a look by the whole path gives. A folder that cannot be
    opened (missing, unreadable, no folder) gives no answer, and the look goes by the whole path. */
class OpenFormatFolder
{
public:
    OpenFormatFolder() = default;
    OpenFormatFolder (const juce::String& root, const FormatPreferences& preferences);

    OpenFormatFolder (OpenFormatFolder&& other) noexcept = default;
    OpenFormatFolder& operator= (OpenFormatFolder&& other) noexcept = default;

    /** 1 when name exists in the folder (a bundle folder, a file, a link to one), 0 when it does
        not, -1 when the folder is not open. Any thread. */
    int contains (const char* name) const;

private:
    FileDescriptor descriptor;

    JUCE_DECLARE_NON_COPYABLE (OpenFormatFolder)
};

/** The same attempt with the format's preferences already read, and the attempt's folder when it
    was opened for the scan. */
bool scanFormatInstallation (const juce::var& record, const juce::String& formatKey, const juce::String& extension,
                             const juce::String& root, const FormatPreferences& preferences,
                             const OpenFormatFolder* folder = nullptr);

/** The re-scan of one product after an installation, an uninstallation or a settings clean-up:
    its cached installers, then the four formats in scan order in their configured folders only
    (no home-folder attempt). Writes no summary key and leaves "pluginConfigurationFile" alone.
    Called on the message thread, on the record the library shares. */
void reanalyzeProduct (const juce::var& record);
