// Long texts from the store, each measured in turns against a shorter one in one run:
//
// - showInTurns: a scan status on the progress overlay (its text set and the overlay painted into
//   an image) for a product title of 100 KB written as one word, and for a title just as long as
//   the overlay shows. Target: at most 1.5 times as long (what is shown of a store's text is cut
//   before it is laid out, so its cost does not grow with the text).
// - changelogInTurns: a changelog of 20000 entries opened on the changelog page (its text built
//   and laid out, the page's first screen painted), against one of 2000. Targets: the long one
//   well under a second (500 ms), and a cost that grows with the length (ratio at most 15; 10 is
//   linear).
// - systemReportInTurns: the system report of a catalog of 5000 products built and shown on its
//   page (first screen painted), against one of 500. Targets: 500 ms and a ratio of at most 15.
// - scriptInTurns: the installation script of a disk image for a product title of 100 KB (letters,
//   quotes, dollars and backquotes, which the script escapes twice) built and read back as the
//   script runner reads it, against a title of 10 KB. Targets: 500 ms and a ratio of at most 20
//   (its memory, some 400 KB, costs fresh pages that the short one's does not; quadratic is 100).
// - contentDispositionInTurns: the extension a "Content-Disposition" of 100 KB names (a quoted file
//   name with escaped quotes), against one of 10 KB. Targets: 500 ms and a ratio of at most 15.

#include "CatalogGenerator.h"
#include "HostileContent.h"

#include "app/ProgressOverlay.h"
#include "app/SystemReport.h"
#include "installations/InstallerScripts.h"
#include "net/TransferRules.h"
#include "pages/ChangelogPage.h"
#include "pages/SystemReportPage.h"
#include "platform/AppleScriptParser.h"
#include "theme/FontResource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
double medianRatio = 0.0;

struct LongTextFigures
{
    const char* what;
    double maxRatio = 15.0; // 10 is linear
    double longMs = 0.0, ratio = 0.0;
};

LongTextFigures changelogFigures { "changelog of 20000 entries" }, reportFigures { "system report of 5000 products" },
    // The script of a long title takes some 100 times a short one's memory, fresh pages included.
    scriptFigures { "installation script of a 100 KB title", 20.0 },
    dispositionFigures { "Content-Disposition of 100 KB" };

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** Runs show (long) and show (short) in turns, the first of each turn alternating, and records the
    median time of the long one and the median ratio of the two. */
template <typename Show>
void measureInTurns (benchmark::State& state, LongTextFigures& figures, Show&& show)
{
    std::vector<double> longTimes, ratios;

    for (auto _ : state)
    {
        double longMs = 0, shortMs = 0;

        for (int side = 0; side < 2; ++side)
        {
            const auto useLong = (side == 0) == (state.iterations() % 2 == 0);
            const auto started = juce::Time::getMillisecondCounterHiRes();
            show (useLong);
            (useLong ? longMs : shortMs) = elapsedSince (started);
        }

        longTimes.push_back (longMs);
        ratios.push_back (longMs / juce::jmax (0.001, shortMs));
    }

    figures.longMs = median (longTimes);
    figures.ratio = median (ratios);
    std::sort (longTimes.begin(), longTimes.end());
    state.counters["long_min_ms"] = longTimes.front();
    state.counters["long_median_ms"] = figures.longMs;
    state.counters["long_max_ms"] = longTimes.back();
    state.counters["ratio"] = figures.ratio;
}

void paintPage (juce::Component& page)
{
    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    juce::ignoreUnused (image);
}

void changelogInTurns (benchmark::State& state)
{
    ChangelogPage page;
    page.setSize (700, 690);

    const auto longText = qvxfixture::HostileStore::makeLongChangelog ((int) state.range (0));
    const auto shortText = qvxfixture::HostileStore::makeLongChangelog ((int) state.range (0) / 10);

    measureInTurns (state, changelogFigures, [&] (bool useLong) {
        page.buildClientChangelogText (useLong ? longText : shortText);
        paintPage (page);
    });
}

SystemReport::Inputs makeReportInputs (int numProducts)
{
    juce::Array<juce::var> software;

    for (int i = 0; i < numProducts; ++i)
        software.add (qvxfixture::CatalogGenerator::makeProduct (i));

    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("software", software);

    SystemReport::Inputs inputs;
    inputs.catalog = juce::var (catalog);
    inputs.preferences = juce::JSON::parse (R"({ "onlineMode": "true", "scrollStepSize": "12" })");
    return inputs;
}

