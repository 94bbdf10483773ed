#pragma once

#include <juce_graphics/juce_graphics.h>

/** The PNG loader of ImageDecoding (whose header states what it refuses and what it costs): the
    PNG's chunks and header are checked and its cost bounded before libpng's progressive reader is
    given what its pixels need. */
namespace PngLoader
{
/** The width and height that a PNG's header declares; empty for any other data, and for a header
    that is cut short before them. */
juce::Rectangle<int> readDeclaredSize (const juce::uint8* bytes, size_t numBytes);

/** The PNG's pixels (ARGB, premultiplied, when it has transparency, RGB otherwise), or an invalid
    image. */
juce::Image decode (const juce::uint8* bytes, size_t numBytes);
} // namespace PngLoader
