#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decoding of the images that come from outside the program (the store's product images and the
    copies in the image cache): a JPEG through JpegLoader, anything else through PngLoader, which
    takes PNGs only. JUCE's own loaders return from the libraries' error handlers, and a damaged
    image then crashes them. What each format's loader refuses, what it costs and how it stops on a
    thread asked to end is in its own header. Any thread may call these. */
namespace ImageDecoding
{
/** The largest width or height decoded: twenty times the store's thumbnails, 64 MB at the most. A
    PNG of 20000 x 20000 pixels fits into a few hundred kilobytes and would decode into gigabytes. */
constexpr int maxSide = 4096;

/** Whether an image of width x height pixels is decoded: from 1 to maxSide pixels on each side.
    Each loader asks it of the size its decoder reads, before it makes the image. */
constexpr bool isDecodableSize (juce::int64 width, juce::int64 height)
{
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide;
}

/** The width and height a PNG's or a JPEG's header declares (x and y 0); empty for any other data,
    and for a header that is cut short or damaged before them. */
juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes);

/** The PNG or JPEG image of data, or an invalid image for anything its loader refuses
    (PngLoader::decode, JpegLoader::decode). */
juce::Image decode (const void* data, size_t numBytes);
} // namespace ImageDecoding
