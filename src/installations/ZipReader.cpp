#include "installations/ZipReader.h"

#include "core/BoundedFileRead.h"
#include "core/FileDescriptor.h"
#include "core/SafePaths.h"
#include "core/Utf8Text.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;

constexpr int endRecordSize = 22;
constexpr int zip64LocatorSize = 20;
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

juce::String describe (zip_error_t* error)
{
    return juce::String (zip_error_strerror (error));
}

juce::Result damaged (const juce::String& what)
{
    return juce::Result::fail ("The archive is damaged: " + what);
}

juce::Result zip64Refused()
{
    return juce::Result::fail ("The archive is in the ZIP64 format, which is not supported.");
}

juce::Result cannotRead (const juce::File& file, const juce::String& why)
{
    return juce::Result::fail ("Cannot read " + file.getFullPathName() + ": " + why);
}

/** The archive opened for reading, or -1 with why not. Without blocking: a FIFO would hold open()
    until a writer comes, and anything but a regular file (a FIFO, a device) is refused before it
    is read. */
int openArchive (const juce::File& file, juce::String& error)
{
    FileReadOutcome whyNot {};
    const auto fd = openRegularFile (file, whyNot);

    if (fd < 0)
        error = whyNot != FileReadOutcome::damaged ? juce::String (std::strerror (errno))
            : file.isDirectory()                   ? "it is a folder."
                                                   : "it is not a regular file.";

    return fd;
}

/** True when raw is valid UTF-8, which name then holds. juce::String trusts its bytes blindly: a
    byte that starts no sequence ends its count of the characters, not its copy of the bytes. */
bool isValidUtf8Name (const char* raw, juce::String& name)
{
    const auto numBytes = std::strlen (raw);
    name = decodeUtf8 (raw, numBytes);
    return name.getNumBytesAsUTF8() == numBytes && std::memcmp (name.toRawUTF8(), raw, numBytes) == 0;
}
} // namespace

void ZipReader::Closer::operator() (zip* opened) const noexcept
{
    zip_discard (opened);
}

ZipReader::ZipReader (const juce::File& file)
    : status (juce::Result::ok())
{
    // One descriptor for the whole read, so libzip reads the file whose end record was checked.
    juce::String error;
    FileDescriptor fd (openArchive (file, error));
    bool isZip = false;

    if (! fd.isValid())
        status = cannotRead (file, error);
    else
        status = checkEndRecord (fd.get(), file, isZip);

    if (status.wasOk() && isZip)
        status = open (std::move (fd), file);

    if (status.failed())
    {
        entries.clear();
        archive.reset();
    }
}

ZipReader::~ZipReader() = default;

