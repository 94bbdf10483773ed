#pragma once

#include "core/FileDescriptor.h"
#include "installations/InstallationAnalyzer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** What the benchmarks under bench/ need from the running program, and nothing unless they ask for
    it: made only when QVX_BENCH_MARKS names a file (BenchMarkLog), by the main window.

    Marks (BenchMarkLog::mark):
    - "firstPaint": the window painted for the first time.
    - "libraryPainted rows=N": the first paint that shows the library page with its rows, at full
      opacity and without the progress overlay.
    - "rescanRequested", then "rescanPainted rows=N": a rescan asked for from outside (SIGUSR1) and
      the first such paint of the library after that scan was delivered.
    - Along the way, for the benchmark's breakdown of the start (the main component logs them):
      "mainComponentBuilt", "catalogRequested", "catalogAccepted" (the store's answer parsed and
      taken), "scanCompleted", "catalogShown" (the rows hold the scanned catalog).

    SIGUSR1 asks for a rescan as the library's rescan button does (MainComponent::rescanRequested).
    The signal handler only writes a byte to a pipe; the rescan runs on the message thread.
*/
class BenchMarks : private InstallationAnalyzer::Listener
{
public:
    /** Starts observing window when QVX_BENCH_MARKS is set; nullptr otherwise. */
    static std::unique_ptr<BenchMarks> createIfAsked (juce::DocumentWindow& window);

    ~BenchMarks() override;

    /** Called by the window after every paint of its content. */
    void windowPainted (juce::Graphics& g);

private:
    explicit BenchMarks (juce::DocumentWindow& window);

    MainComponent* getMainComponent() const;
    bool isLibraryShown (const juce::Graphics& g) const;
    void rescanSignalled();

    void analysisStarted (InstallationAnalyzer*) override {}
    void analysisStatusChanged (InstallationAnalyzer*, juce::String) override {}
    void installationAnalysisCompleted (InstallationAnalyzer*) override;

    juce::DocumentWindow& window;
    MainComponent* observedComponent = nullptr;
    bool firstPaintSeen = false, libraryPaintSeen = false;
    bool rescanPending = false, rescanDelivered = false;
    FileDescriptor signalReadEnd, signalWriteEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BenchMarks)
};
