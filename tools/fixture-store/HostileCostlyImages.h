#pragma once

#include "FixtureStore.h"

#include <atomic>
#include <string>

namespace qvxfixture
{
/** Images that cost a decoder seconds, PNGs that lie, and answers that dribble an image, which the
    hostile store's kinds "costly-images", "lying-pngs" and "dribbling-images" hand out
    (HostileStore.h). */
namespace HostileStore
{
/** The number of scans of makeJpegOfManyScans: one for the DC coefficients of the three
    components, then for each component and each of its 63 AC coefficients a first scan and 13
    refinements, one bit each. */
constexpr int manyScans = 1 + 3 * 63 * 14;

/** A progressive JPEG of side x side pixels (a multiple of 8), plain grey, of its first numScans
    scans (at most manyScans). Every scan refines one coefficient by one bit and is a few bytes
    long, but its decoder walks every block of the picture for it: at 4096 x 4096 all of them are
    186 KB and cost libjpeg 9 s. */
std::string makeJpegOfManyScans (int side, int numScans = manyScans);

/** A PNG of side x side pixels (a grey ramp) with numChunks compressed texts before its image data,
    each textBytes once inflated: "zTXt" chunks, or "iTXt" when international. libpng inflates
    every one: 999 of 8 MB each, an 8 MB file, cost it over 40 s. */
std::string makePngWithTexts (int side, int numChunks, int textBytes, bool international);

/** A PNG of side x side pixels (a grey ramp) whose image data goes on after its last row with
    extraBytes of zeros (a multiple of 1 MB, or less than one), its checksums right: a gigabyte of
    them is a megabyte, and libpng inflates all of it. */
std::string makePngWithLongImageData (int side, juce::int64 extraBytes);

/** The forms of getCostlyImage. */
constexpr int numCostlyForms = 4;

/** The inflated size of the texts of getCostlyImage: 8 MB, just under libpng's limit for one chunk
    (8,000,000 bytes), so that it keeps each text it inflated. */
constexpr int costlyTextBytes = 8000000 - 1000;

/** The images that cost a decoder seconds, made once, by which: the 4096 x 4096 JPEG of manyScans
    scans; PNGs of 64 x 64 with 999 texts of costlyTextBytes each, "zTXt" and "iTXt"; a PNG of
    64 x 64 whose image data inflates to 8 GB after its rows. */
const std::string& getCostlyImage (int which);

/** An RGBA PNG of side x side pixels of 8 or 16 bits a sample, optionally interlaced, as costly to
    decode as any of its shape: a gamma chunk of 2.2 (not sRGB's, so every sample goes through
    libpng's gamma tables), every row filtered by Paeth's predictor, what the predictor leaves
    seeded noise (four bits of each 8-bit sample, two of each 16-bit one), which costs the inflater
    the most. At 4096 x 4096 the 16-bit one, interlaced, whose rows are 134 MB, is the costliest
    PNG of that size. */
std::string makeCostlyPng (int side, int bitDepth, bool interlaced);

/** A PNG of width x height pixels of the bit depth, colour type (a palette of one black entry
    for 3) and interlacing given, every sample 0, made in milliseconds whatever its size: its image
    data is a megabyte of compressed zeros repeated. */
std::string makeZeroPng (int width, int height, int bitDepth, int colourType, bool interlaced);

/** The forms of getLyingPng. */
constexpr int numLyingPngForms = 12;

/** PNGs whose lengths or header lie, PNGs cut in their header, and the costliest PNG of the
    largest size the program decodes, made once, by which:
    - 0 to 3: 47 bytes, a header of 1 x 1 pixels, then a "tEXt", "zTXt", "iTXt" or "sPLT" chunk
      that declares 0x7fffffff bytes (libpng allocates and zeroes them: 2 GB, seconds);
    - 4: the PNG whose image data inflates to 8 GB after its rows (getCostlyImage (3)) without its
      end chunk, its image data chunk's length one byte too long, so that it runs past the data;
    - 5: a header of 4096 x 4096 RGBA pixels of 255 bits a sample, and image data of 2040 MB of
      zeros, what rows of that depth would take;
    - 6 to 10: a PNG of 64 x 64 pixels cut after 24 to 28 bytes, in its header chunk;
    - 11: makeCostlyPng (bigImageSide, 16, true). */
const std::string& getLyingPng (int which);

/** Whether a product image is one of the first rows': an image of the demo's own products, which
    the catalog lists first (the generated products' images are "/images/generated-*"). */
bool isFirstRowsImage (const LoggedRequest& request);

/** What "costly-images" does to an answer: the first rows' images are the costly images, in turn
    (getCostlyImage); the others stay as they are. */
void alterForCostlyImages (const LoggedRequest& request, Reply& reply, std::atomic<int>& count);

/** What "lying-pngs" does to an answer: the first rows' images are the lying PNGs, in turn
    (getLyingPng); the others stay as they are. */
void alterForLyingPngs (const LoggedRequest& request, Reply& reply, std::atomic<int>& count);

/** What "dribbling-images" does to an answer: the first rows' images answer a PNG's signature,
    then one byte every dribbleIntervalMs (never silent for the 30 s the program's floor allows) of
    an announced kilobyte; the others stay as they are. */
constexpr int dribbleIntervalMs = 10000;
void alterForDribblingImages (const LoggedRequest& request, Reply& reply);
} // namespace HostileStore
} // namespace qvxfixture
