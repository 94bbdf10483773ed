#include "installations/ZipExtraction.h"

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
        const auto* entry = zip.getEntry (i);

        if (entry->isSymbolicLink)
            return juce::Result::fail ("The archive holds a symbolic link: " + entry->filename);

        const auto result = zip.uncompressEntry (i, targetFolder, juce::ZipFile::OverwriteFiles::yes,
                                                 juce::ZipFile::FollowSymlinks::no);

        if (result.failed())
            return result;

        // The same path that uncompressEntry wrote to.
        const auto path = entry->filename.replaceCharacter ('\\', '/');

        if (path.isEmpty() || path.endsWithChar ('/'))
            continue;

        const auto file = targetFolder.getChildFile (path);

        if (file.getSize() != entry->uncompressedSize)
            return juce::Result::fail ("The archive is damaged: " + entry->filename);

        if ((entry->externalFileAttributes & unixExecuteBit) != 0 || startsWithShebang (file))
            file.setExecutePermission (true);
    }

    return juce::Result::ok();
}
