// The images from outside that cost their decoder the most, each decoded (ImageDecoding::decode)
// in turns with the largest real image the program takes, in one run. Baseline: the "big-images"
// JPEG (4096 x 4096, progressive, a few megabytes), which a store's full-size artwork resembles.
//
// - the JPEG of 2647 scans of "costly-images" (refused after JpegLoader::maxScans), and the
//   same picture cut after exactly that many (decoded: the worst a JPEG may cost);
// - the PNGs of 64 x 64 with 999 compressed texts of 8 MB each, "zTXt" and "iTXt" (8 MB files),
//   and the PNG of 64 x 64 whose image data inflates to 8 GB after its rows: all decoded, their
//   texts and the image data after their rows never read;
// - the PNGs of "lying-pngs" that cost libpng seconds or gigabytes: 47 bytes whose text chunk
//   declares 2 GB, the 8 GB PNG whose image data runs a byte past the data, a header of 255 bits a
//   sample, and the costliest PNG of 4096 x 4096 (16-bit RGBA, interlaced, a gamma chunk), all
//   refused before libpng reads them;
// - the costliest PNGs taken: RGBA of 8-bit samples at 4096 x 4096, interlaced or not, and 16-bit
//   RGBA, interlaced, at 3053 x 3053 (the largest of its shape that costs no more), every row
//   filtered by Paeth's predictor with noise for what it leaves;
// - a 4096 x 4096 PNG with transparency of a detailed picture, 20 MB or so, as artwork is;
// - at rest: a store thumbnail (the demo store's 200 x 120 PNG, 4 KB) and one with transparency,
//   each the median of 100 decodes.
//
// Target: each at most about a second (1000 ms), the baseline's own cost about twice over; a
// thumbnail a millisecond or so. Each run prints its medians and their ratios to the baseline.

#include "DemoStore.h"
#include "HostileCostlyImages.h"
#include "HostileImages.h"

#include "core/ImageDecoding.h"
#include "core/JpegLoader.h"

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

    /** How many decodes one turn times (the figures are for one). */
    int repeats = 1;
    double medianMs = 0.0, ratio = 0.0;
    bool decodes = false, ran = false;
};

std::string encodePng (const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string makeRealPng (int side)
{
    return encodePng (qvxfixture::HostileStore::makeDetailedPicture (side, side).convertedToFormat (juce::Image::ARGB));
}

Case cases[] = {
    { "JPEG of 2647 scans", [] { return qvxfixture::HostileStore::getCostlyImage (0); } },
    { "JPEG at the scan limit",
      [] { return qvxfixture::HostileStore::makeJpegOfManyScans (ImageDecoding::maxSide, JpegLoader::maxScans); } },
    { "PNG of 999 zTXt of 8 MB", [] { return qvxfixture::HostileStore::getCostlyImage (1); } },
    { "PNG of 999 iTXt of 8 MB", [] { return qvxfixture::HostileStore::getCostlyImage (2); } },
    { "PNG of 8 GB after its rows", [] { return qvxfixture::HostileStore::getCostlyImage (3); } },
    { "PNG of 47 bytes, a text of 2 GB", [] { return qvxfixture::HostileStore::getLyingPng (0); } },
    { "PNG of 8 GB running a byte past", [] { return qvxfixture::HostileStore::getLyingPng (4); } },
    { "PNG of 255 bits a sample", [] { return qvxfixture::HostileStore::getLyingPng (5); } },
    { "PNG 4096 x 4096 RGBA 16-bit interlaced",
      [] { return qvxfixture::HostileStore::getLyingPng (qvxfixture::HostileStore::numLyingPngForms - 1); } },
    { "PNG 4096 x 4096 RGBA 8-bit, costliest",
      [] { return qvxfixture::HostileStore::makeCostlyPng (ImageDecoding::maxSide, 8, false); } },
    { "PNG 4096 x 4096 RGBA 8-bit interlaced, costliest",
      [] { return qvxfixture::HostileStore::makeCostlyPng (ImageDecoding::maxSide, 8, true); } },
    { "PNG 3053 x 3053 RGBA 16-bit interlaced, costliest",
      [] { return qvxfixture::HostileStore::makeCostlyPng (3053, 16, true); } },
    { "PNG of 4096 x 4096 with transparency", [] { return makeRealPng (ImageDecoding::maxSide); } },
    { "store thumbnail PNG (200 x 120)",
      [] {
          juce::MemoryBlock data;
          qvxfixture::DemoStore::getDefaultFolder().getChildFile ("images/quillon-eq.png").loadFileAsData (data);
          return std::string (static_cast<const char*> (data.getData()), data.getSize());
      },
      100 },
    { "thumbnail PNG with transparency (200 x 120)",
      [] {
          return encodePng (
              qvxfixture::HostileStore::makeDetailedPicture (200, 120).convertedToFormat (juce::Image::ARGB));
      },
      100 },
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Milliseconds for one decode of bytes (the mean of repeats); valid tells whether it gave an
    image. */
double timeDecode (const std::string& bytes, bool& valid, int repeats = 1)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < repeats; ++i)
        valid = ImageDecoding::decode (bytes.data(), bytes.size()).isValid();

    return (juce::Time::getMillisecondCounterHiRes() - started) / repeats;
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
                ms = timeDecode (bytes, c.decodes, c.repeats);
            else
                baselineMs = timeDecode (baseline, baselineDecodes);
        }

        if (! baselineDecodes)
            state.SkipWithError ("the baseline did not decode");

        times.push_back (ms);
        ratios.push_back (ms / juce::jmax (0.001, baselineMs));
    }

    c.ran = true;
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
        if (c.ran)
            std::printf ("%s: %s in %.2f ms (target at most 1000), %.3f times the baseline: %s\n", c.what,
                         c.decodes ? "decoded" : "refused", c.medianMs, c.ratio,
                         c.medianMs <= 1000.0 ? "met" : "NOT met");

    benchmark::Shutdown();
    return 0;
}
