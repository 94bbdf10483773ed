#pragma once

#include "FixtureStore.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace qvxfixture
{
/** Images that the hostile store's kinds hand out (HostileStore.h), and the damage they carry. */
namespace HostileStore
{
/** A picture with detail everywhere (gradients under seeded noise), as photographs and artwork
    have: its PNG or JPEG is as large, and as slow to decode, as a real one of its size. */
juce::Image makeDetailedPicture (int width, int height, int seed = 1);

/** image as a JPEG that libjpeg writes at quality (1 to 100): baseline, or progressive (its
    scans refine the whole picture in turn, as large artwork on the web often comes). */
std::string makeJpeg (const juce::Image& image, int quality, bool progressive);

/** A damaged copy of an image, with what was done to it. */
struct DamagedImage
{
    juce::String what;
    std::string bytes;

    /** Whether a decoder can tell the damage: a cut, a wrong checksum or length, a broken
        structure. A flipped bit in a JPEG's compressed data, or in a PNG's whose checksum was made
        to fit, may still decode (to other pixels). */
    bool detectable;
};

/** The damaged forms of a PNG or a JPEG (nothing for other bytes). A PNG: a flipped bit in each
    chunk's checksum, cuts in the signature, in the header, in and after the image data and in the
    end chunk, flipped bits in the compressed data (with the checksum made to fit, so the damage
    reaches the decompressor, and without), and lying chunk lengths (too long, too short, beyond
    any file). A JPEG: cuts in the header, in the first scan and before its end, lying segment
    lengths, and flipped bits in the first scan's entropy-coded data and in a marker. */
std::vector<DamagedImage> damageImage (const std::string& image);

/** image with one to four seeded changes: flipped bits, a byte overwritten, bytes inserted or
    removed, a cut. */
std::string mutateImage (const std::string& image, juce::Random& random);

/** What "damaged-images" does to an answer: a product image becomes, by its path, one of the
    damaged forms of itself or of the same picture as a progressive JPEG, or a seeded mutation of
    either. */
void alterForDamagedImages (const LoggedRequest& request, Reply& reply);

/** The side of the images of "big-images": the largest the program decodes. */
constexpr int bigImageSide = 4096;

/** A bigImageSide square progressive JPEG of a detailed picture, as stores serve full-size artwork:
    a few megabytes that decode to 64 MB. Made once. */
const std::string& getBigImage();

/** What "big-images" does to an answer: every product image is getBigImage(). */
void alterForBigImages (const LoggedRequest& request, Reply& reply);

/** The numBytes lowest bytes of value, the highest first, as PNGs and JPEGs store numbers. */
std::string bigEndian (juce::uint32 value, int numBytes = 4);

/** A PNG chunk: its length, its type and data, and their checksum. */
std::string makePngChunk (const std::string& type, const std::string& data);

/** A black PNG of width x height pixels, one bit a pixel, whose image data holds its first rows
    only, as many as fit into about 50 MB before compression (all of them for 20000 x 20000). */
std::string makeBlackPng (int width, int height);

} // namespace HostileStore
} // namespace qvxfixture
