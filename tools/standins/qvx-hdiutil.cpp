// Stand-in for the macOS disk-image tool, as far as the installer scripts use it:
//
//   qvx-hdiutil [--volumes-root <folder>] attach|mount <image>
//   qvx-hdiutil [--volumes-root <folder>] detach|unmount <mount point>
//
// A stand-in disk image is a zip whose single top-level folder is the volume. Mounting extracts it
// into the volumes root (default /Volumes) under the volume's name, or, when that name is taken,
// under the name followed by " 1", " 2", ... as macOS does, and prints the mount point. Unmounting
// removes a folder that this tool mounted, and nothing else. Exit status 0 on success, 1 on
// failure (with a message on standard error), 2 for a wrong command line.

#include "core/FolderTree.h"
#include "core/SafePaths.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace
{
/** Which folders this tool mounted: one empty file per mount point, named like it. */
const char* const mountRecordFolder = ".qvx-mounts";

int usage()
{
    std::fputs ("usage: qvx-hdiutil [--volumes-root <folder>] attach|mount <image>\n"
                "       qvx-hdiutil [--volumes-root <folder>] detach|unmount <mount point>\n",
                stderr);
    return 2;
}

int fail (const juce::String& verb, const juce::String& reason, int status = 1)
{
    std::fprintf (stderr, "hdiutil: %s failed - %s\n", verb.toRawUTF8(), reason.toRawUTF8());
    return status;
}

/** A command-line path: relative ones (also "~Tilde Verb", which the shell left alone when it
    was quoted) are taken below the working folder. */
juce::File absoluteFile (const juce::String& path)
{
    return path.startsWithChar ('/') ? juce::File (path)
                                     : getLiteralChildFile (juce::File::getCurrentWorkingDirectory(), path);
}

/** Moves from to a new name; false when that name is already taken. */
bool renameWithoutReplacing (const juce::File& from, const juce::File& to, bool& taken)
{
    taken = false;

    if (::renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(),
                     RENAME_NOREPLACE)
        == 0)
        return true;

    taken = errno == EEXIST || errno == ENOTEMPTY;
    return false;
}

int mount (const juce::File& volumesRoot, const juce::File& image)
{
    const juce::String verb ("attach");

    if (! image.existsAsFile())
        return fail (verb, "No such file or directory");

    if (! volumesRoot.createDirectory())
        return fail (verb, "cannot create " + volumesRoot.getFullPathName());

    // Extracted next to the mount points, so the volume moves into place in one rename.
    const TemporaryFolder staging (".qvx-mounting", volumesRoot);
    int numEntries = 0;

    if (! staging.exists())
        return fail (verb, "cannot create a folder in " + volumesRoot.getFullPathName());

    const auto extraction = extractZipArchive (image, staging.getFolder(), numEntries);

    if (extraction.failed())
        return fail (verb, "image not recognized (" + extraction.getErrorMessage() + ")");

    const auto items = staging.getFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    if (items.size() != 1 || ! items[0].isDirectory() || items[0].getFileName().startsWithChar ('.'))
        return fail (verb, "image not recognized (it must hold exactly one top-level folder)");

    const auto volumeName = items[0].getFileName();

    for (int number = 0; number < 1000; ++number)
    {
        const auto mountPoint =
            getLiteralChildFile (volumesRoot, number == 0 ? volumeName : volumeName + " " + juce::String (number));
        bool taken = false;

        if (renameWithoutReplacing (items[0], mountPoint, taken))
        {
            const auto records = volumesRoot.getChildFile (mountRecordFolder);
            records.createDirectory();
            getLiteralChildFile (records, mountPoint.getFileName()).replaceWithText (image.getFullPathName());

            std::printf ("/dev/qvx-standin\tApple_HFS\t%s\n", mountPoint.getFullPathName().toRawUTF8());
            return 0;
        }

        if (! taken)
            return fail (verb, "cannot create " + mountPoint.getFullPathName());
    }

    return fail (verb, "no free mount point for " + volumeName);
}

int unmount (const juce::File& volumesRoot, const juce::File& mountPoint)
{
    const juce::String verb ("unmount");
    const auto record = getLiteralChildFile (volumesRoot.getChildFile (mountRecordFolder), mountPoint.getFileName());

    if (mountPoint.getParentDirectory() != volumesRoot || ! mountPoint.isDirectory() || ! record.existsAsFile())
        return fail (verb, "No such file or directory");

    if (removeTree (mountPoint, [] { return false; }) != WalkOutcome::finished)
        return fail (verb, "Resource busy", 16);

    record.deleteFile();
    std::printf ("\"%s\" unmounted successfully.\n", mountPoint.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto volumesRoot = juce::File ("/Volumes");

    if (arguments[0] == "--volumes-root" && arguments.size() >= 2)
    {
        volumesRoot = absoluteFile (arguments[1]);
        arguments.removeRange (0, 2);
    }

    if (arguments.size() != 2 || arguments[1].isEmpty())
        return usage();

    if (arguments[0] == "attach" || arguments[0] == "mount")
        return mount (volumesRoot, absoluteFile (arguments[1]));

    if (arguments[0] == "detach" || arguments[0] == "unmount")
        return unmount (volumesRoot, absoluteFile (arguments[1]));

    return usage();
}
