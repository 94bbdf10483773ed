#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <tuple>
#include <vector>

namespace qvxtest
{
/** A zip's bytes made wrong in one way, and what a reader must say about it. */
struct DamagedZip
{
    juce::String what;
    std::string bytes;

    /** A part of the reason the reader gives; empty for bytes that are no zip at all (they read as
        an archive without entries). */
    juce::String error;

    /** True when only an entry's bytes are wrong: the directory reads, the entry does not. */
    bool directoryWhole = false;
};

/** Every way the table knows to make zip wrong, each on its own copy. zip is a well-formed zip
    without a comment (as juce::ZipFile::Builder writes it); storedEntry ends the name of one of
    its entries that is stored (not deflated) and larger than 4 KB. */
std::vector<DamagedZip> makeDamagedZips (const std::string& zip, const juce::String& storedEntry);

/** A zip of the entries (path, bytes), each stored when its level is 0, deflated otherwise. */
std::string makeZipBytes (const std::vector<std::tuple<juce::String, std::string, int>>& entries);

std::string loadBytes (const juce::File& file);
void saveBytes (const juce::File& file, const std::string& bytes);
} // namespace qvxtest
