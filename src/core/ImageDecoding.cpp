#include "core/ImageDecoding.h"

#include <limits>

namespace ImageDecoding
{
namespace
{
juce::uint32 readBigEndian (const juce::uint8* bytes, int numBytes)
{
    juce::uint32 value = 0;

    for (int i = 0; i < numBytes; ++i)
        value = (value << 8) | bytes[i];

    return value;
}

juce::Rectangle<int> makeSize (juce::uint32 width, juce::uint32 height)
{
    constexpr auto largest = (juce::uint32) std::numeric_limits<int>::max();
    return { (int) juce::jmin (width, largest), (int) juce::jmin (height, largest) };
}

juce::Rectangle<int> readPngSize (const juce::uint8* bytes, size_t numBytes)
{
    // The signature, then the header chunk, which must come first: its length, "IHDR", the width
    // and the height.
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    if (numBytes < 24 || memcmp (bytes, signature, sizeof (signature)) != 0 || memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};

    return makeSize (readBigEndian (bytes + 16, 4), readBigEndian (bytes + 20, 4));
}

juce::Rectangle<int> readJpegSize (const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return {};

    // The segments up to the first frame header, which holds the size, as the decoder reads them.
    size_t position = 2;

    while (position + 1 < numBytes)
    {
        if (bytes[position] != 0xff)
            return {};

        // Any number of fill bytes before a marker.
        while (position + 1 < numBytes && bytes[position + 1] == 0xff)
            ++position;

        if (position + 1 >= numBytes)
            return {};

        const auto marker = bytes[position + 1];
        position += 2;

        // Markers without a segment.
        if (marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue;

        // The image data or its end before any frame header.
        if (marker == 0xd9 || marker == 0xda || position + 2 > numBytes)
            return {};

        const auto length = (size_t) readBigEndian (bytes + position, 2);

        // The frame headers are 0xc0 to 0xcf but for the Huffman (c4) and arithmetic coding (cc)
        // tables and the reserved c8: precision, height, width.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            if (length < 7 || position + 7 > numBytes)
                return {};

            return makeSize (readBigEndian (bytes + position + 5, 2), readBigEndian (bytes + position + 3, 2));
        }

        if (length < 2)
            return {};

        position += length;
    }

    return {};
}
} // namespace

juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto png = readPngSize (bytes, numBytes);
    return ! png.isEmpty() ? png : readJpegSize (bytes, numBytes);
}

juce::Image decode (const void* data, size_t numBytes)
{
    const auto size = readDeclaredSize (data, numBytes);

    if (size.isEmpty() || size.getWidth() > maxSide || size.getHeight() > maxSide)
        return {};

    return juce::ImageFileFormat::loadFrom (data, numBytes);
}
} // namespace ImageDecoding
