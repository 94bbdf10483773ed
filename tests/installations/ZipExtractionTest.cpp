#include "installations/ZipExtraction.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

namespace
{
class ZipExtraction : public ::testing::Test
{
protected:
    qvxtest::ScratchFolder scratch;
    juce::File source = scratch / "source", target = scratch / "target", zip = scratch / "archive.zip";
};
} // namespace

TEST_F (ZipExtraction, ExtractsFilesAndMakesScriptsExecutable)
{
    qvxtest::writeTextFile (source.getChildFile ("Vol/.scripts/install.sh"), "#!/bin/bash\necho hi\n");
    qvxtest::writeTextFile (source.getChildFile ("Vol/readme.txt"), juce::String::repeatedString ("text ", 5000));
    qvxtest::writeTextFile (juce::File (source.getFullPathName() + "/~Tilde Verb/readme.txt"), "tilde");
    qvxtest::writeZip (zip, source);

    int numEntries = 0;
    ASSERT_TRUE (extractZipArchive (zip, target, numEntries).wasOk());
    EXPECT_EQ (numEntries, 3);
    EXPECT_EQ (juce::File (target.getFullPathName() + "/~Tilde Verb/readme.txt").loadFileAsString(), "tilde");
    EXPECT_EQ (target.getChildFile ("Vol/readme.txt").loadFileAsString(),
               source.getChildFile ("Vol/readme.txt").loadFileAsString());
    EXPECT_TRUE (qvxtest::isExecutable (target.getChildFile ("Vol/.scripts/install.sh")));
    EXPECT_FALSE (qvxtest::isExecutable (target.getChildFile ("Vol/readme.txt")));
}

TEST_F (ZipExtraction, SymbolicLinksAndDamagedArchivesFail)
{
    qvxtest::writeTextFile (source.getChildFile ("real.txt"), "real");
    source.getChildFile ("real.txt").createSymbolicLink (source.getChildFile ("link.txt"), true);
    qvxtest::writeZip (zip, source);

    int numEntries = 0;
    const auto withLink = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (withLink.failed());
    EXPECT_TRUE (withLink.getErrorMessage().contains ("symbolic link"));

    // Garbage in the middle of a compressed entry: it inflates to less than the archive says.
    source.getChildFile ("link.txt").deleteFile();
    qvxtest::writeTextFile (source.getChildFile ("real.txt"), juce::String::repeatedString ("0123456789abcdef", 20000));
    qvxtest::writeZip (zip, source);
    juce::MemoryBlock bytes;
    zip.loadFileAsData (bytes);
    for (size_t i = 200; i < 400; ++i)
        static_cast<char*> (bytes.getData())[i] = (char) 0xff;
    zip.replaceWithData (bytes.getData(), bytes.getSize());

    EXPECT_TRUE (extractZipArchive (zip, target, numEntries).failed());

    // An entry that climbs out of the folder writes nothing there.
    qvxtest::writeTextFile (source.getChildFile ("real.txt"), "real");
    qvxtest::writeZip (zip, source, "../");
    const auto result = extractZipArchive (zip, target, numEntries);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("outside")) << result.getErrorMessage();
    EXPECT_FALSE ((scratch / "real.txt").exists());

    // Not an archive at all: nothing in it, which the caller decides about.
    qvxtest::writeTextFile (zip, "not a zip");
    EXPECT_TRUE (extractZipArchive (zip, target, numEntries).wasOk());
    EXPECT_EQ (numEntries, 0);

    EXPECT_TRUE (extractZipArchive (scratch / "missing.zip", target, numEntries).failed());
}
