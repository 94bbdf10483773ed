/*
 * Builds damaged copies of a zip for reader tests: each case is a description, the bytes, and text
 * the reader's error should contain. It also builds zips with JUCE and loads and saves bytes.
 * Layout reads the end record from the last 22 bytes, so it assumes a zip without a comment. It
 * then walks the central directory once to find each entry's offset. Each case patches fields at
 * zip-format offsets in a fresh copy of the original, so Layout's offsets stay those of the
 * unchanged zip.
 */
#include "support/DamagedZips.h"

#include "HostileZips.h"

#include <functional>

namespace qvxtest
{
namespace
{
using qvxfixture::HostileStore::read16;
using qvxfixture::HostileStore::read32;
using qvxfixture::HostileStore::write16;
using qvxfixture::HostileStore::write32;

// Returns value as 4 bytes in write32's byte order, so records can be built by concatenation.
std::string little32 (juce::uint32 value)
{
    std::string bytes (4, '\0');
    write32 (bytes, 0, value);
    return bytes;
}

/** The zip's parts: where its end record and directory start, and where each directory entry does. */
struct Layout
{
    explicit Layout (const std::string& zip)
        : end (zip.size() - 22)
        , directory (read32 (zip, end + 16))
    {
        // Each directory entry is 46 fixed bytes plus its name (length at 28), extra field (30)
        // and comment (32). An entry named "a.txt" with neither of the last two is 51 bytes long.
        for (auto at = directory; at < end;
             at += 46 + read16 (zip, at + 28) + read16 (zip, at + 30) + read16 (zip, at + 32))
            entries.push_back (at);
    }

    // Returns the first entry whose name ends with nameEnd, falling back to the first entry.
    size_t findEntry (const std::string& zip, const juce::String& nameEnd) const
    {
        for (auto at : entries)
            if (juce::String::fromUTF8 (zip.data() + at + 46, (int) read16 (zip, at + 28)).endsWith (nameEnd))
                return at;

        return entries.front();
    }

