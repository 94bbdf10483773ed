#pragma once

#include "FixtureStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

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

/** What "damaged-zips" does to an answer: the catalog names client 1.0.4, whose update archive has
    damagedZipBytes inverted in the middle of its package; installer downloads (the demo's own,
    padded and stored, so the damage keeps every size): a ".zip" installer, in turn as counted by
    numZipInstallers, with its package's bytes inverted, or whole with the bytes inside its
    package's payload inverted; a disk image with bytes of a file in its volume inverted. */
void alterForDamagedZips (const LoggedRequest& request, Reply& reply, std::atomic<int>& numZipInstallers);
} // namespace HostileStore
} // namespace qvxfixture
