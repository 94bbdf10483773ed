#pragma once

#include "records/PluginFormatTable.h"
#include "support/ChildProgram.h"
#include "support/TestSupport.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvxtest
{
/** The shared set-up of the suites that run the built program against the demo store, each as a
    process of its own, on a scratch machine: a new profile (the program's HOME) whose four plug-in
    folders lie below an install root in it, a volumes root, and a tools folder first on the
    program's PATH that holds the stand-in installer tools and an xdg-open stand-in that records
    what it is asked to open in launches. The program answers its window map in probe
    (QVX_UI_PROBE), which driver reads.

    A suite derives its fixture from it, calls makeMachine() and startStore() in its SetUp and
    starts the program in its tests. The program goes before the store, the store before the
    scratch folder. */
class DemoProgram : public ::testing::Test
{
protected:
    enum class Launch
    {
        first, // the plug-in folders are not confirmed yet: the program starts with their page
        later  // they were confirmed and the freeware licence hidden: it shows the library at once
    };

    /** scratchName names the scratch folder below the test's home. */
    explicit DemoProgram (const juce::String& scratchName);

    /** Makes the profile and the tools folder. browser: the shell lines that the xdg-open stand-in
        runs after it recorded its arguments (its exit status is xdg-open's). installer: a shell
        script that the program runs as its package installer, "" for the build's stand-in. */
    void makeMachine (Launch launch, const juce::String& browser, const juce::String& installer = {});

    /** Starts the demo store (over demoFolder when given, its own demo folder otherwise) in place
        of the one running, and waits until it listens at storeOrigin. Its requests go to
        requestLog, one JSON line each. */
    ::testing::AssertionResult startStore (const juce::File& demoFolder = {});

    /** Starts the program against the store, with the window map in mapFile; what it writes goes
        to logOf (name). */
    std::unique_ptr<ChildProgram> startProgram (const juce::String& name, const juce::File& mapFile) const;

    juce::File logOf (const juce::String& name) const { return scratch / (name + ".log"); }

    /** The plug-in folder of a format, below the install root. */
    juce::File folderOf (const PluginFormat& format) const;

    juce::File preferencesFile() const;

    /** What the profile's preferences hold for key now ("" when nothing). */
    juce::String preference (const juce::String& key) const;

    /** The file's path as one word for a shell script. */
    static juce::String quoted (const juce::File& file);

    ScratchFolder scratch;
    juce::File home = scratch / "home";
    juce::File installRoot = home.getChildFile ("root");
    juce::File volumes = scratch / "Volumes";
    juce::File tools = scratch / "tools";
    juce::File launches = scratch / "launched.txt";
    juce::File requestLog = scratch / "requests.jsonl";
    juce::File probe = scratch / "map.txt";
    juce::String storeOrigin;
    std::unique_ptr<ChildProgram> store, program;
    WindowDriver driver { probe };
};
} // namespace qvxtest