juce::Result ZipReader::checkEndRecord (int fd, const juce::File& file, bool& isZip)
{
    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0)
        return cannotRead (file, std::strerror (errno));

    const auto length = (juce::int64) info.st_size;

    if (length < endRecordSize)
        return juce::Result::ok();

    // The end record is the last thing in the file but its comment, which says how long it is. A
    // reader looks for it in the last 64 KB and 22 bytes, and for a ZIP64 locator before it.
    const auto tailSize = (int) juce::jmin (length, (juce::int64) zip64LocatorSize + endRecordSize + maxCommentSize);
    const auto tailStart = length - tailSize;
    juce::HeapBlock<char> tail ((size_t) tailSize);

    for (int done = 0; done < tailSize;)
    {
        const auto numRead = ::pread (fd, tail + done, (size_t) (tailSize - done), (off_t) (tailStart + done));

        if (numRead <= 0 && ! (numRead < 0 && errno == EINTR))
            return cannotRead (file, numRead < 0 ? juce::String (std::strerror (errno)) : "it is shorter than it was.");

        done += (int) juce::jmax ((ssize_t) 0, numRead);
    }

    // libzip reads the directory of every end record there whose directory lies in the file, and
    // keeps the one it likes best: their directories together are what it reads.
    int end = -1;
    juce::int64 directoriesSize = 0;
    bool zip64 = false;

    for (int at = 0; at + endRecordSize <= tailSize; ++at)
    {
        if (read32 (tail + at) != endRecordSignature)
            continue;

        if (at + endRecordSize + (int) read16 (tail + at + 20) == tailSize)
            end = at;

        if (at >= zip64LocatorSize && read32 (tail + at - zip64LocatorSize) == zip64LocatorSignature)
            zip64 = true;

        const auto size = (juce::int64) read32 (tail + at + 12);

        if ((juce::int64) read32 (tail + at + 16) + size <= length)
            directoriesSize += size;
    }

    if (end < 0)
        return juce::Result::ok();

    isZip = true;
    const auto* record = tail + end;
    const auto endRecordStart = tailStart + end;
    const auto numEntries = read16 (record + 10);
    endRecordEntries = (int) numEntries;
    const auto size = read32 (record + 12);
    const auto offset = read32 (record + 16);

    if (zip64 || numEntries == 0xffff || size == 0xffffffff || offset == 0xffffffff)
        return zip64Refused();

    if (read16 (record + 4) != 0 || read16 (record + 6) != 0 || read16 (record + 8) != numEntries)
        return juce::Result::fail ("The archive spans several disks, which is not supported.");

    if (directoriesSize > maxZipDirectoryBytes)
        return juce::Result::fail ("The archive's directory takes "
                                   + juce::File::descriptionOfSizeInBytes (directoriesSize) + ", more than the "
                                   + juce::File::descriptionOfSizeInBytes (maxZipDirectoryBytes)
                                   + " an archive's directory may take.");

    // Right before the end record, as every zip writer puts it. Anything else (a directory that
    // starts elsewhere, reaches into the end record or leaves a gap) would have a reader take
    // bytes the end record does not describe.
    if ((juce::int64) offset + size != endRecordStart)
        return juce::Result::fail ("The archive's directory does not lie where its end record says.");

    return juce::Result::ok();
}

