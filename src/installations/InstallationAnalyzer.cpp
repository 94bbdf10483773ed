#include "installations/InstallationAnalyzer.h"

#include "core/Listeners.h"
#include "core/SafePaths.h"
#include "core/WeakCallAsync.h"
#include "installations/CachedInstallers.h"
#include "installations/FormatScan.h"
#include "installations/InstallationSummary.h"
#include "records/PluginFormatTable.h"
#include "records/RecordKeys.h"
#include "settings/DataFolders.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

InstallationAnalyzer::InstallationAnalyzer()
    : juce::Thread ("QVX Library Installation Analyzer")
{
    // Here, after every member exists: the weak reference's shared part is made on first use, and
    // that first use must not happen on the scan's thread.
    self = this;
}

InstallationAnalyzer::~InstallationAnalyzer()
{
    // Before any member goes: the scan writes into library until its thread has ended.
    stopAnalysis();
    listeners.clear();
    library = juce::var();
}

void InstallationAnalyzer::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void InstallationAnalyzer::startAnalysis (const juce::var& catalog)
{
    // The running scan works on library, so it must have ended before the new copy replaces it.
    stopAnalysis();
    library = catalog.clone();
    startThread();
}

void InstallationAnalyzer::stopAnalysis()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    ++generation;
}

juce::var InstallationAnalyzer::getLibrary() const
{
    return isThreadRunning() ? juce::var() : library;
}

