// Reads the text of a catalog of 500 generated products (as a store sends it) with the program's
// JSON reader and with JUCE's parser, in turns in one run, and prints how long the program's takes
// compared with JUCE's (the reader stands between the store's answer and the library at every
// start: the lower the better; it was written to take at most half as long).

#include "CatalogGenerator.h"
#include "core/JsonText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
juce::String makeCatalogText (int numProducts)
{
    juce::Array<juce::var> products;

    for (int i = 0; i < numProducts; ++i)
        products.add (qvxfixture::CatalogGenerator::makeProduct (i));

    auto* catalog = new juce::DynamicObject();
    juce::var catalogVar (catalog);
    catalog->setProperty ("software", products);
    return juce::JSON::toString (catalogVar);
}

void readInTurns (benchmark::State& state)
{
    const auto text = makeCatalogText ((int) state.range (0));
    std::vector<double> ours, juces;

    for (auto _ : state)
    {
        for (int side = 0; side < 2; ++side)
        {
            const auto useOurs = (side == 0) == (state.iterations() % 2 == 0);
            juce::var parsed;
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto ok = useOurs ? parseJsonText (text, parsed).wasOk() : juce::JSON::parse (text, parsed).wasOk();
            (useOurs ? ours : juces).push_back (juce::Time::getMillisecondCounterHiRes() - started);

            if (! ok || parsed["software"].size() != state.range (0))
                state.SkipWithError ("the catalog was not read whole");
        }
    }

    std::sort (ours.begin(), ours.end());
    std::sort (juces.begin(), juces.end());
    const auto ourMs = ours[ours.size() / 2], juceMs = juces[juces.size() / 2];
    state.counters["text_KB"] = (double) text.getNumBytesAsUTF8() / 1024.0;
    state.counters["ours_ms"] = ourMs;
    state.counters["juce_ms"] = juceMs;
    state.counters["ratio"] = ourMs / juce::jmax (0.001, juceMs);
}
} // namespace

BENCHMARK (readInTurns)->Arg (500)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (40);

BENCHMARK_MAIN();
