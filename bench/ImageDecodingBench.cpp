// The images from outside that cost their decoder the most, each decoded (ImageDecoding::decode)
// in turns with the largest real image the program takes, in one run. Baseline: the "big-images"
// JPEG (4096 x 4096, progressive, a few megabytes), which a store's full-size artwork resembles.
//
// - the JPEG of 2647 scans of "costly-images" (refused after ImageDecoding::maxJpegScans), and the
//   same picture cut after exactly that many (decoded: the worst a JPEG may cost);
// - the PNGs of 64 x 64 with 999 compressed texts of 8 MB each, "zTXt" and "iTXt" (8 MB files);
// - the PNG of 64 x 64 whose image data inflates to 8 GB after its rows (refused);
// - a 4096 x 4096 PNG with transparency of a detailed picture, 40 MB or so (its image data is
//   inflated once before libpng reads it).
//
// Target: each at most about a second (1000 ms), the baseline's own cost about twice over; each
// run prints its medians and their ratios to the baseline.

#include "HostileCostlyImages.h"
#include "HostileImages.h"

#include "core/ImageDecoding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
struct Case
{
    const char* what;
    std::string (*make)();
    double medianMs = 0.0, ratio = 0.0;
    bool decodes = false;
};

std::string makeRealPng()
{
    const auto picture = qvxfixture::HostileStore::makeDetailedPicture (ImageDecoding::maxSide, ImageDecoding::maxSide)
                             .convertedToFormat (juce::Image::ARGB);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

Case cases[] = {
    { "JPEG of 2647 scans", [] { return qvxfixture::HostileStore::getCostlyImage (0); } },
    { "JPEG at the scan limit",
      [] {
          return qvxfixture::HostileStore::makeJpegOfManyScans (ImageDecoding::maxSide, ImageDecoding::maxJpegScans);
      } },
    { "PNG of 999 zTXt of 8 MB", [] { return qvxfixture::HostileStore::getCostlyImage (1); } },
    { "PNG of 999 iTXt of 8 MB", [] { return qvxfixture::HostileStore::getCostlyImage (2); } },
    { "PNG of 8 GB after its rows", [] { return qvxfixture::HostileStore::getCostlyImage (3); } },
    { "PNG of 4096 x 4096 with transparency", makeRealPng },
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Milliseconds for one decode of bytes; valid tells whether it gave an image. */
double timeDecode (const std::string& bytes, bool& valid)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    valid = ImageDecoding::decode (bytes.data(), bytes.size()).isValid();
    return juce::Time::getMillisecondCounterHiRes() - started;
}

void decodeInTurns (benchmark::State& state)
{
    auto& c = cases[state.range (0)];
    const auto bytes = c.make();
    const auto& baseline = qvxfixture::HostileStore::getBigImage();
    std::vector<double> times, ratios;

    for (auto _ : state)
    {
        double ms = 0, baselineMs = 0;
        bool baselineDecodes = false;

        for (int side = 0; side < 2; ++side)
        {
            if ((side == 0) == (state.iterations() % 2 == 0))
                ms = timeDecode (bytes, c.decodes);
            else
                baselineMs = timeDecode (baseline, baselineDecodes);
        }

        if (! baselineDecodes)
            state.SkipWithError ("the baseline did not decode");

        times.push_back (ms);
        ratios.push_back (ms / juce::jmax (0.001, baselineMs));
    }

    c.medianMs = median (times);
    c.ratio = median (ratios);
    state.counters["median_ms"] = c.medianMs;
    state.counters["ratio"] = c.ratio;
    state.SetLabel (c.what);
}
} // namespace

BENCHMARK (decodeInTurns)
    ->DenseRange (0, (int) (sizeof (cases) / sizeof (cases[0])) - 1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations (5);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    for (const auto& c : cases)
        if (c.medianMs > 0.0)
            std::printf ("%s: %s in %.0f ms (target at most 1000), %.2f times the baseline: %s\n", c.what,
                         c.decodes ? "decoded" : "refused", c.medianMs, c.ratio,
                         c.medianMs <= 1000.0 ? "met" : "NOT met");

    benchmark::Shutdown();
    return 0;
}
