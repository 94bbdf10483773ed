// The library's rows for a long catalog, on the message thread, without a window: building them
// for the first time (the start), rebuilding them from a new copy of the same catalog (a rescan),
// refreshing them (the online mode or the cart changed) and drawing the part of the list a viewport
// of the library's size shows. Products are CatalogGenerator's, offline (no image is fetched), in a
// HOME of the benchmark's own.
//
// Targets: a rescan of 500 rows within one frame of 100 ms, and no step that grows faster than the
// number of rows (compare N = 100 and N = 500 per row). It also counts the heap the first build's
// rows hold (the catalog's records not included), per row.

#include "BenchProcesses.h"
#include "CatalogGenerator.h"

#include "library/LibraryContent.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "theme/FontResource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
juce::var makeCatalog (int numProducts)
{
    juce::Array<juce::var> software;

    for (int i = 0; i < numProducts; ++i)
        software.add (juce::JSON::parse (juce::JSON::toString (qvxfixture::CatalogGenerator::makeProduct (i))));

    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("bundles", juce::Array<juce::var>());
    catalog->setProperty ("software", software);
    return juce::var (catalog);
}

/** The bytes in use in glibc's arenas, all threads' (blocks it maps on their own not counted). */
double heapBytesInUse()
{
    return (double) mallinfo2().uordblks;
}

double elapsedSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

void LibraryRows (benchmark::State& state)
{
    PreferenceStore::getInstance()->setPreference ("onlineMode", "false");
    const auto numProducts = (int) state.range (0);
    double build = 0, rescan = 0, refresh = 0, draw = 0, heap = 0;

    for (auto _ : state)
    {
        const auto iterationStart = juce::Time::getMillisecondCounterHiRes();

        // The list in the viewport of the library page of the main window's default size.
        juce::Viewport viewport;
        LibraryContent content;
        viewport.setBounds (0, 0, 700, 690);
        viewport.setViewedComponent (&content, false);
        content.setSize (690, 690);

        const auto show = [&] (const juce::var& catalog) {
            content.rebuildRows (catalog);
            content.setSize (690, content.getListHeight());
        };

        const auto catalog = makeCatalog (numProducts);
        const auto heapBefore = heapBytesInUse();
        auto start = juce::Time::getMillisecondCounterHiRes();
        show (catalog);
        build += elapsedSince (start);
        heap += heapBytesInUse() - heapBefore;

        const auto copy = makeCatalog (numProducts);
        start = juce::Time::getMillisecondCounterHiRes();
        show (copy);
        rescan += elapsedSince (start);

        start = juce::Time::getMillisecondCounterHiRes();
        content.updateRows();
        refresh += elapsedSince (start);

        start = juce::Time::getMillisecondCounterHiRes();
        const auto image = viewport.createComponentSnapshot (viewport.getLocalBounds());
        draw += elapsedSince (start);
        juce::ignoreUnused (image);

        state.SetIterationTime ((elapsedSince (iterationStart)) / 1000.0);
    }

    const auto runs = (double) state.iterations();
    state.counters["build_ms"] = build / runs;
    state.counters["rescan_ms"] = rescan / runs;
    state.counters["refresh_ms"] = refresh / runs;
    state.counters["draw_ms"] = draw / runs;
    state.counters["build_us_per_row"] = 1000.0 * build / runs / numProducts;
    state.counters["heap_bytes_per_row"] = heap / runs / numProducts;
}
} // namespace

BENCHMARK (LibraryRows)->Arg (100)->Arg (500)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The preferences and the image cache go into a home of the benchmark's own.
    const auto home = benchprocess::makeTemporaryFolder ("qvx-rows-bench-home");

    if (home.empty())
        return 1;

    ::setenv ("HOME", home.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    {
        const juce::ScopedJuceInitialiser_GUI juce;

        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        PreferenceStore::deleteInstance();
        TextResource::deleteInstance();
        FontResource::deleteInstance();
    }

    benchprocess::removeFolder (home);
    return 0;
}
