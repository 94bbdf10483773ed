#include "installations/ZipExtraction.h"

#include "core/AtomicFile.h"
#include "core/SafePaths.h"
#include "installations/ZipReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace
{
/** The owner-execute bit of a Unix mode, which zip tools keep in the entry's upper 16 bits. */
constexpr juce::uint32 unixExecuteBit = 0100u << 16;

/** What a file takes on the disk beyond its bytes, at most: its last block, part used. */
constexpr juce::int64 blockAllowance = 4096;

bool startsWithShebang (const juce::File& file)
{
    juce::FileInputStream in (file);
    char start[2] = {};
    return in.openedOk() && in.read (start, 2) == 2 && start[0] == '#' && start[1] == '!';
}

juce::Result systemError (const juce::String& what, const juce::File& file)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (errno)));
}

/** Writes entry index of zip to the new file fd, each write, the sync and the close checked. The
    reader stops at the size the entry claims and at damaged bytes; the caller removes the file then. */
juce::Result writeEntry (ZipReader& zip, int index, int fd, const juce::File& target)
{
    auto result = zip.readEntry (index, [fd, &target] (const char* data, size_t size) {
        return writeFully (fd, data, size) ? juce::Result::ok() : systemError ("Cannot write", target);
    });

    if (result.wasOk() && ::fsync (fd) != 0)
        result = systemError ("Cannot write", target);

    if (::close (fd) != 0 && result.wasOk())
        result = systemError ("Cannot write", target);

    return result;
}

/** A descriptor that is closed when it goes. */
class Descriptor
{
public:
    explicit Descriptor (int descriptor)
        : fd (descriptor)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;
    Descriptor& operator= (Descriptor&& other) noexcept
    {
        std::swap (fd, other.fd);
        return *this;
    }

    int fd;
};

/** Writes one entry below targetFolder. ZipReader has refused every name that is no plain path, so
    the path is taken part by part: an entry whose path starts with "~" (a volume named "~Tilde
    Verb") is a folder of that name, never a home folder. Each folder is made or opened from the
    one before it, and one that is a link refuses the entry: the walk costs two calls a folder
    however deep the name, and what it checks is what it writes into. Nothing that is there
    already is replaced (a second entry of the same name fails the archive), so only what this run
    created can go again; that is added to created, outermost first. */
juce::Result extractEntry (ZipReader& zip, int index, const juce::File& targetFolder, juce::Array<juce::File>& created)
{
    const auto& entry = zip.getEntries()[(size_t) index];
    const auto path = entry.name.replaceCharacter ('\\', '/');
    const auto target = getLiteralChildFile (targetFolder, path);
    const auto isFolder = path.endsWithChar ('/');
    auto parts = juce::StringArray::fromTokens (path, "/", "");
    parts.removeEmptyStrings();
    const auto fileName = isFolder ? juce::String() : parts[parts.size() - 1];

    if (! isFolder)
        parts.remove (parts.size() - 1);

    Descriptor folder (::open (targetFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (folder.fd < 0)
        return systemError ("Cannot open", targetFolder);

    const auto folderOf = [&] (int numParts) {
        return getLiteralChildFile (targetFolder, juce::StringArray (parts.begin(), numParts).joinIntoString ("/"));
    };
    auto madeFolder = false;

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto* name = parts[i].toRawUTF8();

        if (::mkdirat (folder.fd, name, 0755) == 0)
        {
            if (! madeFolder)
                created.add (folderOf (i + 1));

            madeFolder = true;
        }
        else if (errno != EEXIST)
        {
            return systemError ("Cannot create", folderOf (i + 1));
        }

        Descriptor inner (::openat (folder.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (inner.fd < 0)
            return errno == ELOOP || errno == ENOTDIR
                ? juce::Result::fail ("The archive's entry " + entry.name + " lies outside its folder: "
                                      + folderOf (i + 1).getFullPathName() + " is no folder, or a link.")
                : systemError ("Cannot open", folderOf (i + 1));

        folder = std::move (inner);
    }

    if (isFolder)
        return juce::Result::ok();

    // O_EXCL: whatever is at the path (an earlier entry of the same name, a link) stays as it is.
    const int fd = ::openat (folder.fd, fileName.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return errno == EEXIST ? juce::Result::fail ("The archive's entry " + entry.name + " would replace "
                                                     + target.getFullPathName() + ", which is there already.")
                               : systemError ("Cannot create", target);

    if (! madeFolder)
        created.add (target);

    const auto written = writeEntry (zip, index, fd, target);

    if (written.failed())
        return written;

    if ((entry.externalAttributes & unixExecuteBit) != 0 || startsWithShebang (target))
        target.setExecutePermission (true);

    return juce::Result::ok();
}

/** Refuses, before anything is written, an archive that holds a link, leads through more folders
    than the cap, or unpacks to more than the cap or the disk's free space. */
juce::Result checkArchive (const ZipReader& zip, const juce::File& targetFolder)
{
    juce::int64 total = 0, onDisk = 0, folders = 0;

    for (auto& entry : zip.getEntries())
    {
        if (entry.isSymbolicLink())
            return juce::Result::fail ("The archive holds a symbolic link: " + entry.name);

        total += entry.size;
        onDisk += entry.size + blockAllowance;
        folders += entry.name.retainCharacters ("/\\").length();
    }

    if (folders > maxArchivePathFolders)
        return juce::Result::fail ("The archive's entries lead through " + juce::String (folders)
                                   + " folders, more than the " + juce::String (maxArchivePathFolders)
                                   + " an installer may.");

    if (total > maxArchiveUnpackedBytes)
        return juce::Result::fail ("The archive claims to unpack to " + juce::File::descriptionOfSizeInBytes (total)
                                   + ", more than the " + juce::File::descriptionOfSizeInBytes (maxArchiveUnpackedBytes)
                                   + " an installer may hold.");

    const auto freeBytes = targetFolder.getBytesFreeOnVolume();

    if (zip.getNumEntries() > 0 && onDisk > freeBytes)
        return juce::Result::fail ("Not enough free space to unpack the archive in " + targetFolder.getFullPathName()
                                   + ": it needs " + juce::File::descriptionOfSizeInBytes (onDisk) + ", "
                                   + juce::File::descriptionOfSizeInBytes (freeBytes) + " are free.");

    return juce::Result::ok();
}
} // namespace

juce::Result extractZipArchive (const juce::File& archive, const juce::File& targetFolder, int& numEntries)
{
    numEntries = 0;

    if (! archive.existsAsFile())
        return juce::Result::fail ("The archive " + archive.getFullPathName() + " does not exist.");

    ZipReader zip (archive);
    numEntries = zip.getNumEntries();

    if (zip.getStatus().failed())
        return zip.getStatus();

    const auto checked = checkArchive (zip, targetFolder);

    if (checked.failed())
        return checked;

    // A folder that is not there yet is made, and goes again on a failure, as everything made in it.
    juce::Array<juce::File> created;

    if (numEntries > 0 && ! targetFolder.isDirectory())
    {
        auto outermost = targetFolder;

        while (! outermost.getParentDirectory().exists() && outermost.getParentDirectory() != outermost)
            outermost = outermost.getParentDirectory();

        if (! targetFolder.createDirectory())
            return juce::Result::fail ("Cannot create " + targetFolder.getFullPathName());

        created.add (outermost);
    }

    for (int i = 0; i < numEntries; ++i)
    {
        const auto result = extractEntry (zip, i, targetFolder, created);

        if (result.failed())
        {
            for (int j = created.size(); --j >= 0;)
                created.getReference (j).deleteRecursively();

            return result;
        }
    }

    return juce::Result::ok();
}
