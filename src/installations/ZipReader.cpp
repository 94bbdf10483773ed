#include "installations/ZipReader.h"

#include <zlib.h>

namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;

constexpr int endRecordSize = 22;
constexpr int zip64LocatorSize = 20;
constexpr int directoryEntrySize = 46;
constexpr int localHeaderSize = 30;
constexpr int maxCommentSize = 0xffff;
constexpr int stepSize = 65536;

juce::uint32 read16 (const void* data)
{
    return juce::ByteOrder::littleEndianShort (data);
}

juce::uint32 read32 (const void* data)
{
    return juce::ByteOrder::littleEndianInt (data);
}

juce::Result damaged (const juce::String& name)
{
    return juce::Result::fail ("The archive is damaged: " + name);
}

juce::Result directoryDamaged()
{
    return juce::Result::fail ("The archive's directory is damaged.");
}

juce::Result zip64Refused()
{
    return juce::Result::fail ("The archive is in the ZIP64 format, which is not supported.");
}
} // namespace

ZipReader::ZipReader (const juce::File& archive)
    : in (archive)
    , status (juce::Result::ok())
{
    status = in.openedOk() ? readDirectory() : juce::Result::fail ("Cannot read " + archive.getFullPathName());

    if (status.failed())
        entries.clear();
}

bool ZipReader::readAt (juce::int64 position, void* buffer, size_t size)
{
    return in.setPosition (position) && in.read (buffer, (int) size) == (int) size;
}

juce::Result ZipReader::readDirectory()
{
    const auto length = in.getTotalLength();

    if (length < endRecordSize)
        return juce::Result::ok();

    // The end record is the last thing in the file but its comment, which says how long it is.
    const auto tailSize = (int) juce::jmin (length, (juce::int64) endRecordSize + maxCommentSize);
    juce::HeapBlock<char> tail ((size_t) tailSize);

    if (! readAt (length - tailSize, tail.get(), (size_t) tailSize))
        return juce::Result::fail ("Cannot read " + in.getFile().getFullPathName());

    int at = tailSize - endRecordSize;

    while (
        at >= 0
        && (read32 (tail + at) != endRecordSignature || at + endRecordSize + (int) read16 (tail + at + 20) != tailSize))
        --at;

    if (at < 0)
        return juce::Result::ok();

    const auto* end = tail + at;
    const auto endRecordStart = length - tailSize + at;
    const auto numEntries = read16 (end + 10);
    const auto size = read32 (end + 12);
    const auto offset = read32 (end + 16);
    char locator[4] = {};

    if (numEntries == 0xffff || size == 0xffffffff || offset == 0xffffffff
        || (endRecordStart >= zip64LocatorSize && readAt (endRecordStart - zip64LocatorSize, locator, 4)
            && read32 (locator) == zip64LocatorSignature))
        return zip64Refused();

    if (read16 (end + 4) != 0 || read16 (end + 6) != 0 || read16 (end + 8) != numEntries)
        return juce::Result::fail ("The archive spans several disks, which is not supported.");

    if (size > maxZipDirectoryBytes)
        return juce::Result::fail ("The archive's directory takes " + juce::File::descriptionOfSizeInBytes (size)
                                   + ", more than the " + juce::File::descriptionOfSizeInBytes (maxZipDirectoryBytes)
                                   + " an archive's directory may take.");

    // Right before the end record, as every zip writer puts it. Anything else (a directory that
    // starts elsewhere, reaches into the end record or leaves a gap) would have a reader take
    // bytes the end record does not describe.
    if ((juce::int64) offset + size != endRecordStart)
        return juce::Result::fail ("The archive's directory does not lie where its end record says.");

    juce::MemoryBlock directory (size);

    if (size > 0 && ! readAt (offset, directory.getData(), size))
        return juce::Result::fail ("Cannot read " + in.getFile().getFullPathName());

    directoryStart = offset;
    return parseDirectory (directory, (int) numEntries);
}

juce::Result ZipReader::parseDirectory (const juce::MemoryBlock& directory, int numEntries)
{
    const auto* data = static_cast<const char*> (directory.getData());
    const auto size = directory.getSize();
    size_t position = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        if (position + directoryEntrySize > size || read32 (data + position) != directoryEntrySignature)
            return directoryDamaged();

        const auto* record = data + position;
        const auto nameLength = read16 (record + 28);
        const auto recordSize = (size_t) directoryEntrySize + nameLength + read16 (record + 30) + read16 (record + 32);

        if (position + recordSize > size)
            return directoryDamaged();

        Entry entry;
        entry.name = juce::String::fromUTF8 (record + directoryEntrySize, (int) nameLength);
        entry.crc = read32 (record + 16);
        entry.compressedSize = read32 (record + 20);
        entry.size = read32 (record + 24);
        entry.externalAttributes = read32 (record + 38);
        entry.localHeaderOffset = read32 (record + 42);

        const auto flags = read16 (record + 8);
        const auto method = read16 (record + 10);

        if (entry.compressedSize == 0xffffffff || entry.size == 0xffffffff || entry.localHeaderOffset == 0xffffffff)
            return zip64Refused();

        if ((flags & 1) != 0)
            return juce::Result::fail ("The archive's entry " + entry.name + " is encrypted, which is not supported.");

        if (method != 0 && method != 8)
            return juce::Result::fail ("The archive's entry " + entry.name + " is compressed with method "
                                       + juce::String (method) + ", which is not supported.");

        entry.deflated = method == 8;
        entries.push_back (entry);
        position += recordSize;
    }

    return position == size ? juce::Result::ok() : directoryDamaged();
}

