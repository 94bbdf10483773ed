#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qvxtest
{
/** An image of one colour. */
inline juce::Image makeImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** image as a PNG that JUCE writes. */
inline std::string encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A file's bytes ("" when it cannot be read). */
inline std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}
} // namespace qvxtest
