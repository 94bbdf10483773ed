#pragma once

#include "core/FileDescriptor.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

struct zip;

/** The most a zip's directory may take. A directory entry is 46 bytes plus its name and extra
    fields, some 150 to 250 bytes for what `zip` writes: an installer holds one package, a disk
    image a few thousand files at most, well under 1 MB. 4 MB leaves room for some 20,000 entries of
    that size. Reading a directory costs time in proportion to its size (most of it in libzip's
    zip_fdopen), a fraction of a second at this bound: bench/README.md, ZipExtractionBench. */
constexpr juce::int64 maxZipDirectoryBytes = (juce::int64) 4 << 20;

/** The longest entry name taken: macOS's longest path (PATH_MAX), so no name that could be
    written on the user's Mac is refused. Unbounded, a name of 65,535 bytes is some 30,000 folders
    deep, and each folder of an entry costs a look at the disk. */
constexpr int maxZipEntryNameBytes = 1024;

/** Reads a zip archive as its end record describes it, and nothing else.

    libzip reads the archive: its directory, each entry's bytes (inflated by zlib) and their
    CRC-32, which it checks at each entry's end. Before libzip sees the archive, this reader takes
    the end record that ends the file (after its comment) and refuses the archive unless the
    directory it describes lies right before it and takes at most maxZipDirectoryBytes: libzip
    reads whatever directory an end record states, and tries every end record it finds in the
    file's last 64 KB, so their directories together must keep within the bound too. While an
    entry is read, it stops one step beyond the size the entry claims (libzip would inflate a zip
    bomb to its end) and fails an entry that unpacks to less (libzip checks that for stored
    entries only).

    What it does not read it refuses with a reason: a path that is no regular file (a FIFO is
    refused at once, never waited on), ZIP64 archives (sizes of 4 GB and more, more than 65,534
    entries, or a zip written from a pipe's input), an archive whose directory holds more entries
    than its end record counts (a count past 16 bits that wrapped), archives spread over several
    disks, encrypted entries, compression other than stored or deflated, an entry whose name is
    longer than maxZipEntryNameBytes, and one whose name is no path below the folder it would
    unpack to ("/" or "\\" between its parts; none empty, as the first of an absolute path is, and
    none of dots only, such as "." and "..").

    Entry names are UTF-8 text: a name without the archive's UTF-8 flag that is no UTF-8 is read
    as code page 437 (what the zip format says it is: one character for each byte, so names that
    differ stay apart); a name with the flag that is no UTF-8 refuses the archive as damaged.

    A file without an end record is no zip: it reads as an archive without entries, for the caller
    to decide about. One object is used by one thread at a time.
*/
class ZipReader
{
public:
    struct Entry
    {
        juce::String name;                   // "/" (or "\\") between folders; a folder ends in "/"
        juce::int64 size = 0;                // what it unpacks to, as the directory records it
        juce::uint32 externalAttributes = 0; // a Unix mode in the upper 16 bits, for zips made there

        bool isSymbolicLink() const noexcept { return ((externalAttributes >> 28) & 0xf) == 0xa; }
    };

    explicit ZipReader (const juce::File& archive);
    ~ZipReader();

    /** Ok when the directory was read (or there is no end record); otherwise why the archive is
        refused. A refused archive has no entries. */
    const juce::Result& getStatus() const noexcept { return status; }

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    int getNumEntries() const noexcept { return (int) entries.size(); }

    /** The index of the entry of exactly that name, or -1. */
    int indexOf (const juce::String& name) const;

    /** Called with each step of an entry's bytes; a failure stops the read with that result. */
    using Consumer = std::function<juce::Result (const char* data, size_t size)>;

    /** Unpacks entry index and hands its bytes to consume in steps of up to 64 KB. Fails when it
        does not decompress, when it unpacks to more or less than its recorded size (never more
        than one step beyond it is unpacked), and when its CRC-32 differs from the recorded one:
        consume has then seen bytes that must be thrown away. */
    juce::Result readEntry (int index, const Consumer& consume);

private:
    struct Closer
    {
        void operator() (zip* archive) const noexcept;
    };

    juce::Result checkEndRecord (int fd, const juce::File& file, bool& isZip);
    juce::Result open (FileDescriptor fd, const juce::File& file);

    std::unique_ptr<zip, Closer> archive;
    std::vector<Entry> entries;
    int endRecordEntries = 0;
    juce::Result status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZipReader)
};
