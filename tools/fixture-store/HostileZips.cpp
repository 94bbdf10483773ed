#include "HostileZips.h"

#include <functional>

namespace qvxfixture
{
namespace HostileStore
{
namespace
{
juce::uint32 read16 (const std::string& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianShort (bytes.data() + at);
}

juce::uint32 read32 (const std::string& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianInt (bytes.data() + at);
}

void write32 (std::string& bytes, size_t at, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = (char) ((value >> (8 * i)) & 0xffu);
}

/** Where the end record of a zip without a comment starts. */
size_t findEndRecord (const std::string& zip)
{
    return zip.size() >= 22 ? zip.size() - 22 : std::string::npos;
}

/** Calls visit with the position of each of the zip's directory entries, in their order. */
void forEachDirectoryEntry (const std::string& zip, const std::function<void (size_t)>& visit)
{
    const auto end = findEndRecord (zip);

    if (end == std::string::npos || read32 (zip, end) != 0x06054b50)
        return;

    auto at = (size_t) read32 (zip, end + 16);

    for (auto i = read16 (zip, end + 10); i > 0 && at + 46 <= end; --i)
    {
        visit (at);
        at += 46 + read16 (zip, at + 28) + read16 (zip, at + 30) + read16 (zip, at + 32);
    }
}
} // namespace

SplitZip misplaceDirectory (const std::string& zip)
{
    const auto end = findEndRecord (zip);
    const auto start = (size_t) read32 (zip, end + 16);
    auto directory = zip.substr (start, (size_t) read32 (zip, end + 12));

    // The copy at the start comes before the entries, which move on by its size.
    forEachDirectoryEntry (zip, [&] (size_t at) {
        write32 (directory, at - start + 42, read32 (zip, at + 42) + (juce::uint32) directory.size());
    });

    auto endRecord = zip.substr (end);
    write32 (endRecord, 16, 0);
    return { directory + zip.substr (0, start), directory + endRecord };
}

std::string invertEntryBytes (std::string zip, const juce::String& nameEnd, size_t numBytes)
{
    forEachDirectoryEntry (zip, [&] (size_t at) {
        const juce::String name (juce::String::fromUTF8 (zip.data() + at + 46, (int) read16 (zip, at + 28)));

        if (! name.endsWith (nameEnd))
            return;

        const auto local = (size_t) read32 (zip, at + 42);
        const auto data = local + 30 + read16 (zip, local + 26) + read16 (zip, local + 28);
        const auto size = (size_t) read32 (zip, at + 20);
        const auto count = std::min (numBytes, size);

        for (auto i = data + (size - count) / 2; i < data + (size - count) / 2 + count; ++i)
            zip[i] = (char) ~zip[i];
    });

    return zip;
}

} // namespace HostileStore
} // namespace qvxfixture