void systemReportInTurns (benchmark::State& state)
{
    SystemReportPage page;
    page.setSize (700, 690);

    const auto longInputs = makeReportInputs ((int) state.range (0));
    const auto shortInputs = makeReportInputs ((int) state.range (0) / 10);

    measureInTurns (state, reportFigures, [&] (bool useLong) {
        page.showReport (SystemReport::build (useLong ? longInputs : shortInputs));
        paintPage (page);
    });
}

void scriptInTurns (benchmark::State& state)
{
    const auto env = ScriptEnv::forMacOS ("/Users/ann");
    const std::vector<InstallFormat> formats { { PluginFormatTable::vst3, "/Library/Audio/Plug-Ins/VST3" } };
    const auto longTitle = juce::String::repeatedString ("W\"$`", (int) state.range (0) / 4);
    const auto shortTitle = juce::String::repeatedString ("W\"$`", (int) state.range (0) / 40);

    measureInTurns (state, scriptFigures, [&] (bool useLong) {
        std::vector<ShellScriptLine> lines;
        juce::String error;
        const auto script = buildDiskImageInstallScript (env, useLong ? longTitle : shortTitle, formats);

        if (! parseAppleScript (script.text, lines, error) || lines.size() != 2)
            state.SkipWithError ("the script does not read back");
    });
}

void contentDispositionInTurns (benchmark::State& state)
{
    const auto header = [] (int length) {
        return "attachment; filename=\"" + juce::String::repeatedString ("W\\\"", length / 3) + ".pkg\"";
    };
    const auto longHeader = header ((int) state.range (0)), shortHeader = header ((int) state.range (0) / 10);

    measureInTurns (state, dispositionFigures, [&] (bool useLong) {
        if (getContentDispositionExtension (useLong ? longHeader : shortHeader) != "pkg")
            state.SkipWithError ("the extension is not read");
    });
}

/** One status shown and painted; milliseconds. */
double showStatus (ProgressOverlay& overlay, const juce::String& title)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    overlay.setText ("Scanning...", title);
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    juce::ignoreUnused (image);
    return juce::Time::getMillisecondCounterHiRes() - started;
}

void showInTurns (benchmark::State& state)
{
    ProgressOverlay overlay;
    overlay.setBounds (0, 0, 700, 800);

    const auto longTitle = juce::String::repeatedString ("W", 100000);
    const auto shortTitle = juce::String::repeatedString ("W", ProgressOverlay::maxDetailCharacters);
    std::vector<double> ratios;

    for (auto _ : state)
    {
        double longMs = 0, shortMs = 0;

        for (int side = 0; side < 2; ++side)
        {
            const auto useLong = (side == 0) == (state.iterations() % 2 == 0);
            (useLong ? longMs : shortMs) = showStatus (overlay, useLong ? longTitle : shortTitle);
        }

        ratios.push_back (longMs / juce::jmax (0.001, shortMs));
    }

    std::sort (ratios.begin(), ratios.end());
    medianRatio = ratios[ratios.size() / 2];
    state.counters["ratio"] = medianRatio;
}
} // namespace

BENCHMARK (showInTurns)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (50);
BENCHMARK (changelogInTurns)->Arg (20000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (systemReportInTurns)->Arg (5000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (scriptInTurns)->Arg (100000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (contentDispositionInTurns)->Arg (100000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    if (medianRatio > 0.0)
        std::printf ("100 KB title / title as long as shown, on the overlay (median of the turns): %.2f (target at "
                     "most 1.50): %s\n",
                     medianRatio, medianRatio <= 1.5 ? "met" : "NOT met");

    for (auto* figures : { &changelogFigures, &reportFigures, &scriptFigures, &dispositionFigures })
        if (figures->longMs > 0.0)
            std::printf ("%s: %.0f ms (target at most 500), %.1f times the tenth of it (target at most %.0f): %s\n",
                         figures->what, figures->longMs, figures->ratio, figures->maxRatio,
                         figures->longMs <= 500.0 && figures->ratio <= figures->maxRatio ? "met" : "NOT met");

    benchmark::Shutdown();
    FontResource::deleteInstance();
    return 0;
}
