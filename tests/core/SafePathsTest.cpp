/*
 * Tables of inputs pin the rules of the path helpers: one name from the store, one entry of an
 * archive, containment in a folder, and two builders of files. Each row runs under SCOPED_TRACE
 * with its input, so a failure names the row. Where a helper should match JUCE, the expected value
 * is juce::File's own reading; where it resolves "." and ".." itself, the rows give literal
 * results.
 */
#include "core/SafePaths.h"

#include <gtest/gtest.h>

TEST (SafePaths, PathComponentsFromTheStore)
{
    struct Row
    {
        juce::String name;
        bool safe;
    };

    // Accepted rows include shell metacharacters and dots inside a name; rejected rows cover
    // separators of either kind, names made only of dots, a leading "-", and control characters
    // including DEL.
    const Row rows[] = {
        { "Vintage Verb", true },
        { "A\"; touch X; \"", true }, // odd but one component: quoting keeps it harmless
        { "$(reboot)", true },
        { "1.0.3", true },
        { juce::String::fromUTF8 ("\xc3\x9c"
                                  "n"
                                  "\xc3\xaf"
                                  "c"
                                  "\xc3\xb6"
                                  "d"
                                  "\xc3\xa9"),
          true },
        { ".hidden", true },
        { "a..b", true },
        { "Icon\r", false }, // a name in a plug-in's archive, but no title for a command
        { "", false },
        { ".", false },
        { "..", false },
        { "...", false }, // JUCE's folder listing would never show it again
        { "....", false },
        { "../x", false },
        { "a/b", false },
        { "a\\b", false },
        { "-rf", false },
        { "tab\there", false },
        { "line\nbreak", false },
        { juce::String ("nul") + juce::String::charToString (1), false },
        { "del" + juce::String::charToString (0x7f), false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isSafePathComponent (row.name), row.safe);
    }
}

TEST (SafePaths, RelativePathsFromArchives)
{
    // Every part by the rule of a store's names, but for what only commands care about: an
    // archive's entries may hold control characters (macOS's "Icon\r") and a leading "-".
    const struct
    {
        const char* path;
        bool plain;
    } rows[] = {
        { "Vol/first.txt", true },
        { "Vol/", true },
        { "Vol\\sub\\", true },
        { ".hidden/a..b/~r", true },
        { "Plug.vst3/Icon\r", true },
        { "-rf/x", true },
        { "", false },
        { "/", false },
        { ".", false },
        { "..", false },
        { "a/.../b", false },
        { "a\\...\\.\\b", false },
        { "a/../", false },
        { "a/./b/", false },
        { "./a", false },
        { "a//b", false },
        { "a/", true },
        { "a//", false },
        { "/tmp/x", false },
        { "\\tmp\\x", false },
    };

    // The rows allow one trailing separator, but not an empty part elsewhere, a "." or ".." or
    // other all-dots part, or a leading separator.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.path);
        EXPECT_EQ (isPlainRelativePath (row.path), row.plain);
    }

    // A store's name that is one safe component is a plain path of one part; "..." is neither.
    for (const auto* name : { "Vintage Verb", "1.0.3", "...", ".", "" })
        EXPECT_EQ (isPlainRelativePath (name), isSafePathComponent (name)) << name;
}