void InstallationAnalyzer::analyzeFormat (const juce::var& record, const juce::String& formatKey,
                                          const juce::String& extension)
{
    // Both attempts with one reading of the switch and the folder, so they look at the same folder.
    analyzeFormat (record, formatKey, extension, FormatPreferences::read (formatKey),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
}

void InstallationAnalyzer::analyzeFormat (const juce::var& record, const juce::String& formatKey,
                                          const juce::String& extension, const FormatPreferences& preferences,
                                          const juce::String& home, const std::array<OpenFormatFolder, 2>* folders)
{
    if (! scanFormatInstallation (record, formatKey, extension, home, preferences,
                                  folders != nullptr ? &(*folders)[0] : nullptr))
        scanFormatInstallation (record, formatKey, extension, {}, preferences,
                                folders != nullptr ? &(*folders)[1] : nullptr);
}

InstallationAnalyzer::ScanSettings InstallationAnalyzer::ScanSettings::read()
{
    ScanSettings settings;
    settings.makerFolder = getMakerFolder();
    settings.home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    for (size_t i = 0; i < PluginFormatTable::scanOrder.size(); ++i)
    {
        settings.formats[i] = FormatPreferences::read (PluginFormatTable::scanOrder[i].key);
        settings.folders[i] = { OpenFormatFolder (settings.home, settings.formats[i]),
                                OpenFormatFolder ({}, settings.formats[i]) };
    }

    settings.switches = FormatSwitches::read();
    return settings;
}

void InstallationAnalyzer::post (Notification notification, juce::uint32 scanGeneration, const juce::String& text) const
{
    // Whatever a scan posted is dropped once it was stopped or replaced since.
    callAsyncWhileAlive (
        self, [notification, text] (InstallationAnalyzer& analyzer) { analyzer.deliver (notification, text); },
        [scanGeneration] (const InstallationAnalyzer& analyzer) { return analyzer.generation == scanGeneration; });
}

void InstallationAnalyzer::deliver (Notification notification, const juce::String& text)
{
    switch (notification)
    {
        case Notification::started:
            callListenersLastToFirst (listeners, [this] (Listener& l) { l.analysisStarted (this); });
            break;

        case Notification::status:
            callListenersLastToFirst (listeners, [this, &text] (Listener& l) { l.analysisStatusChanged (this, text); });
            break;

        case Notification::completed:
            // The completion is the scan's last act, but its thread may not have returned yet; the
            // listeners read the result with getLibrary, which answers only once it has.
            waitForThreadToExit (-1);
            callListenersLastToFirst (listeners, [this] (Listener& l) { l.installationAnalysisCompleted (this); });
            break;
    }
}

bool InstallationAnalyzer::scanPlugin (const juce::var& record, const ScanSettings& settings)
{
    // Made once, as the record keys are (records/RecordKeys.h).
    static const juce::Identifier configFileKey ("pluginConfigurationFile");
    const auto title = record[RecordKeys::title()].toString();

    if (isSafePathComponent (title))
    {
        const auto configFile = fileOfAbsolutePath (settings.makerFolder + title + ".conf");

        if (existsAsFile (configFile))
            if (auto* object = record.getDynamicObject())
                object->setProperty (configFileKey, configFile.getFullPathName());
    }

    // The scan order is AU, VST, VST3, AAX; a stop is honoured between the formats.
    for (size_t i = 0; i < PluginFormatTable::scanOrder.size(); ++i)
    {
        if (i > 0 && threadShouldExit())
            return false;

        const auto& format = PluginFormatTable::scanOrder[i];
        analyzeFormat (record, format.key, format.extension, settings.formats[i], settings.home, &settings.folders[i]);
    }

    if (threadShouldExit())
        return false;

    summarizeInstallation (record, settings.switches);
    return true;
}

void InstallationAnalyzer::run()
{
    const auto scanGeneration = generation;

    post (Notification::started, scanGeneration);

    // A second reference to the array, so the array stays put while keys are added to library.
    const auto softwareList = library["software"];
    auto* software = softwareList.getArray();

    if (software == nullptr)
    {
        post (Notification::completed, scanGeneration);
        return;
    }

    // Resolved once: each resolution of the application-data folder reads a file of its own.
    const auto settings = ScanSettings::read();
    const auto installerCacheFolder = getInstallerCacheFolder();
    const juce::File globalConfigFile (settings.makerFolder + "global.conf");

    if (existsAsFile (globalConfigFile))
        library.getDynamicObject()->setProperty ("globalPluginConfigurationFile", globalConfigFile.getFullPathName());

    if (threadShouldExit())
        return;

    post (Notification::status, scanGeneration, "Installer Cache");

    // A stop is honoured between products in this pass too, so that a stop never waits for a
    // whole pass over a long catalog.
    for (int i = 0; i < software->size(); ++i)
    {
        if (threadShouldExit())
            return;

        findCachedInstallers (software->getReference (i), installerCacheFolder);
    }

    if (threadShouldExit())
        return;

    static const juce::Identifier typeKey ("type");
    const auto n = software->size();
    std::atomic<int> nextProduct { 0 }, owned { 0 };
    std::atomic<bool> stopped { false };

    // Each thread takes the next product in turn until none is left or the scan stops. Only this
    // thread tells the titles: those of the products it takes, which come in order.
    const auto scanProducts = [&] (int first, bool tellsTitles) {
        for (auto i = first; i < n && ! stopped; i = nextProduct++)
        {
            const auto record = software->getReference (i);

            if (tellsTitles)
                post (Notification::status, scanGeneration, record[RecordKeys::title()].toString());

            if (record[typeKey].toString() != "Plugin")
                continue;

            const auto ownedThis = record[RecordKeys::hasLicense()] == juce::var (true);

            if (! scanPlugin (record, settings) || threadShouldExit())
            {
                stopped = true;
                return;
            }

            owned += ownedThis ? 1 : 0;
        }
    };

    // The first product is this thread's, so its title is told first.
    const auto first = nextProduct++;
    std::vector<std::thread> helpers;

    if (n >= minProductsForHelpers)
    {
        const auto wanted = juce::jlimit (0, maxHelpers, (int) std::thread::hardware_concurrency() - 1);

        try
        {
            while ((int) helpers.size() < wanted)
                helpers.emplace_back ([&] { scanProducts (nextProduct++, false); });
        }
        catch (const std::system_error&)
        {
            // Fewer helpers (none at worst): the threads there are scan it all the same.
        }
    }

    scanProducts (first, true);

    for (auto& helper : helpers)
        helper.join();

    if (stopped || threadShouldExit())
        return;

    // With helpers, this thread may not have taken the last product: the progress ends on its title.
    if (! helpers.empty())
        post (Notification::status, scanGeneration, software->getLast()[RecordKeys::title()].toString());

    library.getDynamicObject()->setProperty ("ownsAllProducts", owned == n);
    library.getDynamicObject()->setProperty ("ownsAllProductsExceptOne", owned == n - 1);

    post (Notification::completed, scanGeneration);
}
