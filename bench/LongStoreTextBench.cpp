// Shows a scan status on the progress overlay (its text set and the overlay painted into an image)
// for a product title of 100 KB written as one word, and for a title just as long as the overlay
// shows, in turns in one run, and prints how long the long one takes compared with the other
// (target: at most 1.5 times as long: what is shown of a store's text is cut before it is laid out,
// so its cost does not grow with the text).

#include "app/ProgressOverlay.h"
#include "theme/FontResource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
double medianRatio = 0.0;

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

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    if (medianRatio > 0.0)
        std::printf ("100 KB title / title as long as shown, on the overlay (median of the turns): %.2f (target at "
                     "most 1.50): %s\n",
                     medianRatio, medianRatio <= 1.5 ? "met" : "NOT met");

    benchmark::Shutdown();
    FontResource::deleteInstance();
    return 0;
}