TEST (SafePaths, InsideAFolder)
{
    const juce::File folder ("/Library/Audio/Plug-Ins/VST");

    EXPECT_TRUE (isPathInsideFolder (juce::File ("/Library/Audio/Plug-Ins/VST/A.vst"), folder));
    EXPECT_TRUE (isPathInsideFolder (juce::File ("/Library/Audio/Plug-Ins/VST/sub/A.vst"), folder));
    // Containment is strict: the folder itself is not inside it.
    EXPECT_FALSE (isPathInsideFolder (folder, folder));
    // "VST3" starts with the text "VST" but is a different folder, so the match is by whole
    // components, not by prefix.
    EXPECT_FALSE (isPathInsideFolder (juce::File ("/Library/Audio/Plug-Ins/VST3/A.vst3"), folder));
    // ".." is resolved before comparing, so a path that climbs out to a sibling folder is outside.
    EXPECT_FALSE (isPathInsideFolder (juce::File ("/Library/Audio/Plug-Ins/VST/../VST3/A.vst3"), folder));
    EXPECT_FALSE (isPathInsideFolder (juce::File ("/Library/Audio/Plug-Ins/VST/.."), folder));
    EXPECT_TRUE (isPathInsideFolder (juce::File ("/Library/Audio/Plug-Ins/VST/./A.vst"), folder));
    // The root folder contains any other absolute path.
    EXPECT_TRUE (isPathInsideFolder (juce::File ("/etc"), juce::File ("/")));
}

TEST (SafePaths, AFileOfAnAbsolutePathIsTheFileJuceParsesItTo)
{
    // Joined by the scan from the folder preferences (which the user types) and store titles.
    const char* paths[] = {
        "/Library/Audio/Plug-Ins/VST3/Ferrule Compressor.vst3",
        "/root/Library/Audio/Plug-Ins/Components/Äther Delay.component",
        "/Library/Audio/Plug-Ins/VST3//Ferrule.vst3",
        "//Library/Audio/Plug-Ins/VST3/Ferrule.vst3",
        "/Library/Audio/Plug-Ins/VST3/./Ferrule.vst3",
        "/Library/Audio/Plug-Ins/VST3/../VST/Ferrule.vst",
        "/Library/Audio/Plug-Ins/VST3/..",
        "/Library/Audio/Plug-Ins/VST3/",
        "/Library/Audio/Plug-Ins/VST3/Ferrule 2.0./x.vst3",
        "/Library/Audio/Plug-Ins/VST3/.hidden.vst3",
        "~/Library/Audio/Plug-Ins/VST3/Ferrule.vst3",
        "~",
        "/",
        "/a",
    };

    for (const auto* text : paths)
    {
        SCOPED_TRACE (text);
        const auto path = juce::String::fromUTF8 (text);
        // Compared with juce::File's parse of the same text, so the rows check agreement for
        // doubled slashes, dots, a trailing slash and a leading "~", not a fixed answer.
        EXPECT_EQ (fileOfAbsolutePath (path).getFullPathName(), juce::File (path).getFullPathName());
    }
}

TEST (SafePaths, ALiteralChildIsAlwaysAnAbsolutePath)
{
    const juce::File folder ("/tmp/qvx-install-abc123");
    const std::string manyR (300, 'r');

    const struct
    {
        juce::String relativePath, path;
    } rows[] = {
        { "~Tilde Verb.vst3", "/tmp/qvx-install-abc123/~Tilde Verb.vst3" },
        { "a\\b", "/tmp/qvx-install-abc123/a\\b" },
        { "Vol/./a/", "/tmp/qvx-install-abc123/Vol/a" },
        { ".", "/tmp/qvx-install-abc123" },
        { "..", "/tmp" },
        { "a/..", "/tmp/qvx-install-abc123" },
        { "../../~x", "/~x" },
        // One ".." more than the folder has folders: JUCE's parse leaves "~rrr..." without "/".
        { "../../../~" + manyR, "/~" + manyR },
        { "../../../../../etc", "/etc" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.relativePath);
        // As the rows show, "." and ".." are resolved, while a leading "~" and backslashes stay
        // plain characters of a name under the folder.
        const auto file = getLiteralChildFile (folder, row.relativePath);
        EXPECT_EQ (file.getFullPathName(), row.path);
        // A child exactly when the path text starts with the folder and a slash; ".", "a/.." and
        // climbs upward all fail this.
        EXPECT_EQ (file.isAChildOf (folder), row.path.startsWith (folder.getFullPathName() + "/"));
    }
}