juce::Result ZipReader::open (FileDescriptor fd, const juce::File& file)
{
    // Without ZIP_CHECKCONS: its comparison of each local header with the directory refuses what
    // `zip` writes to a pipe (a local header with the size but no CRC-32). The directory's sizes
    // and CRC-32 are the ones checked while an entry is read. libzip reads through a copy of the
    // descriptor and closes this one when it opened the archive.
    int code = ZIP_ER_OK;
    archive.reset (zip_fdopen (fd.get(), 0, &code));

    if (archive != nullptr)
        fd.release();

    if (archive == nullptr)
    {
        zip_error_t error;
        zip_error_init_with_code (&error, code);
        const auto unreadable = zip_error_system_type (&error) == ZIP_ET_SYS;
        const auto reason = describe (&error);
        zip_error_fini (&error);
        return juce::Result::fail (unreadable ? "Cannot read " + file.getFullPathName() + ": " + reason
                                              : juce::String ("The archive's directory is damaged."));
    }

    const auto numEntries = zip_get_num_entries (archive.get(), 0);

    // The end record counts entries in 16 bits. libzip reads on through a directory that holds
    // more than the count (what some writers do past 65,535 entries instead of ZIP64): such an
    // archive is one of more entries than an archive without ZIP64 can hold.
    if (numEntries != endRecordEntries)
        return juce::Result::fail ("The archive holds " + juce::String ((juce::int64) numEntries)
                                   + " entries where its end record counts " + juce::String (endRecordEntries)
                                   + ": more than 65,534 entries need the ZIP64 format, which is not supported.");

    constexpr auto needed =
        ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;

    for (zip_int64_t i = 0; i < numEntries; ++i)
    {
        zip_stat_t stat;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;

        if (zip_stat_index (archive.get(), (zip_uint64_t) i, ZIP_FL_ENC_GUESS, &stat) != 0
            || (stat.valid & needed) != needed
            || zip_file_get_external_attributes (archive.get(), (zip_uint64_t) i, 0, &system, &attributes) != 0)
            return juce::Result::fail ("The archive's directory is damaged.");

        // libzip hands over a name with the archive's UTF-8 flag as it is (it refuses the archive
        // when such a name is no UTF-8 at all). One without the flag is in code page 437, as the
        // zip format says, and libzip converts it, one character for each byte, unless it looks
        // like UTF-8 (as `zip` and macOS write names). The look is no proof: an overlong form or
        // a surrogate passes it, so such a name is taken from code page 437 after all.
        Entry entry;
        zip_stat_t strict;

        if (! isValidUtf8Name (stat.name, entry.name)
            && (zip_stat_index (archive.get(), (zip_uint64_t) i, ZIP_FL_ENC_STRICT, &strict) != 0
                || ! isValidUtf8Name (strict.name, entry.name)))
            return juce::Result::fail ("The archive's directory is damaged: the name of its entry "
                                       + juce::String (i + 1) + " is no UTF-8 text.");

        if (const auto numBytes = (int) entry.name.getNumBytesAsUTF8(); numBytes > maxZipEntryNameBytes)
            return juce::Result::fail ("The archive's entry " + entry.name.substring (0, 64) + "... has a path of "
                                       + juce::String (numBytes) + " bytes, more than the "
                                       + juce::String (maxZipEntryNameBytes) + " a path may have.");

        if (! isPlainRelativePath (entry.name))
            return juce::Result::fail ("The archive's entry " + entry.name
                                       + " could lead outside its folder: its path has an empty part, or one of"
                                         " dots only.");

        entry.size = (juce::int64) stat.size;
        entry.externalAttributes = attributes;

        if (stat.size >= 0xffffffff || stat.comp_size >= 0xffffffff)
            return zip64Refused();

        if (stat.encryption_method != ZIP_EM_NONE)
            return juce::Result::fail ("The archive's entry " + entry.name + " is encrypted, which is not supported.");

        if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
            return juce::Result::fail ("The archive's entry " + entry.name + " is compressed with method "
                                       + juce::String (stat.comp_method) + ", which is not supported.");

        entries.push_back (entry);
    }

    return juce::Result::ok();
}

int ZipReader::indexOf (const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;

    return -1;
}

juce::Result ZipReader::readEntry (int index, const Consumer& consume)
{
    if (index < 0 || index >= getNumEntries())
        return juce::Result::fail ("The archive has no entry " + juce::String (index) + ".");

    const auto& entry = entries[(size_t) index];
    const std::unique_ptr<zip_file_t, int (*) (zip_file_t*)> file (zip_fopen_index (archive.get(), (zip_uint64_t) index,
                                                                                    0),
                                                                   zip_fclose);

    if (file == nullptr)
        return damaged (entry.name + " (" + describe (zip_get_error (archive.get())) + ")");

    juce::HeapBlock<char> buffer (stepSize);
    juce::int64 total = 0;

    for (;;)
    {
        const auto read = zip_fread (file.get(), buffer.get(), stepSize);

        // libzip checks the CRC-32 when it reaches the entry's end.
        if (read < 0)
            return zip_error_code_zip (zip_file_get_error (file.get())) == ZIP_ER_CRC
                ? damaged (entry.name + " does not match its checksum")
                : damaged (entry.name + " (" + describe (zip_file_get_error (file.get())) + ")");

        if (read == 0)
            break;

        // libzip inflates on to the end of the data, whatever size the entry claims.
        total += read;

        if (total > entry.size)
            return damaged (entry.name + " holds more than it claims");

        if (const auto consumed = consume (buffer.get(), (size_t) read); consumed.failed())
            return consumed;
    }

    // libzip compares the claimed size with what a stored entry holds, not with what a deflated
    // one unpacks to.
    return total == entry.size ? juce::Result::ok() : damaged (entry.name + " holds less than it claims");
}
