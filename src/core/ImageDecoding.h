#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decoding of the images that come from outside the program (the store's product images and the
    copies in the image cache). A PNG of 20000 x 20000 pixels fits into a few hundred kilobytes and
    decodes into gigabytes, so the size is read from the image's header first and an image far
    beyond a thumbnail is not decoded at all.

    PNGs go through libpng's simplified interface and JPEGs through libjpeg with an error handler
    that leaves the decoder; JUCE's own loaders return from the libraries' error handlers, and a
    damaged image crashes them. A damaged image (a flipped bit, a cut, a lying length) decodes to an
    invalid image, never to part of one.

    No image costs its decoder more than about a second, whatever its shape: a JPEG of more than
    maxJpegScans scans, and a PNG whose image data inflates far beyond its rows, are refused; a
    PNG's optional chunks that the pixels do not need (texts, most of all) are never read. On a
    juce::Thread that has been asked to end, a decode stops as soon as it can (an invalid image:
    the caller asks juce::Thread::currentThreadShouldExit() to tell it from a damaged one). Any
    thread may call these. */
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
    and for a header that is cut short or damaged. */
juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes);

/** The PNG or JPEG image of data when its header declares a size within maxSide a side and the
    whole image decodes without an error or a warning (but for stray bytes between a JPEG's
    segments, which are skipped) within the bounds of its cost above; an invalid image for anything
    else (other formats included, whose size is not read). The pixels are those JUCE's loaders give (ARGB,
    premultiplied, for a PNG with transparency, RGB otherwise), except that a PNG's gamma chunk is
    applied, for a display of gamma 2.2, as platform decoders and browsers apply it: the store's
    artwork looks as on its web page. */
juce::Image decode (const void* data, size_t numBytes);
} // namespace ImageDecoding
