#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decoding of the images that come from outside the program (the store's product images and the
    copies in the image cache). A PNG of 20000 x 20000 pixels fits into a few hundred kilobytes and
    decodes into gigabytes, so the size is read from the image's header first and an image far
    beyond a thumbnail is not decoded at all. Any thread may call these. */
namespace ImageDecoding
{
/** The largest width or height decoded: twenty times the store's thumbnails, 64 MB at the most. */
constexpr int maxSide = 4096;

/** The width and height a PNG's or a JPEG's header declares (x and y 0); empty for any other data,
    and for a header that is cut short or damaged. */
juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes);

/** The PNG or JPEG image of data when its header declares a size within maxSide a side; an invalid
    image for anything else (other formats included, whose size is not read). */
juce::Image decode (const void* data, size_t numBytes);
} // namespace ImageDecoding
