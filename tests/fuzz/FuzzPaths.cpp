#include "fuzz/FuzzSupport.h"

#include "core/SafePaths.h"

int fuzzPaths (const uint8_t* data, size_t size)
{
    // A name or relative path from outside, then (after a line break) a second path.
    const auto [name, other] = Fuzzing::splitAtFirstLine (Fuzzing::textOf (data, size));
    const juce::File folder ("/tmp/qvx-fuzz/folder");

    // A name judged safe is exactly one component: the file of that name right inside folder.
    const auto child = getLiteralChildFile (folder, name);

    if (isSafePathComponent (name))
    {
        FUZZ_EXPECT (child.getParentDirectory() == folder && child.getFileName() == name);
        FUZZ_EXPECT (isPathInsideFolder (child, folder));
    }

    // Any relative path gives a file somewhere (an absolute path), which lies inside folder when
    // the file system says so.
    FUZZ_EXPECT (child.getFullPathName().startsWithChar ('/'));

    if (child.getFullPathName().startsWithChar ('/'))
        FUZZ_EXPECT (isPathInsideFolder (child, folder)
                     == Fuzzing::liesInside (child.getFullPathName(), folder.getFullPathName()));

    // The path made without JUCE's parsing is the one JUCE's parsing makes.
    const auto path = other.startsWithChar ('/') ? other : "/" + other;
    const auto file = fileOfAbsolutePath (path);
    FUZZ_EXPECT (file == juce::File (path));

    // Two absolute paths: inside as the file system says.
    if (child.getFullPathName().startsWithChar ('/') && file.getFullPathName().startsWithChar ('/'))
        FUZZ_EXPECT (isPathInsideFolder (file, child)
                     == Fuzzing::liesInside (file.getFullPathName(), child.getFullPathName()));

    return 0;
}

QVX_FUZZ_ENTRY (fuzzPaths)
