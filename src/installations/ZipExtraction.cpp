#include "installations/ZipExtraction.h"

#include "core/AtomicFile.h"
#include "core/FileDescriptor.h"
#include "core/FolderTree.h"
#include "core/SafePaths.h"
#include "installations/ZipReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{
/** The owner-execute bit of a Unix mode, which zip tools keep in the entry's upper 16 bits. */
constexpr juce::uint32 unixExecuteBit = 0100u << 16;

/** What a file takes on the disk beyond its bytes, at most: its last block, part used. */
constexpr juce::int64 blockAllowance = 4096;

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

juce::Result systemError (const juce::String& what, const juce::File& file)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (errno)));
}

juce::Result stopped()
{
    return juce::Result::fail ("The extraction was stopped: the program is ending.");
}

/** The parts of an entry's path as its bytes ("/" or "\\" between them; none empty). */
std::vector<std::string> splitPath (const std::string& path)
{
    std::vector<std::string> parts;

    for (size_t start = 0; start < path.size();)
    {
        const auto end = std::min (path.find_first_of ("/\\", start), path.size());

        if (end > start)
            parts.push_back (path.substr (start, end - start));

        start = end + 1;
    }

    return parts;
}

/** A path's text where "\\" counts as "/", as a zip's names have it. */
struct PathHash
{
    size_t operator() (std::string_view path) const noexcept
    {
        size_t hash = 14695981039346656037ull;

        for (auto c : path)
            hash = (hash ^ (unsigned char) (c == '\\' ? '/' : c)) * 1099511628211ull;

        return hash;
    }
};

struct SamePath
{
    bool operator() (std::string_view a, std::string_view b) const noexcept
    {
        return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) {
                   return x == y || ((x == '/' || x == '\\') && (y == '/' || y == '\\'));
               });
    }
};

/** How many files and folders the chosen entries make: the files, and every folder their paths lead
    through, once each ("a/b/c.txt" and "a/b/d.txt" make three). */
juce::int64 countItems (const ZipReader& zip, const std::vector<int>& indices)
{
    std::unordered_set<std::string_view, PathHash, SamePath> folders;
    juce::int64 files = 0;

    for (auto index : indices)
    {
        const std::string_view path (zip.getEntries()[(size_t) index].name.toRawUTF8());

        for (size_t at = 0; (at = path.find_first_of ("/\\", at)) != std::string_view::npos; ++at)
            folders.insert (path.substr (0, at));

        if (! path.empty() && path.back() != '/' && path.back() != '\\')
            ++files;
    }

    return files + (juce::int64) folders.size();
}

/** Refuses, before anything is written, an archive whose chosen entries hold a link, lead through
    more folders than the cap, make more files and folders than the cap, or unpack to more than the
    cap or the disk's free space. */
