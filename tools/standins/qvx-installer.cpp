// Stand-in for the macOS package installer, as far as the installer scripts use it:
//
//   qvx-installer [--install-root <folder>] -pkg <package> -target /
//
// A stand-in package is a zip whose folder "Payload/" holds the files to install, relative to the
// target volume. They are put below the install root (default "/"): folders are merged, files
// replaced. Like the macOS tool it installs a package whole or not at all: the payload is unpacked
// on the install root's own disk first, every write checked, and only then moved into place; a
// failure on the way puts back what was there and removes what was placed. A file never replaces
// a folder. Exit status 0 on success, 1 on failure (with one line on standard error), 2 for a
// wrong command line.

#include "core/AtomicFile.h"
#include "core/FileDescriptor.h"
#include "core/FolderTree.h"
#include "core/SafePaths.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
int usage()
{
    std::fputs ("usage: qvx-installer [--install-root <folder>] -pkg <package> -target /\n", stderr);
    return 2;
}

/** The error line. Without the tool's name in front: whoever ran the tool puts its own. */
int fail (const juce::String& reason)
{
    std::fprintf (stderr, "Error - %s\n", reason.toRawUTF8());
    return 1;
}

/** A command-line path: relative ones (also "~Tilde Verb", which the shell left alone when it
    was quoted) are taken below the working folder. */
juce::File absoluteFile (const juce::String& path)
{
    return path.startsWithChar ('/') ? juce::File (path)
                                     : getLiteralChildFile (juce::File::getCurrentWorkingDirectory(), path);
}

const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

juce::String because (const juce::String& what)
{
    return what + ": " + juce::String (std::strerror (errno));
}

