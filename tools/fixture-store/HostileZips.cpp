/*
 * Builds zips whose structure, names, sizes or bytes are wrong, and swaps them into the fixture
 * store's replies for the client update path and installer downloads. The little-endian helpers
 * read and patch zip fields in place. forEachDirectoryEntry walks the central directory from an
 * end record taken to sit 22 bytes before the end, and both invertEntryBytes and misplaceDirectory
 * rely on that walk. Rebuilding goes through toRawEntries and writeZipOfRawNames, which write a
 * stored zip with names kept as raw bytes. The alterFor functions that take an atomic counter
 * advance it per answer, so successive requests cycle through the variants.
 */
#include "HostileZips.h"

#include "HostileContent.h"

#include <functional>

#include <zlib.h>

namespace qvxfixture
{
namespace HostileStore
{
// No bounds check: the caller must make sure at + 2 bytes exist.
juce::uint32 read16 (const std::string& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianShort (bytes.data() + at);
}

juce::uint32 read32 (const std::string& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianInt (bytes.data() + at);
}

void write16 (std::string& bytes, size_t at, juce::uint32 value)
{
    // Low byte first; the string must already reach at + 2, since operator[] never grows it.
    bytes[at] = (char) (value & 0xffu);
    bytes[at + 1] = (char) ((value >> 8) & 0xffu);
}

void write32 (std::string& bytes, size_t at, juce::uint32 value)
{
    // Low half at at, so 0x12345678 is written as 78 56 34 12.
    write16 (bytes, at, value & 0xffffu);
    write16 (bytes, at + 2, value >> 16);
}

namespace
{
/** Where the end record of a zip without a comment starts. */
size_t findEndRecord (const std::string& zip)
{
    // The end record is 22 bytes only when the zip has no comment; with a comment this lands
    // inside it, and the signature check in forEachDirectoryEntry then visits nothing.
    return zip.size() >= 22 ? zip.size() - 22 : std::string::npos;
}

/** Calls visit with the position of each of the zip's directory entries, in their order. */
void forEachDirectoryEntry (const std::string& zip, const std::function<void (size_t)>& visit)
{
    const auto end = findEndRecord (zip);

    // 0x06054b50 is the zip end-of-central-directory signature.
    if (end == std::string::npos || read32 (zip, end) != 0x06054b50)
        return;

    // Offset 16 of the end record holds where the directory starts.
    auto at = (size_t) read32 (zip, end + 16);

    // Offset 10 holds the total entry count; the loop also stops once another 46-byte fixed header
    // would reach the end record.
    for (auto i = read16 (zip, end + 10); i > 0 && at + 46 <= end; --i)
    {
        visit (at);
        // A directory header is 46 fixed bytes plus its name, extra and comment lengths (offsets
        // 28, 30, 32).
        at += 46 + read16 (zip, at + 28) + read16 (zip, at + 30) + read16 (zip, at + 32);
    }
}

/** The client update of both kinds: a stand-in package whose payload is a version file, padded, in a
    zip of its own, every entry stored. */
const std::string& getClientUpdate()
{
    // Built once, on the first call; every later call returns the same bytes.
    static const auto update = [] {
        const juce::String version ("1.0.4");
        // The inner zip holds the five bytes of "1.0.4" and 64 KiB of zeros; the outer zip holds
        // only that package.
        const auto package =
            writeStoredZip ({ { "Payload/opt/QVX Stackard/version.txt", juce::MemoryBlock (version.toRawUTF8(), 5) },
                              { "Resources/padding.bin", juce::MemoryBlock (65536, true) } });
        return writeStoredZip ({ { "QVX Stackard.pkg", juce::MemoryBlock (package.data(), package.size()) } });
    }();

    return update;
}

/** reply's body (a zip) as misplaceDirectory gives it, with filler up to misplacedDirectoryZipBytes,
    which the store makes as it sends it. */
void spreadOverFiller (Reply& reply)
{
    // head is the directory copy followed by the entries; tail is the directory again followed by
    // the end record.
    const auto split = misplaceDirectory (reply.body);
    reply.body = split.head + split.tail;
    reply.gapAt = (juce::int64) split.head.size();
    // Filler tops the body up to 1 GiB: a 70,000-byte body gets 1,073,671,824 bytes of gap.
    reply.gapBytes = misplacedDirectoryZipBytes - (juce::int64) reply.body.size();
}

std::string damageInstaller (const std::string& installer, std::atomic<int>& numZipInstallers)
{
    // Only the padded installer is read and damaged from here on.
    const auto padded = padInstaller (installer, 65536);
    const auto entries = readEntries (padded);

    // Anything but a single ".pkg" entry, such as a disk image, has its ".padding" entries
    // inverted.
    if (entries.size() != 1 || ! entries.front().first.endsWith (".pkg"))
        return invertEntryBytes (padded, ".padding", damagedZipBytes);

    // Post-increment: the first zip installer (count 0) has its package entry damaged, the second
    // its package's inner "padding.bin", and so on alternately.
    if (numZipInstallers++ % 2 == 0)
        return invertEntryBytes (padded, ".pkg", damagedZipBytes);

    // The installer whole, the package in it damaged: the package installer's own reading.
    const auto& package = entries.front().second;
    const auto damaged =
        invertEntryBytes (std::string (static_cast<const char*> (package.getData()), package.getSize()), "padding.bin",
                          damagedZipBytes);
    // The outer zip is written anew around the damaged package, so only the package's own reading
    // meets the damage.
    return writeStoredZip ({ { entries.front().first, juce::MemoryBlock (damaged.data(), damaged.size()) } });
}
/** The entries of zip as writeZipOfRawNames takes them. */
std::vector<RawEntry> toRawEntries (const std::string& zip)
{
    // Names go out as UTF-8; utf8Flag and claimedSize keep their defaults.
    std::vector<RawEntry> entries;

    for (auto& [name, data] : readEntries (zip))
        entries.push_back (
            { name.toStdString(), std::string (static_cast<const char*> (data.getData()), data.getSize()) });

    return entries;
}

/** numChains chains of chainLength folders each, below prefix. */
void addChains (std::vector<RawEntry>& entries, const std::string& prefix, int numChains, int chainLength)
{
    // chainLength - 1 "a/" segments after "chainN/" give chainLength folders; with chainLength 3
    // the entry is "chain0/a/a/".
    std::string chain;

    for (int i = 0; i < chainLength - 1; ++i)
        chain += "a/";

    for (int i = 0; i < numChains; ++i)
        entries.push_back ({ prefix + "chain" + std::to_string (i) + "/" + chain, {} });
}

/** installer whose one package's payload holds, in the bundle it installs for a format, chains of
    folders up to some 1,600 files and folders in all: within the bounds, installed and uninstalled
    whole. A disk image gets them in its volume. */
std::string addFoldersWithinBounds (const std::string& installer)
{
    auto entries = toRawEntries (installer);

    if (entries.size() != 1 || ! juce::String (entries.front().name).endsWith (".pkg"))
    {
        // Without a single package the chains go below the first entry's top folder (a disk
        // image's volume), or the root when the zip is empty: 4 × 400 = 1,600 folders.
        addChains (entries,
                   entries.empty() ? std::string()
                                   : entries.front().name.substr (0, entries.front().name.find ('/') + 1),
                   4, 400);
        return writeZipOfRawNames (entries);
    }

    auto payload = toRawEntries (entries.front().bytes);
    std::string bundle;

    // The last entry naming ".vst3/" decides; with none, bundle stays empty and the chains go
    // below "Contents/Resources/" at the payload's root.
    for (auto& entry : payload)
        if (const auto at = entry.name.find (".vst3/"); at != std::string::npos)
            bundle = entry.name.substr (0, at + 6);

    addChains (payload, bundle + "Contents/Resources/", 4, 400);
    entries.front().bytes = writeZipOfRawNames (payload);
    return writeZipOfRawNames (entries);
}
} // namespace

SplitZip misplaceDirectory (const std::string& zip)
{
    // Takes a comment-less zip, as findEndRecord does.
    const auto end = findEndRecord (zip);
    const auto start = (size_t) read32 (zip, end + 16);
    // Offset 12 of the end record is the directory's size.
    auto directory = zip.substr (start, (size_t) read32 (zip, end + 12));

    // The copy at the start comes before the entries, which move on by its size.
    forEachDirectoryEntry (zip, [&] (size_t at) {
        // Offset 42 is an entry's local header offset; prepending the copy shifts it by the
        // directory's size, so with a 100-byte directory offset 0 becomes 100.
        write32 (directory, at - start + 42, read32 (zip, at + 42) + (juce::uint32) directory.size());
    });

    auto endRecord = zip.substr (end);
    // A directory offset of 0 sends a reader that trusts it to the copy at the file's start.
    write32 (endRecord, 16, 0);
    return { directory + zip.substr (0, start), directory + endRecord };
}

// zip is taken by value, so the caller's bytes stay as they were.
std::string invertEntryBytes (std::string zip, const juce::String& nameEnd, size_t numBytes)
{
    forEachDirectoryEntry (zip, [&] (size_t at) {
        const juce::String name (juce::String::fromUTF8 (zip.data() + at + 46, (int) read16 (zip, at + 28)));

        if (! name.endsWith (nameEnd))
            return;

        const auto local = (size_t) read32 (zip, at + 42);
        // The local header is 30 bytes plus its own name and extra lengths (offsets 26, 28), which
        // may differ from the directory's.
        const auto data = local + 30 + read16 (zip, local + 26) + read16 (zip, local + 28);
        // Offset 20 is the compressed size, the data's length for a stored entry.
        const auto size = (size_t) read32 (zip, at + 20);
        const auto count = std::min (numBytes, size);

        // The span is centred: size 10,000 and count 4,096 invert from data + 2,952 up to data +
        // 7,048; a shorter entry is inverted whole.
        for (auto i = data + (size - count) / 2; i < data + (size - count) / 2 + count; ++i)
            zip[i] = (char) ~zip[i];
    });

    return zip;
}

std::string writeZipOfRawNames (const std::vector<RawEntry>& entries)
{
    std::vector<ZipRecord> records;
    records.reserve (entries.size());

    for (auto& entry : entries)
    {
        ZipRecord record;
        record.name = entry.name;
        record.data = entry.bytes;
        // crc32 (0, nullptr, 0) gives zlib's starting value; the CRC covers the raw bytes, as
        // entries are stored.
        record.crc = (juce::uint32) crc32 (crc32 (0, nullptr, 0), reinterpret_cast<const Bytef*> (entry.bytes.data()),
                                           (uInt) entry.bytes.size());
        record.size = (juce::uint32) entry.bytes.size();
        record.utf8Flag = entry.utf8Flag;
        record.claimedSize = entry.claimedSize;
        records.push_back (std::move (record));
    }

    return writeZipRecords (records);
}

std::string addHostileEntryName (const std::string& zip, int which, bool whole)
{
    auto entries = toRawEntries (zip);

    const std::string manyA (200, 'A');

    // which wraps modulo 6, so which 7 adds "..".
    switch (which % numHostileEntryNames)
    {
        case 0:
            if (whole)
                entries = { { "\xc0" + manyA + ".pkg", "no package" } };
            else
                for (auto& entry : entries)
                    entry.name = "\xc1" + manyA + "/" + entry.name;
            break;

        case 1: entries.push_back ({ "..", {} }); break;
        case 2: entries.push_back ({ ".", {} }); break;

        case 3:
        {
            // One ".." for each folder of the temporary folder's path, and one more.
            const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
            // Slashes of the trimmed path plus one; "/tmp" gives 2, and the loop adds three "../".
            const auto depth = temporary.trimCharactersAtEnd ("/").retainCharacters ("/").length() + 1;
            std::string climb;

            for (int i = 0; i <= depth; ++i)
                climb += "../";

            entries.push_back ({ climb + "~" + std::string (400, 'r'), {} });
            break;
        }

        // claimedSize 1 with no bytes: the directory claims a byte the entry lacks.
        case 4: entries.push_back ({ "a\\...\\.\\b", {}, false, 1 }); break;

        default:
        {
            std::string deep;

            // 2,000 "a/" and "b" make a 4,001-byte name, within the 16-bit name length.
            for (int i = 0; i < 2000; ++i)
                deep += "a/";

            entries.push_back ({ deep + "b", "deep" });
            break;
        }
    }

    return writeZipOfRawNames (entries);
}

void alterForZipNames (const LoggedRequest& request, Reply& reply, std::atomic<int>& numInstallers,
                       std::atomic<int>& numUpdates)
{
    nameClientUpdate (request, reply);

    if (request.path == clientUpdatePath)
    {
        reply = Reply::bytes (addHostileEntryName (getClientUpdate(), numUpdates++, true), "application/zip");
        return;
    }

    if (request.path != "/api/download.php" || reply.status != 200)
        return;

    // Rounds of six: installers 0 to 5 get each name in the installer itself, 6 to 11 in the
    // package inside it, and so on.
    const auto which = numInstallers++;
    const auto entries = readEntries (reply.body);

    if (entries.size() != 1 || ! entries.front().first.endsWith (".pkg"))
    {
        // Not a single package: the name goes into the zip itself, prefixing every entry for case
        // 0.
        reply.body = addHostileEntryName (reply.body, which, false);
    }
    else if ((which / numHostileEntryNames) % 2 == 0)
    {
        reply.body = addHostileEntryName (reply.body, which, true);
    }
    else
    {
        // The installer whole, the package in it hostile: the package installer's own reading.
        const auto& package = entries.front().second;
        const auto hostile =
            addHostileEntryName (std::string (static_cast<const char*> (package.getData()), package.getSize()), which,
                                 false);
        reply.body = writeStoredZip ({ { entries.front().first, juce::MemoryBlock (hostile.data(), hostile.size()) } });
    }
}

void alterForZipDirectory (const LoggedRequest& request, Reply& reply)
{
    nameClientUpdate (request, reply);

    if (request.path == clientUpdatePath)
    {
        reply = Reply::bytes (getClientUpdate(), "application/zip");
        spreadOverFiller (reply);
    }
    else if (request.path == "/api/download.php" && reply.status == 200)
    {
        spreadOverFiller (reply);
    }
}

void alterForDamagedZips (const LoggedRequest& request, Reply& reply, std::atomic<int>& numZipInstallers)
{
    nameClientUpdate (request, reply);

    if (request.path == clientUpdatePath)
        reply = Reply::bytes (invertEntryBytes (getClientUpdate(), ".pkg", damagedZipBytes), "application/zip");
    else if (request.path == "/api/download.php" && reply.status == 200)
        reply.body = damageInstaller (reply.body, numZipInstallers);
}
// Each folder gets a one-byte "file"; chains start at the root, 500 folders each.
std::string addFolders (const std::string& zip, int numFoldersOfAFile, int numChains)
{
    auto entries = toRawEntries (zip);

    for (int i = 0; i < numFoldersOfAFile; ++i)
        entries.push_back ({ "folder" + std::to_string (i) + "/file", "x" });

    addChains (entries, {}, numChains, 500);
    return writeZipOfRawNames (entries);
}

std::string padToEntryCount (const std::string& zip, int numEntries)
{
    auto entries = toRawEntries (zip);

    // Names continue from the existing count, so a one-entry zip padded to 65,536 gets f1 to
    // f65535.
    for (auto i = (int) entries.size(); i < numEntries; ++i)
        entries.push_back ({ "f" + std::to_string (i), {} });

    return writeZipOfRawNames (entries);
}

void alterForUpdateFolders (const LoggedRequest& request, Reply& reply)
{
    nameClientUpdate (request, reply);

    if (request.path == clientUpdatePath)
    {
        // With the update's one package: 1 + 8,000 files + 128 × 500 folders = 72,001 entries,
        // built once on the first request.
        static const auto update = addFolders (getClientUpdate(), 8000, 128);
        reply = Reply::bytes (update, "application/zip");
    }
}

void alterForInstallerFolders (const LoggedRequest& request, Reply& reply, std::atomic<int>& numInstallers)
{
    if (request.path == "/api/download.php" && reply.status == 200)
        reply.body =
            numInstallers++ % 2 == 0 ? addFolders (reply.body, 3000, 128) : addFoldersWithinBounds (reply.body);
}

void alterForWrappedCounts (const LoggedRequest& request, Reply& reply, std::atomic<int>& numArchives)
{
    nameClientUpdate (request, reply);
    // Chosen before either path increments the shared counter, so update and installer answers
    // alternate together.
    const auto numEntries = numArchives % 2 == 0 ? 65536 : 70000;

    if (request.path == clientUpdatePath)
    {
        ++numArchives;
        reply = Reply::bytes (padToEntryCount (getClientUpdate(), numEntries), "application/zip");
    }
    else if (request.path == "/api/download.php" && reply.status == 200)
    {
        ++numArchives;
        reply.body = padToEntryCount (reply.body, numEntries);
    }
}
} // namespace HostileStore
} // namespace qvxfixture
