#pragma once

#include "installations/FormatScan.h"
#include "installations/InstallationSummary.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

/** Annotates the catalog with what is installed on this computer, on a thread of its own.

    startAnalysis takes a deep copy of the catalog and starts the thread, which walks the copy's
    "software" records: their cached installers, their configuration files, their plug-in bundles
    per format and the summary keys, then "ownsAllProducts" and "ownsAllProductsExceptOne". The
    listeners hear of it on the message thread, and getLibrary hands the annotated copy out.

    - A completion is delivered only for a scan that ran to its end, and only once its thread has
      really finished, so getLibrary answers with the whole result from inside the callback.
    - startAnalysis while a scan runs asks that scan to stop, waits for it, and starts again with the
      new copy; whatever the earlier scan had posted and not yet delivered is dropped. The completion
      that follows is always for the catalog handed in last.
    - A stopped or destroyed analyzer delivers nothing more. The thread is never killed: the scan
      looks whether it should stop between products.
    - The products are independent of each other: from minProductsForHelpers products on, a few
      helper threads scan beside the analyzer's own, each taking the next product in turn, and all
      have ended before the completion is posted. The statuses then tell the titles of the
      products the analyzer's own thread takes (the first among them), in order, and the last
      product's title at the end, so the progress still ends on it.
*/
class InstallationAnalyzer : public juce::Thread
{
public:
    /** Told on the message thread, from the last added listener to the first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The step under way: "Installer Cache", then each record's title. */
        virtual void analysisStatusChanged (InstallationAnalyzer* analyzer, juce::String text) = 0;

        /** The scan has run to its end and getLibrary holds the result. */
        virtual void installationAnalysisCompleted (InstallationAnalyzer* analyzer) = 0;

        /** A scan has begun. */
        virtual void analysisStarted (InstallationAnalyzer* analyzer) = 0;
    };

    InstallationAnalyzer();

    /** Stops a running scan and waits for its thread. */
    ~InstallationAnalyzer() override;

    /** Adds a listener unless it is already there. Message thread. */
    void addListener (Listener* listener);

    /** Scans a deep copy of catalog (no object is shared with the caller); a scan that is running
        is stopped first. Message thread. */
    void startAnalysis (const juce::var& catalog);

    /** Asks a running scan to stop and waits until its thread has ended (never kills it); nothing
        it had posted is delivered afterwards. Message thread. */
    void stopAnalysis();

    /** The analyzer's copy of the catalog while no scan runs (void while one does). The caller may
        keep and change it: the analyzer never touches it again, since every start scans a new copy
        of the catalog it is handed. */
    juce::var getLibrary() const;

    /** One format of one product: the bundle in the user's own plug-in folder (the home folder +
        the configured folder), else the one in the configured folder, else none. Formats whose
        switch is off keep their keys. */
    static void analyzeFormat (const juce::var& record, const juce::String& formatKey, const juce::String& extension);

    /** The same with the format's preferences already read, the home folder's path, and the two
        folders of the attempts when they were opened for the scan (the home one first). */
    static void analyzeFormat (const juce::var& record, const juce::String& formatKey, const juce::String& extension,
                               const FormatPreferences& preferences, const juce::String& home,
                               const std::array<OpenFormatFolder, 2>* folders = nullptr);

    void run() override;

    /** The catalog length from which helper threads share the scan (below it, every title is
        told). */
    static constexpr int minProductsForHelpers = 100;

    /** At most this many helpers, and one fewer than the machine's cores. */
    static constexpr int maxHelpers = 3;

private:
    enum class Notification
    {
        started,
        status,
        completed
    };

    void post (Notification notification, juce::uint32 scanGeneration, const juce::String& text = {}) const;
    void deliver (Notification notification, const juce::String& text);

    /** What every product of one scan is looked at with, read once when the scan begins: each read
        of a preference looks at the file's time and takes the store's lock, fourteen times a
        product otherwise. */
    struct ScanSettings
    {
        juce::String makerFolder, home;
        std::array<FormatPreferences, PluginFormatTable::scanOrder.size()> formats;
        std::array<std::array<OpenFormatFolder, 2>, PluginFormatTable::scanOrder.size()> folders;
        FormatSwitches switches;

        static ScanSettings read();
    };

    bool scanPlugin (const juce::var& record, const ScanSettings& settings);

    juce::var library;
    juce::Array<Listener*> listeners;

    // Counts the starts and stops; a posted notification carries the count of its scan and is
    // dropped when the count has moved on. Written on the message thread only while no scan runs,
    // read by the scan's thread.
    juce::uint32 generation = 0;

    // Made on the message thread at construction, so that the scan's thread only ever copies it.
    juce::WeakReference<InstallationAnalyzer> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InstallationAnalyzer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallationAnalyzer)
};
