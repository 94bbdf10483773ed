// Stand-in for the macOS package installer, as far as the installer scripts use it:
//
//   qvx-installer [--install-root <folder>] -pkg <package> -target /
//
// A stand-in package is a zip whose folder "Payload/" holds the files to install, relative to the
// target volume. They are put below the install root (default "/"): folders are merged, files
// replaced. Exit status 0 on success, 1 on failure (with a message on standard error), 2 for a
// wrong command line.

#include "core/SafePaths.h"
#include "installations/TemporaryFolder.h"
#include "installations/ZipExtraction.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{
int usage()
{
    std::fputs ("usage: qvx-installer [--install-root <folder>] -pkg <package> -target /\n", stderr);
    return 2;
}

int fail (const juce::String& reason)
{
    std::fprintf (stderr, "installer: Error - %s\n", reason.toRawUTF8());
    return 1;
}

/** A command-line path: relative ones (also "~Tilde Verb", which the shell left alone when it
    was quoted) are taken below the working folder. */
juce::File absoluteFile (const juce::String& path)
{
    return path.startsWithChar ('/') ? juce::File (path)
                                     : getLiteralChildFile (juce::File::getCurrentWorkingDirectory(), path);
}

/** Moves or copies one file, keeping its permission bits. */
bool placeFile (const juce::File& source, const juce::File& target)
{
    struct stat info
    {
    };

    if (::stat (source.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    if (target.isDirectory() && ! target.isSymbolicLink() && ! target.deleteRecursively())
        return false;

    // A rename keeps everything; across file systems the copy gets the mode back by hand.
    if (! source.moveFileTo (target))
        return false;

    return ::chmod (target.getFullPathName().toRawUTF8(), info.st_mode & 07777) == 0;
}

/** Puts everything below source into target, merging folders. */
bool mergeInto (const juce::File& source, const juce::File& target, juce::String& error)
{
    if (target.existsAsFile() && ! target.deleteFile())
    {
        error = "cannot replace " + target.getFullPathName();
        return false;
    }

    if (! target.createDirectory())
    {
        error = "cannot create " + target.getFullPathName();
        return false;
    }

    for (auto& item : source.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        const auto destination = getLiteralChildFile (target, item.getFileName());

        if (item.isDirectory())
        {
            if (! mergeInto (item, destination, error))
                return false;
        }
        else if (! placeFile (item, destination))
        {
            error = "cannot write " + destination.getFullPathName();
            return false;
        }
    }

    return true;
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

    const TemporaryFolder staging ("qvx-installer");
    int numEntries = 0;

    if (! staging.exists())
        return fail ("no temporary folder could be made.");

    const auto extraction = extractZipArchive (package, staging.getFolder(), numEntries);

    if (extraction.failed())
        return fail ("the package is damaged: " + extraction.getErrorMessage());

    const auto payload = staging.getFolder().getChildFile ("Payload");

    if (! payload.isDirectory())
        return fail ("the package has no payload.");

    juce::String error;

    if (! mergeInto (payload, installRoot, error))
        return fail ("the install failed: " + error);

    std::puts ("installer: The install was successful.");
    return 0;
}
