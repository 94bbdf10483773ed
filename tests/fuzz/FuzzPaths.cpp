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

    // Any relative path gives a file somewhere (an absolute path), and the two checks of whether
    // it lies inside folder agree: the extraction of archives asks JUCE's, the installers ours.
    FUZZ_EXPECT (juce::File::isAbsolutePath (child.getFullPathName()));

    if (juce::File::isAbsolutePath (child.getFullPathName()))
        FUZZ_EXPECT (child.isAChildOf (folder) == isPathInsideFolder (child, folder));

    // The path made without JUCE's parsing is the one JUCE's parsing makes.
    const auto path = other.startsWithChar ('/') ? other : "/" + other;
    const auto file = fileOfAbsolutePath (path);
    FUZZ_EXPECT (file == juce::File (path));

    // Inside is strict: a folder never lies inside itself, nor two folders inside each other.
    FUZZ_EXPECT (! (isPathInsideFolder (file, child) && isPathInsideFolder (child, file)));
    FUZZ_EXPECT (! isPathInsideFolder (file, file));
    return 0;
}

QVX_FUZZ_ENTRY (fuzzPaths)
