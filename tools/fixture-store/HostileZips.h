#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace qvxfixture
{
/** Zips whose structure or bytes are wrong in ways a reader must catch. */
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

/** zip with numBytes bytes in the middle of the data of each entry whose name ends with nameEnd
    inverted (all of it when it is shorter), its recorded sizes and CRC-32 as they were: the damage
    of a disk or a download that only a checksum shows. The entries are found through the end
    record and the directory, so a zip stored inside is left alone. */
std::string invertEntryBytes (std::string zip, const juce::String& nameEnd, size_t numBytes);
} // namespace HostileStore
} // namespace qvxfixture
