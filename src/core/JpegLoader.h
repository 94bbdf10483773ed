#pragma once

#include <juce_graphics/juce_graphics.h>

/** The JPEG loader of ImageDecoding (whose header states what it refuses and what it costs):
    libjpeg with an error handler that leaves the decoder, and a progress monitor that bounds its
    cost and stops it on a thread asked to end. */
namespace JpegLoader
{
/** The width and height of the first frame header, read as libjpeg reads the segments before it;
    empty when there is none, or the data is no JPEG or damaged before it. */
juce::Rectangle<int> readDeclaredSize (const juce::uint8* bytes, size_t numBytes);

/** The JPEG's pixels (RGB, as JUCE's loader gives them), or an invalid image. */
juce::Image decode (const juce::uint8* bytes, size_t numBytes);
} // namespace JpegLoader