    size_t end, directory;
    std::vector<size_t> entries;
};

/** The zip with every directory entry's field at offset field set to value. */
std::string setInEveryEntry (std::string zip, size_t field, juce::uint32 value, int numBytes)
{
    for (auto at : Layout (zip).entries)
        numBytes == 2 ? write16 (zip, at + field, value) : write32 (zip, at + field, value);

    return zip;
}
} // namespace

std::vector<DamagedZip> makeDamagedZips (const std::string& zip, const juce::String& storedEntry)
{
    const Layout layout (zip);
    const auto damagedEntry = layout.findEntry (zip, storedEntry);
    const auto damagedName =
        juce::String::fromUTF8 (zip.data() + damagedEntry + 46, (int) read16 (zip, damagedEntry + 28));
    // Each case damages its own copy, leaving zip and layout untouched for the cases after it.
    const auto change = [&zip] (const std::function<void (std::string&)>& how) {
        auto bytes = zip;
        how (bytes);
        return bytes;
    };

    const juce::String misplaced ("does not lie where its end record says");
    const juce::String zip64 ("ZIP64");
    std::vector<DamagedZip> cases;

    // Its directory at offset 0, the whole file to be read from there.
    const auto split = qvxfixture::HostileStore::misplaceDirectory (zip);
    cases.push_back ({ "its directory at offset 0, 1 MB of filler after the entries",
                       split.head + std::string (1 << 20, 'f') + split.tail, misplaced });

    cases.push_back ({ "its directory one byte later than the end record says", change ([&] (std::string& b) {
                           // The directory offset is moved one byte past its true start.
                           write32 (b, layout.end + 16, (juce::uint32) layout.directory + 1);
                       }),
                       misplaced });
    cases.push_back ({ "its directory reaching into the end record",
                       change ([&] (std::string& b) { write32 (b, layout.end + 12, read32 (b, layout.end + 12) + 8); }),
                       misplaced });
    cases.push_back ({ "bytes between its directory and the end record",
                       change ([&] (std::string& b) { b.insert (layout.end, 16, '\0'); }), misplaced });

    // A directory of 4.4 MB: the first entry again and again, each copy with a comment of 64 KB.
    cases.push_back ({ "a directory of 4.4 MB", change ([&] (std::string& b) {
                           // The first entry ends where the second starts, or at the end record
                           // when it is the only one.
                           const auto firstEnd = layout.entries.size() > 1 ? layout.entries[1] : layout.end;
                           auto copy = b.substr (layout.entries[0], firstEnd - layout.entries[0]);
                           // Its comment length becomes 0xffff, and the comment itself is appended
                           // below.
                           write16 (copy, 32, 0xffff);
                           copy += std::string (0xffff, 'c');
                           auto endRecord = b.substr (layout.end);
                           b.resize (layout.end);

                           // 70 copies of at least 46 + 65535 bytes each make over 4.5 million
                           // bytes, about 4.4 MiB.
                           for (int i = 0; i < 70; ++i)
                               b += copy;

                           // Both entry counts, at offsets 8 and 10, grow by 70, and the size is
                           // recomputed from the original directory start.
                           write16 (endRecord, 8, read16 (endRecord, 8) + 70);
                           write16 (endRecord, 10, read16 (endRecord, 10) + 70);
                           write32 (endRecord, 12, (juce::uint32) (b.size() - layout.directory));
                           b += endRecord;
                       }),
                       "more than the 4.0 MB an archive's directory may take" });

    // A second end record in the last 64 KB, whose directory of 4.4 MB lies before it: a reader
    // that tries every end record it finds reads that one too.
    cases.push_back ({ "a second end record before the directory, of a directory of 4.4 MB",
                       change ([&] (std::string& b) {
                           const auto firstEnd = layout.entries.size() > 1 ? layout.entries[1] : layout.end;
                           auto copy = b.substr (layout.entries[0], firstEnd - layout.entries[0]);
                           write16 (copy, 32, 0xffff);
                           copy += std::string (0xffff, 'c');
                           auto directory = b.substr (layout.directory, layout.end - layout.directory);
                           auto endRecord = b.substr (layout.end);
                           // The original directory is cut off here and appended again after the
                           // copies and the second record.
                           b.resize (layout.directory);

                           auto second = endRecord;
                           write16 (second, 8, 70);
                           write16 (second, 10, 70);
                           write32 (second, 12, (juce::uint32) copy.size() * 70);
                           // b.size() at this point is where the copies start, which is the second
                           // record's directory.
                           write32 (second, 16, (juce::uint32) b.size());
                           // The second record is given no comment.
                           write16 (second, 20, 0);

                           for (int i = 0; i < 70; ++i)
                               b += copy;

                           b += second;
                           // The real end record is pointed at the moved original directory, after
                           // the second record.
                           write32 (endRecord, 16, (juce::uint32) b.size());
                           b += directory + endRecord;
                       }),
                       "more than the 4.0 MB an archive's directory may take" });

    cases.push_back ({ "one entry more than its directory holds", change ([&] (std::string& b) {
                           // The entry counts grow by one, but no entry is added.
                           write16 (b, layout.end + 8, read16 (b, layout.end + 8) + 1);
                           write16 (b, layout.end + 10, read16 (b, layout.end + 10) + 1);
                       }),
                       "directory is damaged" });
    cases.push_back ({ "a directory entry without its signature",
                       change ([&] (std::string& b) { b[layout.entries.back()] = 'X'; }), "directory is damaged" });

    // ZIP64: its end-of-directory locator right before the end record, or an entry's sizes there.
    cases.push_back ({ "a ZIP64 locator before the end record", change ([&] (std::string& b) {
                           // A 20-byte locator: the locator's signature, disk 0, an 8-byte offset
                           // (the directory's, high half 0) and a total of 1 disk.
                           b.insert (layout.end,
                                     little32 (0x07064b50) + little32 (0) + little32 ((juce::uint32) layout.directory)
                                         + little32 (0) + little32 (1));
                       }),
                       zip64 });
    cases.push_back ({ "entries whose sizes are in ZIP64 fields that are missing",
                       setInEveryEntry (zip, 24, 0xffffffff, 4), "directory is damaged" });
    cases.push_back ({ "an entry whose ZIP64 field says 5 GB", change ([&] (std::string& b) {
                           // Its extra field grows by the ZIP64 field (tag 1, 8 bytes: the size).
                           const auto nameEnd = damagedEntry + 46 + read16 (b, damagedEntry + 28);
                           const auto at = nameEnd + read16 (b, damagedEntry + 30);
                           std::string field (12, '\0');
                           write16 (field, 0, 1);
                           write16 (field, 2, 8);
                           // The 8-byte size is written as a low half of 0x40000000 and a high
                           // half of 1, which is 0x140000000 = 5,368,709,120 bytes, 5 GiB.
                           write32 (field, 4, 0x40000000);
                           write32 (field, 8, 1);
                           b.insert (at, field);
                           write16 (b, damagedEntry + 30, read16 (b, damagedEntry + 30) + (juce::uint32) field.size());
                           // The 32-bit size is set to 0xffffffff so a reader must take it from
                           // the new field.
                           write32 (b, damagedEntry + 24, 0xffffffff);

                           // The insert moved the end record by 12 bytes, and the directory it
                           // describes grew by the same 12.
                           const auto end = layout.end + field.size();
                           write32 (b, end + 12, read32 (b, end + 12) + (juce::uint32) field.size());
                       }),
                       zip64 });

    cases.push_back ({ "the end record of the second of two disks",
                       change ([&] (std::string& b) { write16 (b, layout.end + 4, 1); }), "several disks" });
    // Offset 8 holds the flags; bit 0 marks an encrypted entry.
    cases.push_back ({ "encrypted entries", setInEveryEntry (zip, 8, 1, 2), "is encrypted" });
    // Offset 10 holds the compression method; 12 is bzip2.
    cases.push_back ({ "entries compressed with bzip2", setInEveryEntry (zip, 10, 12, 2), "method 12" });

    // The directory whole, an entry's bytes not.
    cases.push_back ({ "4 KB of an entry inverted, its sizes right",
                       qvxfixture::HostileStore::invertEntryBytes (zip, storedEntry, 4096),
                       damagedName + " does not match its checksum", true });
    cases.push_back ({ "an entry's CRC-32 off by one bit", change ([&] (std::string& b) {
                           // Offset 16 holds the CRC-32, and its lowest bit is flipped.
                           write32 (b, damagedEntry + 16, read32 (b, damagedEntry + 16) ^ 1);
                       }),
                       damagedName + " does not match its checksum", true });
    cases.push_back ({ "an entry's local header inside the directory", change ([&] (std::string& b) {
                           // Offset 42 holds the local header's position, pointed here at the
                           // directory's start.
                           write32 (b, damagedEntry + 42, (juce::uint32) layout.directory);
                       }),
                       "The archive is damaged: " + damagedName, true });

    // No end record at the end: no zip at all.
    cases.push_back ({ "bytes after the end record", zip + std::string (100, 'x'), {} });
    return cases;
}

// Each tuple is a path, the bytes and a compression level. All entries get the same fixed time, so
// the same input gives the same zip.
std::string makeZipBytes (const std::vector<std::tuple<juce::String, std::string, int>>& entries)
{
    juce::ZipFile::Builder builder;

    for (auto& [path, bytes, level] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes.data(), bytes.size(), true), level, path,
                          juce::Time (2026, 0, 1, 0, 0));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    // The length-taking constructor keeps embedded zero bytes.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string loadBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

void saveBytes (const juce::File& file, const std::string& bytes)
{
    // Missing parent folders are created first, so a path in a new folder can be written.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace qvxtest
