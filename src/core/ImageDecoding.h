#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decoding of the images that come from outside the program (the store's product images and the
    copies in the image cache): PNGs through libpng (PngLoader), JPEGs through libjpeg
    (JpegLoader), each with an error handler that leaves the decoder (JUCE's own loaders return from
    the libraries' error handlers, and a damaged image then crashes them).

    Refused, as an invalid image and never part of one:
    - any data but a PNG or a JPEG, and an image wider or taller than maxSide, as its header
      declares it: a PNG of 20000 x 20000 pixels fits into a few hundred kilobytes and decodes into
      gigabytes;
    - a damaged image: a flipped bit, a cut, a lying length; for a PNG also a chunk that runs past
      the data, a header field that the format does not allow (its length, a bit depth its colour
      type does not have, a compression, filter or interlace method), and image data chunks that
      do not follow each other;
    - an image whose decoding costs more than about a second, as its header tells: a JPEG of more
      than maxJpegScans scans, a PNG whose rows cost more than those of the largest RGBA PNG of
      8-bit samples (so a 4096 x 4096 PNG of 16-bit RGBA is refused, one of 3053 x 3053 decoded).

    What decoding costs at the most: a second or so here, the costliest PNG taken no more than the
    JPEG at the scan limit (figures in bench/README.md, ImageDecodingBench), and the decoded image
    beside the data (64 MB at 4096 x 4096); nothing is read past the bytes given. A PNG's texts and
    the other chunks that its pixels do not need are never handed to libpng, and its image data
    after the last row, where a few kilobytes can hold gigabytes, is never inflated.

    On a juce::Thread that has been asked to end, a decode stops at its next look: a JPEG's at its
    next row of blocks, a PNG's at its next 8 KB of data (tens of milliseconds at the most). The
    image is then invalid: the caller asks juce::Thread::currentThreadShouldExit() to tell it from
    a damaged one. Any thread may call these. */
namespace ImageDecoding
{
/** The largest width or height decoded: twenty times the store's thumbnails, 64 MB at the most. */
constexpr int maxSide = 4096;

/** The most scans a JPEG may have. libjpeg walks every block of the picture for each scan of a
    progressive JPEG, about 3.4 ms a scan at 4096 x 4096 (on top of some 0.4 s for the first), even
    for a scan of a few bytes: 2647 such scans, 186 KB, cost 9 s. At 100 the worst costs about
    0.9 s, and real progressive JPEGs pass with room to spare: libjpeg's own script writes 10
    scans, optimising encoders a few dozen at most. */
constexpr int maxJpegScans = 100;

/** The width and height a PNG's or a JPEG's header declares (x and y 0); empty for any other data,
    and for a header that is cut short or damaged before them. */
juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes);

/** The PNG or JPEG image of data, or an invalid image for anything refused (see above). The pixels
    are those JUCE's loaders give (ARGB, premultiplied, for a PNG with transparency, RGB
    otherwise; 16-bit PNG samples rounded to 8 bits), except that a PNG's gamma chunk is applied,
    for a display of gamma 2.2, as platform decoders and browsers apply it: the store's artwork
    looks as on its web page. */
juce::Image decode (const void* data, size_t numBytes);
} // namespace ImageDecoding
