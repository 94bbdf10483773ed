#include "fuzz/FuzzSupport.h"

#include "core/FolderTree.h"
#include "installations/ZipExtraction.h"
#include "installations/ZipReader.h"

#include <cstdlib>
#include <string>

namespace
{
/** The process's scratch tree: root/archive.zip, and a chain of folders below root whose last
    holds a sentinel file and, beside it, the folder each archive is extracted into. Whatever the
    extraction writes or deletes outside that folder shows in the tree. */
struct Scratch
{
    static constexpr int depth = 8;
    static constexpr const char* sentinelText = "the extraction's neighbour";

    Scratch()
    {
        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("qvx-fuzz-zip-XXXXXX")
                                  .getFullPathName()
                                  .toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();

        root = juce::File (pattern);
        archive = root.getChildFile ("archive.zip");
        chain.add (root);

        for (int i = 0; i < depth; ++i)
            chain.add (chain.getLast().getChildFile ("level" + juce::String (i)));

        sentinel = chain.getLast().getChildFile ("sentinel");
        target = chain.getLast().getChildFile ("extracted");
    }

    ~Scratch()
    {
        removeTree (root, [] { return false; });
    }

    /** Sets the tree up for the next archive: the chain, the sentinel and a new, empty folder. */
    void prepare() const
    {
        removeTree (target, [] { return false; });

        if (! target.createDirectory() || ! sentinel.replaceWithText (sentinelText))
            std::abort();
    }

    bool isPartOfTree (const juce::File& file) const
    {
        return file == archive || file == sentinel || file == target || chain.contains (file);
    }

    juce::File root, archive, sentinel, target;
    juce::Array<juce::File> chain;
};

const Scratch& scratch()
{
    static const Scratch tree;
    return tree;
}

/** True when every entry's path, with "." and ".." taken as the file system takes them, stays
    inside the scratch tree. The extraction is tried only then: an entry with more ".." than the
    chain has folders reaches the same fault in a longer form, and would reach whatever the machine
    holds. */
bool staysInScratch (const ZipReader& zip)
{
    const auto target = scratch().target.getFullPathName() + "/";

    for (auto& entry : zip.getEntries())
        if (! Fuzzing::liesInside (target + entry.name.replaceCharacter ('\\', '/'), scratch().root.getFullPathName()))
            return false;

    return true;
}

void readEveryEntry (ZipReader& zip)
{
    // Refused with a reason and no entries, or each entry read to exactly the size it claims (never
    // more than a step of 64 KB beyond it), or failed.
    FUZZ_EXPECT (zip.getStatus().wasOk() || zip.getNumEntries() == 0);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        juce::int64 unpacked = 0;
        const auto result = zip.readEntry (i, [&unpacked] (const char*, size_t size) {
            unpacked += (juce::int64) size;
            return juce::Result::ok();
        });

        const auto claimed = zip.getEntries()[(size_t) i].size;
        FUZZ_EXPECT (unpacked <= claimed + 65536);

        if (result.wasOk())
            FUZZ_EXPECT (unpacked == claimed);
    }
}

void checkTreeAfterExtraction (bool extracted)
{
    const auto& tree = scratch();
    FUZZ_EXPECT (tree.sentinel.loadFileAsString() == Scratch::sentinelText);

    for (auto& level : tree.chain)
        FUZZ_EXPECT (level.isDirectory());

    // The folder is the caller's: the extraction fills it and empties it again, never removes it.
    FUZZ_EXPECT (tree.target.isDirectory());

    // (The paths the walk gives are plain: a prefix tells what lies in the folder.)
    const auto targetPrefix = tree.target.getFullPathName() + "/";
    int inside = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (tree.root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        if (file.getFullPathName().startsWith (targetPrefix))
            ++inside;
        else
            FUZZ_EXPECT (tree.isPartOfTree (file));
    }

    // A failed extraction removes everything it wrote.
    if (! extracted)
        FUZZ_EXPECT (inside == 0);
}
} // namespace

int fuzzZip (const uint8_t* data, size_t size)
{
    const auto& tree = scratch();

    if (! tree.archive.replaceWithData (data, size))
        std::abort();

    ZipReader zip (tree.archive);
    readEveryEntry (zip);

    if (! staysInScratch (zip))
        return 0;

    tree.prepare();
    int numEntries = 0;
    const auto extracted = extractZipArchive (tree.archive, tree.target, numEntries);
    FUZZ_EXPECT (numEntries == zip.getNumEntries());
    checkTreeAfterExtraction (extracted.wasOk());
    return 0;
}

QVX_FUZZ_ENTRY (fuzzZip)
