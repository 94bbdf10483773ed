#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decoding of the images that come from outside the program (the store's product images and the
    copies in the image cache). A PNG of 20000 x 20000 pixels fits into a few hundred kilobytes and
    decodes into gigabytes, so the size is read from the image's header first and an image far
    beyond a thumbnail is not decoded at all.

    PNGs go through libpng's simplified interface and JPEGs through libjpeg with an error handler
    that leaves the decoder; JUCE's own loaders return from the libraries' error handlers, and a
    damaged image crashes them. A damaged image (a flipped bit, a cut, a lying length) decodes to an
    invalid image, never to part of one. Any thread may call these. */
namespace ImageDecoding
{
/** The largest width or height decoded: twenty times the store's thumbnails, 64 MB at the most. */
constexpr int maxSide = 4096;

/** The width and height a PNG's or a JPEG's header declares (x and y 0); empty for any other data,
    and for a header that is cut short or damaged. */
juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes);

/** The PNG or JPEG image of data when its header declares a size within maxSide a side and the
    whole image decodes without an error or a warning (but for stray bytes between a JPEG's
    segments, which are skipped); an invalid image for anything else (other
    formats included, whose size is not read). The pixels are those JUCE's loaders give (ARGB,
    premultiplied, for a PNG with transparency, RGB otherwise), except that a PNG's gamma chunk is
    applied, for a display of gamma 2.2, as platform decoders and browsers apply it: the store's
    artwork looks as on its web page. */
juce::Image decode (const void* data, size_t numBytes);
} // namespace ImageDecoding