bool existsOrIsLink (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

/** One item of the unpacked payload and its place below the install root; what was there before
    waits beside it under the name aside until the whole package is in. */
struct Move
{
    juce::File staged, target, aside;
    bool placed = false;
};

/** Finds what goes where: a folder that is there already is merged into, anything else moves
    whole. Refuses, before anything is touched, a file that would take a folder's place (the
    folder would go with everything in it: another vendor's plug-ins) and a folder that cannot be
    written. */
bool planMoves (const juce::File& source, const juce::File& target, std::vector<Move>& moves, juce::String& error)
{
    auto items = source.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    items.sort();

    for (auto& item : items)
    {
        const auto destination = getLiteralChildFile (target, item.getFileName());

        if (item.isDirectory() && destination.isDirectory())
        {
            if (! planMoves (item, destination, moves, error))
                return false;

            continue;
        }

        if (destination.isDirectory())
        {
            error = "the package would replace the folder " + destination.getFullPathName()
                + " with a file; nothing was installed.";
            return false;
        }

        if (::access (pathOf (target), W_OK) != 0)
        {
            error = because ("cannot write into " + target.getFullPathName()) + "; nothing was installed.";
            return false;
        }

        moves.push_back ({ item, destination, {} });
    }

    return true;
}

/** Copies a file or a folder tree to a new path with its modes, every write checked down to the
    disk: for a place on another disk than the install root, where a rename cannot go. */
bool copyChecked (const juce::File& source, const juce::File& target, juce::String& error)
{
    struct stat info
    {
    };

    if (::lstat (pathOf (source), &info) != 0)
    {
        error = because ("cannot read " + source.getFullPathName());
        return false;
    }

    if (S_ISDIR (info.st_mode))
    {
        if (::mkdir (pathOf (target), info.st_mode & 07777) != 0)
        {
            error = because ("cannot create " + target.getFullPathName());
            return false;
        }

        for (auto& item : source.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (! copyChecked (item, getLiteralChildFile (target, item.getFileName()), error))
                return false;

        return true;
    }

    const FileDescriptor in (::open (pathOf (source), O_RDONLY | O_CLOEXEC));
    FileDescriptor out (::open (pathOf (target), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    bool ok = in.isValid() && out.isValid();
    char buffer[65536];

    for (ssize_t numRead; ok && (numRead = ::read (in.get(), buffer, sizeof (buffer))) != 0;)
        ok = numRead > 0 ? writeFully (out.get(), buffer, (size_t) numRead) : errno == EINTR;

    ok = ok && ::fsync (out.get()) == 0;
    ok = out.close() && ok;

    if (! ok)
        error = because ("cannot write " + target.getFullPathName());

    return ok;
}

/** Moves every item into place, the previous one aside. False at the first step that fails. */
bool placeAll (std::vector<Move>& moves, juce::String& error)
{
    for (auto& move : moves)
    {
        if (existsOrIsLink (move.target))
        {
            // Beside the target, so this rename stays on the target's own disk.
            const auto aside = move.target.getSiblingFile ("." + move.target.getFileName() + ".qvx-replaced-"
                                                           + juce::String (::getpid()));

            if (::renameat2 (AT_FDCWD, pathOf (move.target), AT_FDCWD, pathOf (aside), RENAME_NOREPLACE) != 0)
            {
                error = because ("cannot replace " + move.target.getFullPathName());
                return false;
            }

            move.aside = aside;
        }

        move.placed = true;

        if (std::rename (pathOf (move.staged), pathOf (move.target)) == 0)
            continue;

        if (errno != EXDEV)
        {
            error = because ("cannot write " + move.target.getFullPathName());
            return false;
        }

        if (! copyChecked (move.staged, move.target, error))
            return false;
    }

    return true;
}

/** Takes back what placeAll did, last step first; false when something could not be put back. */
bool undoAll (std::vector<Move>& moves)
{
    bool undone = true;

    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
    {
        if (move->placed && existsOrIsLink (move->target))
            undone = removeTree (move->target, [] { return false; }) == WalkOutcome::finished && undone;

        if (move->aside != juce::File())
            undone = std::rename (pathOf (move->aside), pathOf (move->target)) == 0 && undone;
    }

    return undone;
}

int install (const juce::File& package, const juce::File& installRoot)
{
    // On the install root's disk, so that what is unpacked moves into place without a copy, and
    // its free space is the one checked.
    const TemporaryFolder staging (".qvx-installer", installRoot);

    if (! staging.exists())
        return fail (because ("no temporary folder could be made in " + installRoot.getFullPathName()) + ".");

    int numEntries = 0;
    const auto extraction = extractZipArchive (package, staging.getFolder(), numEntries);

    if (extraction.failed())
        return fail ("the package could not be unpacked: " + extraction.getErrorMessage());

    const auto payload = staging.getFolder().getChildFile ("Payload");

    if (! payload.isDirectory())
        return fail ("the package has no payload.");

    std::vector<Move> moves;
    juce::String error;

    if (! planMoves (payload, installRoot, moves, error))
        return fail (error);

    if (! placeAll (moves, error))
    {
        if (! undoAll (moves))
            return fail ("the install failed (" + error + ") and could not be undone completely.");

        return fail ("the install failed: " + error + "; nothing was installed.");
    }

    for (auto& move : moves)
        if (move.aside != juce::File())
            removeTree (move.aside, [] { return false; });

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto installRoot = juce::File ("/");

    if (arguments[0] == "--install-root" && arguments.size() >= 2)
    {
        installRoot = absoluteFile (arguments[1]);
        arguments.removeRange (0, 2);
    }

    if (arguments.size() != 4 || arguments[0] != "-pkg" || arguments[2] != "-target" || arguments[1].isEmpty())
        return usage();

    const auto package = absoluteFile (arguments[1]);

    if (arguments[3] != "/")
        return fail ("the target volume is invalid: '" + arguments[3] + "' (only / exists here).");

    if (! package.existsAsFile())
        return fail ("the package path specified was invalid: '" + arguments[1] + "'.");

    if (! installRoot.isDirectory())
        return fail ("the install root does not exist: '" + installRoot.getFullPathName() + "'.");

    std::printf ("installer: Package name is %s\n", package.getFileNameWithoutExtension().toRawUTF8());
    std::printf ("installer: Installing at base path %s\n", installRoot.getFullPathName().toRawUTF8());
    std::fflush (stdout);

    const auto status = install (package, installRoot);

    if (status == 0)
        std::puts ("installer: The install was successful.");

    return status;
}
