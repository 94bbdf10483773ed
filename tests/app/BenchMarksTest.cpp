#include "app/BenchMarks.h"
#include "app/MainComponent.h"
#include "app/QVXLibrary.h"
#include "settings/PreferenceStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace
{
class BenchMarksGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();

        // Offline, the library is the built-in catalog scanned at start: no store needed.
        auto& preferences = *PreferenceStore::getInstance();
        preferences.setPreference ("firstLaunchCompleted", "true");
        preferences.setPreference ("onlineMode", "false");
    }

    void TearDown() override
    {
        window = nullptr;
        ::unsetenv ("QVX_BENCH_MARKS");
        qvxtest::resetProgramData();
    }

    juce::StringArray marks() const
    {
        juce::StringArray lines;
        lines.addLines (marksFile.loadFileAsString().trimEnd());
        lines.removeEmptyStrings();
        return lines;
    }

    /** The paint and rescan marks, in their order; the start's breakdown marks left out. */
    juce::StringArray paintAndRescanMarks() const
    {
        juce::StringArray lines;

        for (auto& line : marks())
            if (juce::StringArray { "firstPaint", "libraryPainted", "rescanRequested", "rescanPainted" }.contains (
                    line.upToFirstOccurrenceOf (" ", false, false)))
                lines.add (line);

        return lines;
    }

    bool hasMark (const juce::String& name) const
    {
        for (auto& line : marks())
            if (line.upToFirstOccurrenceOf (" ", false, false) == name)
                return true;

        return false;
    }

    juce::String details (const juce::String& name) const
    {
        for (auto& line : marks())
            if (line.upToFirstOccurrenceOf (" ", false, false) == name)
                return line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false);

        return {};
    }

    qvxtest::ScratchFolder folder { "bench-marks" };
    juce::File marksFile = folder / "marks.txt";
    std::unique_ptr<QVXLibrary::MainWindow> window;
};
} // namespace

TEST_F (BenchMarksGui, NothingObservesTheWindowUnlessTheBenchmarksAsk)
{
    ::unsetenv ("QVX_BENCH_MARKS");
    juce::DocumentWindow plain ("plain", juce::Colours::black, 0);
    EXPECT_EQ (BenchMarks::createIfAsked (plain), nullptr);

    ::setenv ("QVX_BENCH_MARKS", marksFile.getFullPathName().toRawUTF8(), 1);
    EXPECT_NE (BenchMarks::createIfAsked (plain), nullptr);
}

TEST_F (BenchMarksGui, MarksTheFirstPaintTheLibraryAndARescanAskedForWithASignal)
{
    ::setenv ("QVX_BENCH_MARKS", marksFile.getFullPathName().toRawUTF8(), 1);
    window = std::make_unique<QVXLibrary::MainWindow> ("QVX Stackard");
    auto* main = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (main, nullptr);

    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return hasMark ("libraryPainted"); }, 20000))
        << marks().joinIntoString ("\n");
    EXPECT_EQ (paintAndRescanMarks()[0].upToFirstOccurrenceOf (" ", false, false), "firstPaint");
    EXPECT_EQ (details ("libraryPainted"), "rows=" + juce::String (main->libraryPage.content.items.size()));
    EXPECT_GT (main->libraryPage.content.items.size(), 0);
    EXPECT_FALSE (hasMark ("rescanRequested"));

    // The signal only wakes the message thread, which asks the main component for the rescan.
    ::raise (SIGUSR1);
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return hasMark ("rescanPainted"); }, 20000))
        << marks().joinIntoString ("\n");

    const auto lines = paintAndRescanMarks();
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[2].startsWith ("rescanRequested "));
    EXPECT_TRUE (lines[3].startsWith ("rescanPainted "));
    EXPECT_EQ (details ("rescanPainted"), "rows=" + juce::String (main->libraryPage.content.items.size()));
    EXPECT_LE (lines[2].fromFirstOccurrenceOf (" ", false, false).getDoubleValue(),
               lines[3].fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
}
