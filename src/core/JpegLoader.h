#pragma once

#include <juce_graphics/juce_graphics.h>

/** JPEGs from outside the program, read by libjpeg with an error handler that leaves the decoder
    (libjpeg requires that it never returns) and a progress monitor that bounds its cost.

    Refused, as an invalid image:
    - whatever libjpeg finds damaged: a cut, a lying segment length, a corrupt scan, a marker it
      does not know; its warnings count as errors, but for stray bytes between two segments, which
      it skips (some encoders leave them, and every decoder shows such an image);
    - a width or height that ImageDecoding::isDecodableSize refuses, as libjpeg reads the frame
      header;
    - a JPEG of more than maxScans scans.
    A JPEG carries no checksum: a flipped bit in its compressed data that leaves a stream libjpeg
    can read decodes, to other pixels. Only damage that libjpeg can tell is refused.

    What it costs at the most: about a second at maxScans scans of a 4096 x 4096 picture
    (bench/README.md, ImageDecodingBench), and the decoded image and a row beside the data.

    On a juce::Thread that has been asked to end, a decode stops at its next row of blocks; the
    image is then invalid, and the caller asks juce::Thread::currentThreadShouldExit() to tell it
    from a damaged one. Any thread may call these. */
namespace JpegLoader
{
/** The most scans a JPEG may have (libjpeg-turbo's advice for JPEGs from outside). For each scan
    of a progressive JPEG libjpeg walks every block of the picture, however few bytes the scan
    has; real progressive JPEGs have ten (libjpeg's own script) to a few dozen. */
constexpr int maxScans = 100;

/** The width and height of the first frame header, found as libjpeg finds it; empty when there is
    none, or the data is no JPEG or damaged before it. */
juce::Rectangle<int> readDeclaredSize (const juce::uint8* bytes, size_t numBytes);

/** The JPEG's pixels (RGB, as JUCE's loader gives them), or an invalid image for anything refused
    (see above). */
juce::Image decode (const juce::uint8* bytes, size_t numBytes);
} // namespace JpegLoader
