#pragma once

#include "core/ProgramEnding.h"

#include <juce_core/juce_core.h>

class ZipReader;

/** The most an archive may unpack to, all entries together. The largest plug-in installers, with
    their sample content, unpack to a few GB; an archive that says it holds more is taken for a
    zip bomb. (A single entry cannot pass 4 GB anyway: ZipReader reads no ZIP64 archives.) */
constexpr juce::int64 maxArchiveUnpackedBytes = (juce::int64) 8 << 30;

/** The most folders the entries' paths may lead through, all entries together and each time again:
    "Vol/a/b.txt" leads through two. Each is a step of the walk to the entry's place (two calls),
    while 4 MB of names could lead through two million. */
constexpr int maxArchivePathFolders = 65536;

/** The most files and folders an archive may make, all entries together, and every folder their
    paths lead through once ("Vol/a/b.txt" and "Vol/a/c.txt" make four). Each costs its making and
    its removal again, which frees its block on the disk: a plug-in's package holds a few hundred,
    a disk image a few bundles. The bound keeps the costliest archive within it to about two
    seconds to extract and two to remove (bench/README.md, ZipExtractionBench). */
constexpr int maxArchiveItems = 2048;

/** Extracts every entry of a zip archive into a folder, or fails.

    The archive is read with ZipReader, which refuses (with the reason) a directory that is not
    where the end record says or is too large, an entry whose name is no plain path below the
    folder, and an entry whose size or CRC-32 differs from the archive's record (a damaged
    archive). It also fails on a symbolic-link entry (a link could point an installer anywhere)
    and on an entry that would replace what is there already (a second entry of the same name):
    nothing it did not create itself is ever deleted. A file that starts with "#!" or whose entry
    records an execute bit becomes executable, so install scripts inside packages keep working.

    Nothing is written for an archive whose entries together claim more than
    maxArchiveUnpackedBytes, lead through more than maxArchivePathFolders folders, make more than
    maxArchiveItems files and folders, or claim more than the free space of the folder's disk. An
    entry is never written past the size it claims. Every folder and file is made relative to the
    one before it, never through a link and never by a path, so a path longer than the system
    takes is no obstacle. Once everything is written the folder's file system is synced once
    (syncfs), and a write the disk did not take fails the archive: what keeps the files safe costs
    the bytes written, not one sync for each entry.

    shouldStop is asked before each entry and each step of an entry's bytes; when it answers true
    the extraction fails. On a failure everything this call created is removed again (the folder
    too, when this call made it), relative to the folder as it was made; a stop that comes during
    that removal leaves the rest.

    An archive without entries (also a file that is no zip at all) extracts nothing and succeeds;
    numEntries tells the caller.
*/
juce::Result extractZipArchive (const juce::File& archive, const juce::File& targetFolder, int& numEntries,
                                const StopCheck& shouldStop = shouldWorkStop);

/** Extracts entry index of an archive that zip has read (e.g. the program's own package at the top
    of its update) as extractZipArchive would, and nothing else: the archive's other entries cost
    nothing but their place in its directory. */
juce::Result extractZipEntry (ZipReader& zip, int index, const juce::File& targetFolder,
                              const StopCheck& shouldStop = shouldWorkStop);
