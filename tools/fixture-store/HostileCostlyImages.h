#pragma once

#include "FixtureStore.h"

#include <atomic>
#include <string>

namespace qvxfixture
{
/** Images that cost a decoder seconds, and answers that dribble an image, which the hostile
    store's kinds "costly-images" and "dribbling-images" hand out (HostileStore.h). */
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

/** Whether a product image is one of the first rows': an image of the demo's own products, which
    the catalog lists first (the generated products' images are "/images/generated-*"). */
bool isFirstRowsImage (const LoggedRequest& request);

/** What "costly-images" does to an answer: the first rows' images are the costly images, in turn
    (getCostlyImage); the others stay as they are. */
void alterForCostlyImages (const LoggedRequest& request, Reply& reply, std::atomic<int>& count);

/** What "dribbling-images" does to an answer: the first rows' images answer a PNG's signature,
    then one byte every dribbleIntervalMs (never silent for the 30 s the program's floor allows) of
    an announced kilobyte; the others stay as they are. */
constexpr int dribbleIntervalMs = 10000;
void alterForDribblingImages (const LoggedRequest& request, Reply& reply);
} // namespace HostileStore
} // namespace qvxfixture
