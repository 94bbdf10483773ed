#pragma once

#include <juce_core/juce_core.h>

/** Extracts every entry of a zip archive into a folder, or fails.

    Unlike juce::ZipFile::uncompressTo alone it fails (with the reason) on an archive that cannot be
    read, on a symbolic-link entry (a link could point an installer anywhere), and on an entry
    whose extracted size differs from the archive's record (a damaged archive). Entries cannot land
    outside the folder. A file that starts with "#!" or whose entry records an execute bit becomes
    executable, so install scripts inside packages keep working.

    An archive without entries extracts nothing and succeeds; numEntries tells the caller.
*/
juce::Result extractZipArchive (const juce::File& archive, const juce::File& targetFolder, int& numEntries);