int ZipReader::indexOf (const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;

    return -1;
}

juce::Result ZipReader::findEntryData (const Entry& entry, juce::int64& dataStart)
{
    char header[localHeaderSize];

    if (entry.localHeaderOffset + localHeaderSize > directoryStart
        || ! readAt (entry.localHeaderOffset, header, sizeof (header)) || read32 (header) != localHeaderSignature)
        return damaged (entry.name);

    // The local header's own name and extra field lengths, which may differ from the directory's.
    dataStart = entry.localHeaderOffset + localHeaderSize + read16 (header + 26) + read16 (header + 28);

    if (dataStart + entry.compressedSize > directoryStart)
        return damaged (entry.name);

    return juce::Result::ok();
}

juce::Result ZipReader::readEntry (int index, const Consumer& consume)
{
    if (index < 0 || index >= getNumEntries())
        return juce::Result::fail ("The archive has no entry " + juce::String (index) + ".");

    const auto& entry = entries[(size_t) index];
    juce::int64 dataStart = 0;

    if (const auto found = findEntryData (entry, dataStart); found.failed())
        return found;

    return entry.deflated ? inflateEntry (entry, dataStart, consume) : copyStored (entry, dataStart, consume);
}

juce::Result ZipReader::copyStored (const Entry& entry, juce::int64 dataStart, const Consumer& consume)
{
    if (entry.compressedSize > entry.size)
        return damaged (entry.name + " holds more than it claims");

    if (entry.compressedSize < entry.size || ! in.setPosition (dataStart))
        return damaged (entry.name);

    juce::HeapBlock<char> buffer (stepSize);
    auto crc = ::crc32 (0, nullptr, 0);

    for (auto remaining = entry.size; remaining > 0;)
    {
        const auto step = (int) juce::jmin (remaining, (juce::int64) stepSize);

        if (in.read (buffer.get(), step) != step)
            return damaged (entry.name);

        crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) step);

        if (const auto consumed = consume (buffer.get(), (size_t) step); consumed.failed())
            return consumed;

        remaining -= step;
    }

    return crc == entry.crc ? juce::Result::ok() : damaged (entry.name + " does not match its checksum");
}

juce::Result ZipReader::inflateEntry (const Entry& entry, juce::int64 dataStart, const Consumer& consume)
{
    z_stream stream {};

    // Raw deflate, as zip stores it: no zlib header or trailer.
    if (::inflateInit2 (&stream, -MAX_WBITS) != Z_OK || ! in.setPosition (dataStart))
        return damaged (entry.name);

    const std::unique_ptr<z_stream, int (*) (z_stream*)> ending (&stream, ::inflateEnd);
    juce::HeapBlock<Bytef> input (stepSize), output (stepSize);
    auto remainingInput = entry.compressedSize;
    auto crc = ::crc32 (0, nullptr, 0);
    juce::int64 total = 0;

    for (auto result = Z_OK; result != Z_STREAM_END;)
    {
        if (stream.avail_in == 0)
        {
            // The entry's data ends before its deflate stream does.
            if (remainingInput == 0)
                return damaged (entry.name);

            const auto step = (int) juce::jmin (remainingInput, (juce::int64) stepSize);

            if (in.read (input.get(), step) != step)
                return damaged (entry.name);

            remainingInput -= step;
            stream.next_in = input.get();
            stream.avail_in = (uInt) step;
        }

        stream.next_out = output.get();
        stream.avail_out = (uInt) stepSize;
        result = ::inflate (&stream, Z_NO_FLUSH);

        if (result != Z_OK && result != Z_STREAM_END)
            return damaged (entry.name);

        const auto produced = (size_t) stepSize - stream.avail_out;
        total += (juce::int64) produced;

        if (total > entry.size)
            return damaged (entry.name + " holds more than it claims");

        crc = ::crc32 (crc, output.get(), (uInt) produced);

        if (produced == 0)
            continue;

        if (const auto consumed = consume (reinterpret_cast<const char*> (output.get()), produced); consumed.failed())
            return consumed;
    }

    if (total != entry.size)
        return damaged (entry.name);

    return crc == entry.crc ? juce::Result::ok() : damaged (entry.name + " does not match its checksum");
}
