#include "core/ImageDecoding.h"

#include <gtest/gtest.h>

namespace
{
std::string encode (juce::ImageFileFormat&& format, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A PNG's signature and header chunk declaring width x height, then bytes that are no image data. */
std::string pngHeader (juce::uint32 width, juce::uint32 height)
{
    std::string bytes ("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);

    for (auto value : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += (char) ((value >> shift) & 0xff);

    return bytes + std::string ("\x08\x06\0\0\0", 5) + std::string (4000, '\x5a');
}

/** A JPEG's start, an application segment, fill bytes and a frame header declaring width x height. */
std::string jpegHeader (int width, int height, unsigned char frameMarker = 0xc2)
{
    std::string bytes ("\xff\xd8\xff\xe0\0\x06JFIF\xff\xff", 12);
    bytes += (char) frameMarker;
    bytes += std::string ("\0\x11\x08", 3);

    for (auto value : { height, width })
        bytes += (char) ((value >> 8) & 0xff), bytes += (char) (value & 0xff);

    return bytes + std::string (4000, '\0');
}

juce::Rectangle<int> sizeOf (const std::string& bytes)
{
    return ImageDecoding::readDeclaredSize (bytes.data(), bytes.size());
}

bool decodes (const std::string& bytes)
{
    return ImageDecoding::decode (bytes.data(), bytes.size()).isValid();
}
} // namespace

TEST (ImageDecoding, TheSizeComesFromTheHeaderAndOnlyImagesUpToTheLimitAreDecoded)
{
    const auto limit = ImageDecoding::maxSide;
    static const char gif[] =
        "GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;";

    const struct
    {
        const char* what;
        std::string bytes;
        juce::Rectangle<int> size;
        bool decoded;
    } cases[] = {
        { "thumbnail png", encode (juce::PNGImageFormat(), 200, 120), { 200, 120 }, true },
        { "thumbnail jpeg", encode (juce::JPEGImageFormat(), 200, 120), { 200, 120 }, true },
        { "png at the limit", encode (juce::PNGImageFormat(), limit, 2), { limit, 2 }, true },
        { "png one wider", encode (juce::PNGImageFormat(), limit + 1, 2), { limit + 1, 2 }, false },
        { "png one taller", encode (juce::PNGImageFormat(), 2, limit + 1), { 2, limit + 1 }, false },
        { "jpeg one wider", encode (juce::JPEGImageFormat(), limit + 1, 8), { limit + 1, 8 }, false },
        { "png 20000 square", pngHeader (20000, 20000), { 20000, 20000 }, false },
        { "png 60000 square", pngHeader (60000, 60000), { 60000, 60000 }, false },
        { "png beyond int", pngHeader (0xfffffff0u, 1), { 0x7fffffff, 1 }, false },
        { "png without width", pngHeader (0, 100), {}, false },
        { "progressive jpeg 30000 wide", jpegHeader (30000, 20), { 30000, 20 }, false },
        { "jpeg huffman table is no frame", jpegHeader (30000, 20, 0xc4), {}, false },
        { "png cut in its header", encode (juce::PNGImageFormat(), 200, 120).substr (0, 20), {}, false },
        { "jpeg cut before its frame", encode (juce::JPEGImageFormat(), 200, 120).substr (0, 12), {}, false },
        { "gif", std::string (gif, sizeof (gif)), {}, false }, // its size is not read
        { "text", "<html>not found</html>", {}, false },
        { "nothing", "", {}, false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (sizeOf (c.bytes), c.size) << c.what;
        EXPECT_EQ (decodes (c.bytes), c.decoded) << c.what;
    }

    EXPECT_TRUE (ImageDecoding::readDeclaredSize (nullptr, 100).isEmpty());
    EXPECT_FALSE (ImageDecoding::decode (nullptr, 100).isValid());
}