juce::Result checkEntries (const ZipReader& zip, const std::vector<int>& indices, const juce::File& targetFolder)
{
    juce::int64 total = 0, onDisk = 0, folders = 0;

    for (auto index : indices)
    {
        const auto& entry = zip.getEntries()[(size_t) index];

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

    // Counted once the walk is known to be bounded: the names it hashes are the folders above.
    if (const auto items = countItems (zip, indices); items > maxArchiveItems)
        return juce::Result::fail ("The archive makes " + juce::String (items) + " files and folders, more than the "
                                   + juce::String (maxArchiveItems) + " an installer may.");

    if (total > maxArchiveUnpackedBytes)
        return juce::Result::fail ("The archive claims to unpack to " + juce::File::descriptionOfSizeInBytes (total)
                                   + ", more than the " + juce::File::descriptionOfSizeInBytes (maxArchiveUnpackedBytes)
                                   + " an installer may hold.");

    const auto freeBytes = targetFolder.getBytesFreeOnVolume();

    if (! indices.empty() && onDisk > freeBytes)
        return juce::Result::fail ("Not enough free space to unpack the archive in " + targetFolder.getFullPathName()
                                   + ": it needs " + juce::File::descriptionOfSizeInBytes (onDisk) + ", "
                                   + juce::File::descriptionOfSizeInBytes (freeBytes) + " are free.");

    return juce::Result::ok();
}

/** One extraction into one folder: what it made, so that a failure can take exactly that away. */
class Extraction
{
public:
    Extraction (ZipReader& archive, const juce::File& folder, const StopCheck& stop)
        : zip (archive)
        , targetFolder (folder)
        , shouldStop (stop)
    {
    }

    juce::Result run (const std::vector<int>& indices)
    {
        auto result = extractAll (indices);

        if (result.failed())
            removeWhatWasMade();

        return result;
    }

private:
    juce::Result extractAll (const std::vector<int>& indices)
    {
        if (const auto checked = checkEntries (zip, indices, targetFolder); checked.failed() || indices.empty())
            return checked;

        // A folder that is not there yet is made, and goes again on a failure with all made in it.
        if (! targetFolder.isDirectory())
        {
            auto outermost = targetFolder;

            while (! outermost.getParentDirectory().exists() && outermost.getParentDirectory() != outermost)
                outermost = outermost.getParentDirectory();

            if (! targetFolder.createDirectory())
                return juce::Result::fail ("Cannot create " + targetFolder.getFullPathName());

            madeTarget = outermost;
        }

        target.reset (::open (targetFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (! target.isValid())
            return systemError ("Cannot open", targetFolder);

        for (auto index : indices)
        {
            if (shouldStop())
                return stopped();

            if (const auto result = extractEntry (index); result.failed())
                return result;
        }

        // One sync for the whole archive. Since Linux 5.8 syncfs() also reports a write-back to
        // this file system that failed since the folder was opened (a full disk, a failing one),
        // so no file is taken for written that is not.
        if (::syncfs (target.get()) != 0)
            return systemError ("Cannot write", targetFolder);

        return juce::Result::ok();
    }

    /** Writes one entry. ZipReader has refused every name that is no plain path, so the path is
        taken part by part: an entry whose path starts with "~" (a volume named "~Tilde Verb") is a
        folder of that name, never a home folder. Each folder is made or opened from the one before
        it, and one that is a link refuses the entry: the walk costs two calls a folder however deep
        the name, and what it checks is what it writes into. Nothing that is there already is
        replaced (a second entry of the same name fails the archive), so only what this run made
        can go again; the first thing each entry made is noted, as a path below the folder. */
    juce::Result extractEntry (int index)
    {
        const auto& entry = zip.getEntries()[(size_t) index];
        const auto path = entry.name.toStdString();
        const auto isFolder = ! path.empty() && (path.back() == '/' || path.back() == '\\');
        auto parts = splitPath (path);
        const auto fileName = isFolder ? std::string() : parts.back();

        if (! isFolder)
            parts.pop_back();

        const auto fileOf = [this] (const std::string& relative) {
            return getLiteralChildFile (targetFolder, juce::String::fromUTF8 (relative.c_str()));
        };

        FileDescriptor folder;
        auto at = target.get();
        std::string relative;
        auto madeFolder = false;

        for (auto& part : parts)
        {
            relative += (relative.empty() ? "" : "/") + part;

            if (::mkdirat (at, part.c_str(), 0755) == 0)
            {
                if (! madeFolder)
                    made.push_back (relative);

                madeFolder = true;
            }
            else if (errno != EEXIST)
            {
                return systemError ("Cannot create", fileOf (relative));
            }

            FileDescriptor inner (::openat (at, part.c_str(), folderFlags));

            if (! inner.isValid())
                return errno == ELOOP || errno == ENOTDIR
                    ? juce::Result::fail ("The archive's entry " + entry.name + " lies outside its folder: "
                                          + fileOf (relative).getFullPathName() + " is no folder, or a link.")
                    : systemError ("Cannot open", fileOf (relative));

            folder = std::move (inner);
            at = folder.get();
        }

        if (isFolder)
            return juce::Result::ok();

        relative += (relative.empty() ? "" : "/") + fileName;

        // O_EXCL: whatever is at the path (an earlier entry of the same name, a link) stays as it is.
        FileDescriptor file (::openat (at, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));

        if (! file.isValid())
            return errno == EEXIST
                ? juce::Result::fail ("The archive's entry " + entry.name + " would replace "
                                      + fileOf (relative).getFullPathName() + ", which is there already.")
                : systemError ("Cannot create", fileOf (relative));

        if (! madeFolder)
            made.push_back (relative);

        return writeEntry (index, std::move (file), fileOf (relative));
    }

    /** Writes the entry's bytes to the new file, each write and the close checked, and makes it
        executable when its entry says so or it starts with "#!". The reader stops at the size the
        entry claims and at damaged bytes; the caller removes the file then. */
    juce::Result writeEntry (int index, FileDescriptor file, const juce::File& path)
    {
        char start[2] = {};
        size_t numStartBytes = 0;

        auto result = zip.readEntry (index, [&] (const char* data, size_t size) {
            if (shouldStop())
                return stopped();

            for (size_t i = 0; i < size && numStartBytes < sizeof (start); ++i)
                start[numStartBytes++] = data[i];

            return writeFully (file.get(), data, size) ? juce::Result::ok() : systemError ("Cannot write", path);
        });

        const auto executable = (zip.getEntries()[(size_t) index].externalAttributes & unixExecuteBit) != 0
            || (numStartBytes == 2 && start[0] == '#' && start[1] == '!');

        if (result.wasOk() && executable && ::fchmod (file.get(), 0755) != 0)
            result = systemError ("Cannot make executable", path);

        if (! file.close() && result.wasOk())
            result = systemError ("Cannot write", path);

        return result;
    }

    /** Removes what this run made, innermost last made first, relative to the folder: a path of
        the extraction can be longer than the system takes as one. */
    void removeWhatWasMade()
    {
        if (madeTarget != juce::File())
        {
            target.reset();
            removeTree (madeTarget, shouldStop);
            return;
        }

        for (auto it = made.rbegin(); it != made.rend() && target.isValid(); ++it)
            if (removeMade (*it) == WalkOutcome::stopped)
                return;
    }

    WalkOutcome removeMade (const std::string& relative)
    {
        auto parts = splitPath (relative);
        const auto name = parts.back();
        parts.pop_back();

        FileDescriptor folder;
        auto at = target.get();

        for (auto& part : parts)
        {
            folder.reset (::openat (at, part.c_str(), folderFlags));

            if (! folder.isValid())
                return WalkOutcome::failed;

            at = folder.get();
        }

        return removeTreeAt (at, name.c_str(), shouldStop);
    }

    ZipReader& zip;
    const juce::File targetFolder;
    const StopCheck& shouldStop;
    FileDescriptor target;
    juce::File madeTarget;
    std::vector<std::string> made;
};
} // namespace

juce::Result extractZipArchive (const juce::File& archive, const juce::File& targetFolder, int& numEntries,
                                const StopCheck& shouldStop)
{
    numEntries = 0;

    if (! archive.existsAsFile())
        return juce::Result::fail ("The archive " + archive.getFullPathName() + " does not exist.");

    ZipReader zip (archive);
    numEntries = zip.getNumEntries();

    if (zip.getStatus().failed())
        return zip.getStatus();

    std::vector<int> indices ((size_t) numEntries);

    for (int i = 0; i < numEntries; ++i)
        indices[(size_t) i] = i;

    return Extraction (zip, targetFolder, shouldStop).run (indices);
}

juce::Result extractZipEntry (ZipReader& zip, int index, const juce::File& targetFolder, const StopCheck& shouldStop)
{
    if (zip.getStatus().failed())
        return zip.getStatus();

    if (index < 0 || index >= zip.getNumEntries())
        return juce::Result::fail ("The archive has no entry " + juce::String (index) + ".");

    return Extraction (zip, targetFolder, shouldStop).run ({ index });
}
