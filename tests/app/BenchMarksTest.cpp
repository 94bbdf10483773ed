/*
 * Checks that benchmark marks are recorded only when QVX_BENCH_MARKS names a file, and that the
 * main window writes its start and rescan marks to that file in order. Each line of the file reads
 * as a name, a time, then free details, separated by spaces. The fixture's helpers parse those
 * lines: marks splits the file, and the others pick lines by their first word.
 */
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
        // Each test starts from fresh program data, so nothing an earlier test stored changes the
        // start.
        qvxtest::resetProgramData();

        // Offline, the library is the built-in catalog scanned at start: no store needed.
        auto& preferences = *PreferenceStore::getInstance();
        preferences.setPreference ("firstLaunchCompleted", "true");
        preferences.setPreference ("onlineMode", "false");
    }

    void TearDown() override
    {
        // The window goes before the data is reset, so anything it stores as it closes is reset
        // too.
        window = nullptr;
        ::unsetenv ("QVX_BENCH_MARKS");
        qvxtest::resetProgramData();
    }

    juce::StringArray marks() const
    {
        juce::StringArray lines;
        // trimEnd and removeEmptyStrings drop blank lines, so a missing or empty file gives no
        // marks.
        lines.addLines (marksFile.loadFileAsString().trimEnd());
        lines.removeEmptyStrings();
        return lines;
    }

    bool hasMark (const juce::String& name) const
    {
        for (auto& line : marks())
            if (line.upToFirstOccurrenceOf (" ", false, false) == name)
                return true;

        return false;
    }

    /** The names of the marks in their order, only those of names when it is given. */
    juce::StringArray names (const juce::StringArray& only = {}) const
    {
        juce::StringArray found;

        for (auto& line : marks())
            if (const auto name = line.upToFirstOccurrenceOf (" ", false, false);
                only.isEmpty() || only.contains (name))
                found.add (name);

        return found;
    }

    /** The time of the first mark of that name. */
    double timeOf (const juce::String& name) const
    {
        for (auto& line : marks())
            if (line.upToFirstOccurrenceOf (" ", false, false) == name)
                return line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();

        return -1.0;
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
    // Without the variable nothing is created, so the window has no observer.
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
    const juce::StringArray windowMarks { "firstPaint", "libraryPainted", "rescanRequested", "rescanPainted" };
    // Filtering to the window's marks shows that no rescan mark came before the signal.
    EXPECT_EQ (names (windowMarks), juce::StringArray ({ "firstPaint", "libraryPainted" }));
    // Every row of the list, and the ones built when it was drawn (those in view at least).
    const auto rowsOfTheList = "rows=" + juce::String (main->libraryPage.content.getRecords().size()) + " built=";
    EXPECT_TRUE (details ("libraryPainted").startsWith (rowsOfTheList)) << details ("libraryPainted");
    EXPECT_GT (main->libraryPage.content.items.size(), 0);

    // The marks along the way: the main component, its scan, the rows.
    const auto startMarks = names();
    EXPECT_EQ (startMarks[0], "mainComponentBuilt") << startMarks.joinIntoString (" ");
    EXPECT_LT (startMarks.indexOf ("scanCompleted"), startMarks.indexOf ("catalogShown"));
    EXPECT_LT (startMarks.indexOf ("catalogShown"), startMarks.indexOf ("libraryPainted"));
    EXPECT_GE (startMarks.indexOf ("scanCompleted"), 0);

    // The signal only wakes the message thread, which asks the main component for the rescan.
    ::raise (SIGUSR1);
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return hasMark ("rescanPainted"); }, 20000))
        << marks().joinIntoString ("\n");

    EXPECT_EQ (names (windowMarks),
               juce::StringArray ({ "firstPaint", "libraryPainted", "rescanRequested", "rescanPainted" }));
    // scanCompleted and catalogShown appearing twice show that the rescan ran a whole second scan
    // between the request and the paint.
    EXPECT_EQ (names ({ "rescanRequested", "scanCompleted", "catalogShown", "rescanPainted" }).joinIntoString (" "),
               "scanCompleted catalogShown rescanRequested scanCompleted catalogShown rescanPainted");
    EXPECT_TRUE (details ("rescanPainted").startsWith (rowsOfTheList)) << details ("rescanPainted");
    EXPECT_GT (timeOf ("rescanRequested"), 0.0);
    // timeOf reads the first mark of each name, and each of these two names appears once.
    EXPECT_LE (timeOf ("rescanRequested"), timeOf ("rescanPainted"));
}
