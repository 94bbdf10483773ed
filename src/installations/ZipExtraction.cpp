#include "installations/ZipExtraction.h"

#include "core/SafePaths.h"

namespace
{
/** The owner-execute bit of a Unix mode, which zip tools keep in the entry's upper 16 bits. */
constexpr juce::uint32 unixExecuteBit = 0100u << 16;

bool startsWithShebang (const juce::File& file)
{
    juce::FileInputStream in (file);
    char start[2] = {};
    return in.openedOk() && in.read (start, 2) == 2 && start[0] == '#' && start[1] == '!';
}

/** True when a folder between folder (exclusive) and file (exclusive) is a symbolic link. */
bool leadsThroughLink (const juce::File& folder, const juce::File& file)
{
    for (auto parent = file.getParentDirectory(); parent != folder && parent.isAChildOf (folder);
         parent = parent.getParentDirectory())
        if (parent.isSymbolicLink())
            return true;

    return false;
}

/** Writes one entry below targetFolder. juce::ZipFile::uncompressEntry would place an entry whose
    path starts with "~" (a volume named "~Tilde Verb") in a home folder and then refuse it, so
    the target path is built literally here. */
juce::Result extractEntry (juce::ZipFile& zip, int index, const juce::File& targetFolder)
{
    const auto& entry = *zip.getEntry (index);
    const auto path = entry.filename.replaceCharacter ('\\', '/');

    if (path.isEmpty())
        return juce::Result::ok();

    const auto target = getLiteralChildFile (targetFolder, path);

    if (! target.isAChildOf (targetFolder) || leadsThroughLink (targetFolder, target))
        return juce::Result::fail ("The archive's entry " + entry.filename + " lies outside its folder.");

    if (path.endsWithChar ('/'))
        return target.createDirectory();

    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("Cannot create " + target.getParentDirectory().getFullPathName());

    if ((target.exists() || target.isSymbolicLink()) && ! target.deleteRecursively())
        return juce::Result::fail ("Cannot replace " + target.getFullPathName());

    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        juce::FileOutputStream out (target);

        if (in == nullptr || out.failedToOpen())
            return juce::Result::fail ("Cannot extract " + entry.filename);

        out << *in;
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());
    }

    if (target.getSize() != entry.uncompressedSize)
        return juce::Result::fail ("The archive is damaged: " + entry.filename);

    if ((entry.externalFileAttributes & unixExecuteBit) != 0 || startsWithShebang (target))
        target.setExecutePermission (true);

    return juce::Result::ok();
}
} // namespace

juce::Result extractZipArchive (const juce::File& archive, const juce::File& targetFolder, int& numEntries)
{
    numEntries = 0;

    if (! archive.existsAsFile())
        return juce::Result::fail ("The archive " + archive.getFullPathName() + " does not exist.");

    juce::ZipFile zip (archive);
    numEntries = zip.getNumEntries();

    for (int i = 0; i < numEntries; ++i)
    {
        if (zip.getEntry (i)->isSymbolicLink)
            return juce::Result::fail ("The archive holds a symbolic link: " + zip.getEntry (i)->filename);

        const auto result = extractEntry (zip, i, targetFolder);

        if (result.failed())
            return result;
    }

    return juce::Result::ok();
}
