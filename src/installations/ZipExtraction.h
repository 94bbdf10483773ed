#pragma once

#include <juce_core/juce_core.h>

/** The most an archive may unpack to, all entries together. The largest plug-in installers, with
    their sample content, unpack to a few GB; an archive that says it holds more is taken for a
    zip bomb. (A single entry cannot pass 4 GB anyway: juce::ZipFile reads no ZIP64 sizes.) */
constexpr juce::int64 maxArchiveUnpackedBytes = (juce::int64) 8 << 30;

/** Extracts every entry of a zip archive into a folder, or fails.

    Unlike juce::ZipFile::uncompressTo alone it fails (with the reason) on an archive that cannot be
    read, on a symbolic-link entry (a link could point an installer anywhere), and on an entry
    whose extracted size differs from the archive's record (a damaged archive). Entries cannot land
    outside the folder. A file that starts with "#!" or whose entry records an execute bit becomes
    executable, so install scripts inside packages keep working.

    Nothing is written for an archive whose entries together claim more than
    maxArchiveUnpackedBytes, or more than the free space of the folder's disk; an entry is never
    written past the size it claims, and every write is checked down to the disk. On a failure
    everything this call wrote is removed again.

    An archive without entries extracts nothing and succeeds; numEntries tells the caller.
*/
juce::Result extractZipArchive (const juce::File& archive, const juce::File& targetFolder, int& numEntries);
