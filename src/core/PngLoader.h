#pragma once

#include <juce_graphics/juce_graphics.h>

/** PNGs from outside the program, read by libpng's progressive reader once their chunks and
    header are checked and their cost is bounded. libpng is given only what the pixels need.

    Refused, as an invalid image and never part of one:
    - anything but a PNG whose chunks, from its header chunk to its end chunk, are all whole and
      carry the checksum of their type and data: so a flipped bit anywhere up to the end chunk's
      checksum (in a length, a type, data or a checksum, of any chunk), a cut, a chunk that runs
      past the data, and image data chunks that do not follow each other. Bytes after the end
      chunk are no part of the PNG and are not read;
    - a header that the format does not allow: its length, a width or height of 0, a bit depth its
      colour type does not have, a compression, filter or interlace method; and whatever libpng
      refuses, such as a critical chunk it does not know before the image data;
    - a width or height that ImageDecoding::isDecodableSize refuses;
    - a PNG whose decoding costs more than the largest RGBA PNG of 8-bit samples, as its header
      tells (the bytes of its rows once inflated, and its pixels): a 4096 x 4096 PNG of 16-bit
      RGBA is refused, one of 3053 x 3053 decoded.
    A change that keeps every checksum right (a chunk rewritten whole) is no damage that can be
    told: compressed data that still inflates decodes to other pixels, and an optional chunk
    whose content libpng finds wrong (a transparency chunk longer than the palette) is left out,
    as other decoders leave it out.

    What it costs at the most: about as much as a JPEG at JpegLoader::maxScans (a second or so,
    bench/README.md, ImageDecodingBench), and the decoded image beside the data (64 MB at 4096 x
    4096). Texts, times and the other chunks that the pixels do not need never reach libpng (it
    inflates every compressed text it is given), nor does anything after the image data; image
    data after the last row, where a few kilobytes can hold gigabytes, is never inflated.

    On a juce::Thread that has been asked to end, a decode stops at its next 8 KB of image data;
    the image is then invalid, and the caller asks juce::Thread::currentThreadShouldExit() to tell
    it from a damaged one. Any thread may call these. */
namespace PngLoader
{
/** The width and height that a PNG's header declares; empty for any other data, and for a header
    that is cut short before them. */
juce::Rectangle<int> readDeclaredSize (const juce::uint8* bytes, size_t numBytes);

/** The PNG's pixels, or an invalid image for anything refused (see above). ARGB, premultiplied,
    when it has transparency, RGB otherwise, as JUCE's loader gives them, but for two things: its
    16-bit samples are rounded to 8 bits (not cut off), and its gamma chunk is applied, for a
    display of gamma 2.2, as platform decoders and browsers apply it, so the store's artwork looks
    as on its web page. */
juce::Image decode (const juce::uint8* bytes, size_t numBytes);
} // namespace PngLoader
