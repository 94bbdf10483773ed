#pragma once

#include "FixtureStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <vector>

namespace qvxfixture
{
/** Zips whose structure or bytes are wrong in ways a reader must catch, and the hostile store's
    kinds that hand them out (HostileStore.h). */
namespace HostileStore
{
/** A zip split around a gap of filler, with its end record pointing its directory at offset 0: the
    head is a copy of the directory (its entries' offsets moved on by the directory's size) and then
    the entries; the tail is the directory again and the end record. Whatever goes between them,
    a reader that takes the end record's offset at its word reads from the start of the file to its
    end, and finds the entries in the copy at the start. */
struct SplitZip
{
    std::string head, tail;
};

SplitZip misplaceDirectory (const std::string& zip);

/** The little-endian fields of a zip, read and written in place. */
juce::uint32 read16 (const std::string& bytes, size_t at);
juce::uint32 read32 (const std::string& bytes, size_t at);
void write16 (std::string& bytes, size_t at, juce::uint32 value);
void write32 (std::string& bytes, size_t at, juce::uint32 value);

/** zip with numBytes bytes in the middle of the data of each entry whose name ends with nameEnd
    inverted (all of it when it is shorter), its recorded sizes and CRC-32 as they were: the damage
    of a disk or a download that only a checksum shows. The entries are found through the end
    record and the directory, so a zip stored inside is left alone. */
std::string invertEntryBytes (std::string zip, const juce::String& nameEnd, size_t numBytes);

/** How large the archives of "zip-directory" are, filler included. */
constexpr juce::int64 misplacedDirectoryZipBytes = (juce::int64) 1 << 30;

/** How many bytes of an entry "damaged-zips" inverts. */
constexpr size_t damagedZipBytes = 4096;

/** What "zip-directory" does to an answer: the catalog names client 1.0.4, whose update archive
    (a well-formed package) and every installer download (the demo's own) have their directory
    moved to offset 0 and filler up to misplacedDirectoryZipBytes after their entries. */
void alterForZipDirectory (const LoggedRequest& request, Reply& reply);

/** An entry of writeZipOfRawNames: its name as the bytes the zip's headers hold, whether the zip
    says they are UTF-8 (bit 11 of its flags), its bytes, and the size its directory claims for it
    (-1: its true size). */
struct RawEntry
{
    std::string name, bytes;
    bool utf8Flag = false;
    juce::int64 claimedSize = -1;
};

/** A zip of the entries, stored, each name exactly as given: bytes that are no UTF-8, "..", "\\"
    and all (juce::ZipFile::Builder writes only UTF-8 names, and flags them so). Quick for many
    entries; past 65,535 its end record's count wraps. */
std::string writeZipOfRawNames (const std::vector<RawEntry>& entries);

/** The hostile entry names of "zip-names", in turn. */
constexpr int numHostileEntryNames = 6;

/** zip with the hostile entry name of which (of numHostileEntryNames), each of which fails an
    installation: 0 no UTF-8: when whole, zip is replaced by a zip of one entry named byte C0, 200
    "A" and ".pkg" that holds no package, otherwise every entry is put below a folder named byte C1
    and 200 "A" (a package without its payload, a disk image whose volume is not the product's);
    1 an entry ".."; 2 an entry "."; 3 an entry that climbs with ".." one folder past "/" from a
    temporary folder of the store's own system's (its $TMPDIR or /tmp, where the program's are
    too) and then names "~" and 400 "r" (JUCE's parse leaves that path without any "/"); 4 an
    entry "a\\...\\.\\b" that claims 1 byte and holds none; 5 an entry 2,000 folders deep ("a/"
    2,000 times and "b"). Entries 1 to 5 come after the zip's own. */
std::string addHostileEntryName (const std::string& zip, int which, bool whole);

/** What "zip-names" does to an answer: the catalog names client 1.0.4, whose update archive (a
    well-formed package) is, in turn as counted by numUpdates, given each hostile entry name (whole
    for the first); installer downloads (the demo's own products) likewise, in turn as counted by
    numInstallers: a ".zip" installer in the installer itself (whole for the first) or, every
    other round, in the package inside it; a disk image in the image. */
void alterForZipNames (const LoggedRequest& request, Reply& reply, std::atomic<int>& numInstallers,
                       std::atomic<int>& numUpdates);

/** What "damaged-zips" does to an answer: the catalog names client 1.0.4, whose update archive has
    damagedZipBytes inverted in the middle of its package; installer downloads (the demo's own,
    padded and stored, so the damage keeps every size): a ".zip" installer, in turn as counted by
    numZipInstallers, with its package's bytes inverted, or whole with the bytes inside its
    package's payload inverted; a disk image with bytes of a file in its volume inverted. */
void alterForDamagedZips (const LoggedRequest& request, Reply& reply, std::atomic<int>& numZipInstallers);
/** zip with, after its entries, numFoldersOfAFile folders of one file each and numChains chains of
    500 folders: what costs an unpacking of the whole archive the most for its size. */
std::string addFolders (const std::string& zip, int numFoldersOfAFile, int numChains);

/** zip with empty files after its entries up to numEntries in all: past 65,535 its end record's
    count wraps (65,536 reads as 0, 70,000 as 4,464), as some writers let it. */
std::string padToEntryCount (const std::string& zip, int numEntries);

/** What "folder-update" does to an answer: the catalog names client 1.0.4, whose update archive
    (a well-formed package) holds 8,000 folders of a file and 128 chains of 500 folders beside the
    package: unpacked whole on the window's thread, such updates froze it for minutes. */
void alterForUpdateFolders (const LoggedRequest& request, Reply& reply);

/** What "folder-installers" does to an answer: installer downloads (the demo's own), in turn as
    counted by numInstallers, hold 3,000 folders of a file and 128 chains of 500 folders beside
    their package (no installer: refused), or chains of folders in their package's bundle up to
    some 1,600 files and folders (within the bounds: installed and uninstalled whole). */
void alterForInstallerFolders (const LoggedRequest& request, Reply& reply, std::atomic<int>& numInstallers);

/** What "wrapped-counts" does to an answer: the catalog names client 1.0.4; its update archive and
    every installer download are, in turn as counted by numArchives, padded with empty files to
    65,536 entries (counted 0) or 70,000 (counted 4,464). */
void alterForWrappedCounts (const LoggedRequest& request, Reply& reply, std::atomic<int>& numArchives);
} // namespace HostileStore
} // namespace qvxfixture
