// The inputs kept for the fuzz targets, replayed through the same functions the fuzz programs run:
// the seeds of each target's corpus (tests/fuzz/corpus/<target>/) and every input that once found
// a fault (tests/fuzz/found/<target>/). Adding a file to such a folder adds it to the replay.

#include "fuzz/FuzzSupport.h"

#include <gtest/gtest.h>

namespace
{
struct FuzzTarget
{
    const char* name;
    int (*run) (const uint8_t*, size_t);
};

const FuzzTarget fuzzTargets[] = {
    { "bundles", fuzzBundles },   { "catalog", fuzzCatalog },
    { "images", fuzzImages },     { "json", fuzzJson },
    { "language", fuzzLanguage }, { "login", fuzzLogin },
    { "paths", fuzzPaths },       { "preferences", fuzzPreferences },
    { "scripts", fuzzScripts },   { "session", fuzzSession },
    { "system", fuzzSystem },     { "transfers", fuzzTransfers },
    { "updates", fuzzUpdates },   { "utf8", fuzzUtf8 },
    { "versions", fuzzVersions }, { "zip", fuzzZip },
};

juce::File fuzzFolder()
{
    return juce::File (QVX_SOURCE_DIR).getChildFile ("tests/fuzz");
}

juce::Array<juce::File> inputsOf (const juce::String& kind, const juce::String& target)
{
    auto inputs = fuzzFolder().getChildFile (kind).getChildFile (target).findChildFiles (juce::File::findFiles, false);
    inputs.sort();
    return inputs;
}

void PrintTo (const FuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

std::string nameOfTarget (const ::testing::TestParamInfo<FuzzTarget>& target)
{
    return target.param.name;
}

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget>
{
protected:
    void TearDown() override { Fuzzing::setBrokenPromiseHandler (nullptr); }
};
} // namespace

TEST_P (FuzzReplay, KeptInputsKeepEveryPromise)
{
    const auto target = GetParam();
    juce::String current;
    Fuzzing::setBrokenPromiseHandler (
        [&current] (const juce::String& promise) { ADD_FAILURE() << current << ": broken promise " << promise; });

    const auto seeds = inputsOf ("corpus", target.name);
    ASSERT_FALSE (seeds.isEmpty()) << "every target has seeds";

    juce::Array<juce::File> inputs (seeds);
    inputs.addArray (inputsOf ("found", target.name));

    for (auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes)) << input.getFullPathName();
        current = input.getFullPathName();
        EXPECT_EQ (target.run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()), 0) << current;
    }
}

// The fuzz programs are made from the files Fuzz<Name>.cpp (tests/fuzz/CMakeLists.txt): each is
// replayed here.
TEST (FuzzTargets, EveryFuzzProgramIsReplayed)
{
    juce::StringArray replayed, programs;

    for (auto& target : fuzzTargets)
        replayed.add (target.name);

    for (auto& file : fuzzFolder().findChildFiles (juce::File::findFiles, false, "Fuzz*.cpp"))
        if (file.getFileName() != "FuzzSupport.cpp" && file.getFileName() != "FuzzReplayTest.cpp")
            programs.add (
                file.getFileNameWithoutExtension().fromFirstOccurrenceOf ("Fuzz", false, false).toLowerCase());

    replayed.sort (false);
    programs.sort (false);
    EXPECT_EQ (replayed, programs);
}

INSTANTIATE_TEST_SUITE_P (Targets, FuzzReplay, ::testing::ValuesIn (fuzzTargets), nameOfTarget);
