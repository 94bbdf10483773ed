#pragma once

#include "installations/InstallationAnalyzer.h"

#include <functional>

namespace qvxtest
{
// Helpers for tests that watch the plug-in scan.

/** Counts what an installation analyzer tells its listeners. Added after the main component, it is
    told first (listeners hear from the last added), so onStatus runs while the scan that sent it
    is still under way. It must outlive the analyzer it listens to (the analyzer cannot forget a
    listener). */
struct ScanRecorder : InstallationAnalyzer::Listener
{
    void analysisStarted (InstallationAnalyzer*) override { ++starts; }

    void analysisStatusChanged (InstallationAnalyzer* analyzer, juce::String text) override
    {
        if (onStatus)
            onStatus (*analyzer, text);
    }

    void installationAnalysisCompleted (InstallationAnalyzer*) override { ++completions; }

    int starts = 0;
    int completions = 0;
    std::function<void (InstallationAnalyzer&, const juce::String&)> onStatus;
};

/** A catalog of n plug-ins titled prefix + index, with nothing installed: long enough to scan that
    a test can act while its scan is under way. */
inline juce::var makePluginCatalog (const juce::String& prefix, int n)
{
    juce::Array<juce::var> software;

    for (int i = 0; i < n; ++i)
    {
        auto* record = new juce::DynamicObject();
        record->setProperty ("title", prefix + juce::String (i));
        record->setProperty ("type", "Plugin");
        software.add (juce::var (record));
    }

    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("software", software);
    return juce::var (catalog);
}
} // namespace qvxtest
