/*
 * Routes outside image data to a loader: the declared size asks the PNG reader first and falls
 * back to the JPEG reader on an empty answer, while decoding sends only data starting FF D8 to
 * JpegLoader.
 */
#include "core/ImageDecoding.h"

#include "core/JpegLoader.h"
#include "core/PngLoader.h"

namespace ImageDecoding
{
juce::Rectangle<int> readDeclaredSize (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto png = PngLoader::readDeclaredSize (bytes, numBytes);
    return ! png.isEmpty() ? png : JpegLoader::readDeclaredSize (bytes, numBytes);
}

juce::Image decode (const void* data, size_t numBytes)
{
    // Two bytes are needed before the JPEG start marker can be read.
    if (data == nullptr || numBytes < 2)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    return bytes[0] == 0xff && bytes[1] == 0xd8 ? JpegLoader::decode (bytes, numBytes)
                                                : PngLoader::decode (bytes, numBytes);
}
} // namespace ImageDecoding
