#include "core/ImageDecoding.h"
#include "core/JpegLoader.h"

#include "HostileCostlyImages.h"
#include "HostileImages.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>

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

/** jpeg with a stuffed zero (FF 00) and two bytes after its start, then an application segment
    that holds a frame header of 8 x 8: a walk that takes FF 00 for a segment of that length lands
    on the 8 x 8 frame header; libjpeg skips them as data and reads the frame header that follows. */
std::string withDecoyFrame (std::string jpeg)
{
    static const char decoy[] = "\xff\x00\x00\x06"
                                "\xff\xe1\x00\x15"
                                "\xff\xc0\x00\x11\x08\x00\x08\x00\x08\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00";
    return jpeg.insert (2, std::string (decoy, sizeof (decoy) - 1));
}

juce::Rectangle<int> sizeOf (const std::string& bytes)
{
    return ImageDecoding::readDeclaredSize (bytes.data(), bytes.size());
}

bool decodes (const std::string& bytes)
{
    return ImageDecoding::decode (bytes.data(), bytes.size()).isValid();
}

juce::Image decode (const std::string& bytes)
{
    return ImageDecoding::decode (bytes.data(), bytes.size());
}

/** A PNG that libpng writes: width x height pixels of the colour type and bit depth, each sample
    from sample (x, y, channel), optionally interlaced, with a palette and its transparency, and
    with a gamma chunk when gamma is more than 0. */
std::string writePng (int width, int height, int colourType, int bitDepth, bool interlaced,
                      const std::function<int (int, int, int)>& sample, int numPaletteEntries = 0, double gamma = 0)
{
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    std::string out;
    png_set_write_fn (
        png, &out,
        [] (png_structp p, png_bytep data, size_t size) {
            static_cast<std::string*> (png_get_io_ptr (p))->append (reinterpret_cast<const char*> (data), size);
        },
        nullptr);
    // Several image data chunks, as large images have.
    png_set_compression_buffer_size (png, 1024);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, bitDepth, colourType,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);

    std::vector<png_color> palette ((size_t) numPaletteEntries);
    std::vector<png_byte> paletteAlpha ((size_t) numPaletteEntries);

    for (int i = 0; i < numPaletteEntries; ++i)
    {
        palette[(size_t) i] = { (png_byte) (i * 16), (png_byte) (255 - i * 8), (png_byte) (i * 5) };
        paletteAlpha[(size_t) i] = (png_byte) (i * 17);
    }

    if (numPaletteEntries > 0)
    {
        png_set_PLTE (png, info, palette.data(), numPaletteEntries);
        png_set_tRNS (png, info, paletteAlpha.data(), numPaletteEntries, nullptr);
    }

    png_text text {};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*> ("Comment");
    text.text = const_cast<char*> ("an optional chunk");
    png_set_text (png, info, &text, 1);

    if (gamma > 0)
        png_set_gAMA (png, info, gamma);

    png_write_info (png, info);

    const auto channels = png_get_channels (png, info);
    const auto rowBytes = png_get_rowbytes (png, info);
    std::vector<std::vector<png_byte>> rows ((size_t) height, std::vector<png_byte> (rowBytes, 0));
    std::vector<png_bytep> rowPointers;

    for (int y = 0; y < height; ++y)
    {
        auto& row = rows[(size_t) y];

        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                const auto value = sample (x, y, c);
                const auto index = (size_t) (x * channels + c);

                if (bitDepth == 16)
                    row[index * 2] = (png_byte) (value >> 8), row[index * 2 + 1] = (png_byte) value;
                else if (bitDepth == 8)
                    row[index] = (png_byte) value;
                else
                    row[index * (size_t) bitDepth / 8] |=
                        (png_byte) (value << (8 - bitDepth - (int) (index * (size_t) bitDepth % 8)));
            }
        }

        rowPointers.push_back (row.data());
    }

    png_write_image (png, rowPointers.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}

/** The largest difference between two images of one size and format in any byte of their pixels
    (premultiplied, as they are kept). */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int i = 0; i < first.pixelStride; ++i)
                largest =
                    juce::jmax (largest, std::abs (first.getPixelPointer (x, y)[i] - second.getPixelPointer (x, y)[i]));

    return largest;
}

std::string encode (const juce::Image& image, juce::ImageFileFormat&& format)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** The image of a copy of bytes in a block of their own size, so that a read past them is a read
    past the block (which the sanitizer build reports). */
juce::Image decodeExactly (const std::string& bytes)
{
    const std::vector<juce::uint8> copy (bytes.begin(), bytes.end());
    return ImageDecoding::decode (copy.data(), copy.size());
}

/** png, an 8 x 8 PNG of makeZeroPng, with the fields of its header chunk replaced (its checksum
    made to fit, so that the fields are the damage): the width and height, then bit depth, colour
    type, compression, filter and interlace method. */
std::string withHeader (const std::string& png, juce::uint32 width, juce::uint32 height,
                        std::initializer_list<int> fields)
{
    namespace Hostile = qvxfixture::HostileStore;
    std::string header = Hostile::bigEndian (width) + Hostile::bigEndian (height);

    for (auto field : fields)
        header += (char) field;

    return png.substr (0, 8) + Hostile::makePngChunk ("IHDR", header) + png.substr (8 + 12 + 13);
}

/** Pictures of a row image's size (100 x 60): a PNG, one with transparency, and JPEGs, baseline
    and progressive. */
std::vector<std::pair<juce::String, std::string>> realImages()
{
    const auto picture = qvxfixture::HostileStore::makeDetailedPicture (100, 60);
    return { { "png", encode (picture, juce::PNGImageFormat()) },
             { "png with transparency",
               writePng (100, 60, PNG_COLOR_TYPE_RGBA, 8, false,
                         [] (int x, int y, int c) { return c == 3 ? x * 2 : (x * y + c) % 256; }) },
             { "baseline jpeg", qvxfixture::HostileStore::makeJpeg (picture, 85, false) },
             { "progressive jpeg", qvxfixture::HostileStore::makeJpeg (picture, 85, true) } };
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
        // libjpeg looks for the next marker past stray bytes and a stuffed zero (FF 00), so the
        // frame header behind the application segment is not the one it reads.
        { "jpeg at the limit behind a decoy frame",
          withDecoyFrame (encode (juce::JPEGImageFormat(), limit, 8)),
          { limit, 8 },
          true },
        { "jpeg one wider behind a decoy frame",
          withDecoyFrame (encode (juce::JPEGImageFormat(), limit + 1, 8)),
          { limit + 1, 8 },
          false },
        // A segment length below 2 skips nothing: libjpeg reads on after it.
        { "jpeg with a comment of length 0",
          [] {
              auto bytes = encode (juce::JPEGImageFormat(), 200, 120);
              return bytes.insert (2, std::string ("\xff\xfe\0\0", 4));
          }(),
          { 200, 120 },
          true },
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

TEST (ImageDecoding, ImagesDecodeToThePixelsJuceGaveThem)
{
    // The pixels JUCE's loaders give, in the same format, for every kind of PNG (JUCE's PNG loader
    // is safe with whole images) and for JPEGs; a PNG made for a gamma other
    // than sRGB's excepted (APngsGammaChunkIsAppliedAsPlatformDecodersAndBrowsersApplyIt).
    const auto gradient = [] (int x, int y, int c) { return (x * 7 + y * 3 + c * 50) % 256; };
    const auto wide = [] (int x, int y, int c) { return ((x * 977 + y * 131 + c * 4099) * 37) % 65536; };
    const auto bits = [] (int x, int y, int) { return (x + y) % 2; };
    const auto index = [] (int x, int y, int) { return (x + y) % 16; };
    const auto alpha = [] (int x, int y, int c) { return c == 3 ? (x * 9) % 256 : (x * y + c) % 256; };
    const auto greyAlpha = [] (int x, int y, int c) { return c == 1 ? (y * 21) % 256 : (x * 3) % 256; };

    const struct
    {
        const char* what;
        std::string bytes;
        int largestDifference = 0;
    } cases[] = {
        { "rgb", writePng (40, 30, PNG_COLOR_TYPE_RGB, 8, false, gradient) },
        { "rgb interlaced", writePng (40, 30, PNG_COLOR_TYPE_RGB, 8, true, gradient) },
        { "rgba", writePng (40, 30, PNG_COLOR_TYPE_RGBA, 8, false, alpha) },
        { "grey", writePng (40, 30, PNG_COLOR_TYPE_GRAY, 8, false, gradient) },
        { "grey with alpha", writePng (40, 30, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, greyAlpha) },
        { "grey, one bit a pixel", writePng (41, 30, PNG_COLOR_TYPE_GRAY, 1, false, bits) },
        { "palette with transparency", writePng (40, 30, PNG_COLOR_TYPE_PALETTE, 8, false, index, 16) },
        { "palette, four bits a pixel", writePng (41, 30, PNG_COLOR_TYPE_PALETTE, 4, false, index, 16) },
        { "rgb with sRGB's gamma", writePng (40, 30, PNG_COLOR_TYPE_RGB, 8, false, gradient, 0, 1 / 2.2) },
        { "rgba with sRGB's gamma", writePng (40, 30, PNG_COLOR_TYPE_RGBA, 8, false, alpha, 0, 0.45455) },
        // libpng rounds 16-bit samples to 8 bits where JUCE's loader cut off their low byte: a step
        // at most, two once a rounded colour is multiplied by a rounded alpha.
        { "rgb, 16 bits a sample", writePng (40, 30, PNG_COLOR_TYPE_RGB, 16, false, wide), 1 },
        { "rgba, 16 bits a sample", writePng (40, 30, PNG_COLOR_TYPE_RGBA, 16, false, wide), 2 },
        { "rgba, 16 bits a sample, interlaced", writePng (40, 30, PNG_COLOR_TYPE_RGBA, 16, true, wide), 2 },
        { "grey, 16 bits a sample, interlaced", writePng (40, 30, PNG_COLOR_TYPE_GRAY, 16, true, wide), 1 },
        // Interlaced images too small for some of the seven passes.
        { "rgba interlaced, 1 x 1", writePng (1, 1, PNG_COLOR_TYPE_RGBA, 8, true, alpha) },
        { "rgb interlaced, 3 x 2", writePng (3, 2, PNG_COLOR_TYPE_RGB, 8, true, gradient) },
        { "palette interlaced, 5 x 9", writePng (5, 9, PNG_COLOR_TYPE_PALETTE, 8, true, index, 16) },
        { "juce's own png", encode (qvxfixture::HostileStore::makeDetailedPicture (100, 60), juce::PNGImageFormat()) },
        { "juce's own jpeg",
          encode (qvxfixture::HostileStore::makeDetailedPicture (100, 60), juce::JPEGImageFormat()) },
        { "progressive jpeg",
          qvxfixture::HostileStore::makeJpeg (qvxfixture::HostileStore::makeDetailedPicture (99, 61), 90, true) },
        // Some encoders leave a few bytes between two of a JPEG's segments; the image is whole
        // (libjpeg warns of "extraneous bytes before marker" and skips them).
        { "jpeg with stray bytes between segments",
          [] {
              auto bytes = encode (qvxfixture::HostileStore::makeDetailedPicture (100, 60), juce::JPEGImageFormat());
              return bytes.insert (bytes.find ("\xff\xda"), std::string ("\x00\x11\x22", 3));
          }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto ours = decode (c.bytes);
        const auto juces = juce::ImageFileFormat::loadFrom (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (ours.isValid());
        ASSERT_TRUE (juces.isValid());
        ASSERT_EQ (ours.getBounds(), juces.getBounds());
        EXPECT_EQ (ours.getFormat(), juces.getFormat());

        EXPECT_LE (largestDifference (ours, juces), c.largestDifference);
    }
}

TEST (ImageDecoding, APngsGammaChunkIsAppliedAsPlatformDecodersAndBrowsersApplyIt)
{
    // A gamma chunk says how a PNG's samples encode light. macOS's decoder and browsers show them
    // for a display of gamma 2.2 (what sRGB approximates), so the store's artwork looks as on its
    // web page; JUCE's loader ignores the chunk (a linear 0x80 stays 0x80, not 0xba).
    const struct
    {
        const char* what;
        double gamma;
    } gammas[] = { { "sRGB's", 1 / 2.2 }, { "linear", 1.0 }, { "an older display's 1.8", 1 / 1.8 } };

    for (const auto& g : gammas)
    {
        for (const auto colourType : { PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA })
        {
            SCOPED_TRACE (juce::String (g.what) + (colourType == PNG_COLOR_TYPE_RGBA ? ", half transparent" : ""));
            const auto ramp = [] (int x, int, int c) { return c == 3 ? 128 : x; };
            const auto image = decode (writePng (256, 1, colourType, 8, false, ramp, 0, g.gamma));
            ASSERT_TRUE (image.isValid());
            int largest = 0;

            for (int x = 0; x < 256; ++x)
            {
                const auto shown = juce::roundToInt (255 * std::pow (x / 255.0, 1 / (2.2 * g.gamma)));
                const auto pixel = image.getPixelAt (x, 0);
                largest = juce::jmax (largest, std::abs (pixel.getRed() - shown), std::abs (pixel.getGreen() - shown),
                                      std::abs (pixel.getBlue() - shown));
                EXPECT_EQ (pixel.getAlpha(), colourType == PNG_COLOR_TYPE_RGBA ? 128 : 255) << x;
            }

            // A step for libpng's tables, two once a colour is kept multiplied by its alpha.
            EXPECT_LE (largest, colourType == PNG_COLOR_TYPE_RGBA ? 2 : 1);
        }
    }
}

TEST (ImageDecoding, ADamagedImageIsNoImage)
{
    // Each form of damage crashes JUCE's loaders (a flipped bit in a PNG's image data checksum, a
    // cut in its image data, a flipped bit in its compressed data) or may: they all decode to no
    // image where the damage can be told, and never to a crash.
    for (const auto& [kind, original] : realImages())
    {
        const auto damaged = qvxfixture::HostileStore::damageImage (original);
        ASSERT_GE (damaged.size(), 12u) << kind;

        for (const auto& form : damaged)
        {
            SCOPED_TRACE (kind + ": " + form.what);
            const auto image = decode (form.bytes);

            if (form.detectable)
            {
                EXPECT_FALSE (image.isValid());
            }
            else if (image.isValid())
            {
                EXPECT_EQ (image.getBounds(), decode (original).getBounds());
            }
        }
    }
}

TEST (ImageDecoding, EveryFlippedBitAndEveryCutOfAPngIsNoImage)
{
    // Each chunk's checksum covers its type and data. libpng warns of an optional chunk whose
    // checksum is wrong and leaves the chunk out: a flipped bit in the palette's transparency
    // would give an opaque image, one in the gamma chunk other colours. A flipped bit in a chunk's
    // type makes it a chunk libpng does not know, and one it never checks; a cut before the end
    // chunk leaves whole image data. Every bit of this PNG, from its signature to its end chunk's
    // checksum, and every cut of it, is tried.
    const auto index = [] (int x, int y, int) { return (x + y) % 16; };
    const auto png = writePng (12, 10, PNG_COLOR_TYPE_PALETTE, 8, false, index, 16, 1 / 1.8);
    ASSERT_TRUE (decode (png).isValid());

    for (const auto* type : { "PLTE", "tRNS", "gAMA", "tEXt", "IDAT", "IEND" })
        ASSERT_NE (png.find (type), std::string::npos) << type;

    for (size_t at = 0; at < png.size(); ++at)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            auto flipped = png;
            flipped[at] = (char) (flipped[at] ^ (1 << bit));
            EXPECT_FALSE (decodeExactly (flipped).isValid()) << "bit " << bit << " of byte " << at;
        }

        EXPECT_FALSE (decodeExactly (png.substr (0, at)).isValid()) << "cut at " << at;
    }
}

TEST (ImageDecoding, SeededMutationsOfRealImagesNeverCrashTheDecoder)
{
    // A few thousand: one to four flipped bits, changed bytes, insertions, removals or cuts each.
    juce::Random random (40);
    int decoded = 0, refused = 0;

    for (const auto& [kind, original] : realImages())
    {
        for (int i = 0; i < 1000; ++i)
        {
            const auto image = decode (qvxfixture::HostileStore::mutateImage (original, random));
            (image.isValid() ? decoded : refused)++;

            if (image.isValid())
            {
                ASSERT_TRUE (image.getWidth() <= ImageDecoding::maxSide && image.getHeight() <= ImageDecoding::maxSide)
                    << kind << " " << i;
            }
        }
    }

    // Most of them are refused; some damage cannot be told and decodes to other pixels.
    EXPECT_GT (refused, decoded);
}

TEST (ImageDecoding, AJpegOfMoreScansThanTheLimitIsNoImage)
{
    // Each scan of a progressive JPEG costs its decoder a walk over every block of the picture,
    // however few its bytes: the same plain grey picture, cut after more and more scans.
    namespace Hostile = qvxfixture::HostileStore;

    const struct
    {
        int scans;
        bool decoded;
    } cases[] = {
        { 1, true }, { JpegLoader::maxScans, true }, { JpegLoader::maxScans + 1, false }, { Hostile::manyScans, false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scans);
        const auto image = decode (Hostile::makeJpegOfManyScans (64, c.scans));
        ASSERT_EQ (image.isValid(), c.decoded);

        if (c.decoded)
        {
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (64, 64));
            EXPECT_EQ (image.getPixelAt (10, 50), juce::Colour (0xff808080));
        }
    }
}

TEST (ImageDecoding, APngIsReadWithoutTheChunksItsPixelsDoNotNeedNorItsImageDataAfterItsRows)
{
    // libpng inflates every compressed text it is given, and image data for as long as it is
    // handed some. What the pixels need is read; the texts, the image data after the rows and
    // everything after the image data are never inflated.
    namespace Hostile = qvxfixture::HostileStore;
    const auto plain = Hostile::makePngWithTexts (64, 0, 0, false);
    const auto textsBefore = Hostile::makePngWithTexts (64, 20, 1 << 20, true);
    const auto pixels = decode (plain);
    ASSERT_TRUE (pixels.isValid());

    // A text between two image data chunks, where the format allows none: no image.
    const auto idat = plain.find ("IDAT") - 4;
    const auto data = plain.substr (idat + 8, (size_t) juce::ByteOrder::bigEndianInt (plain.data() + idat));
    const auto afterImageData = idat + 12 + data.size();
    const auto split = plain.substr (0, idat) + Hostile::makePngChunk ("IDAT", data.substr (0, data.size() / 2))
        + Hostile::makePngChunk ("tEXt", std::string ("a\0b", 3))
        + Hostile::makePngChunk ("IDAT", data.substr (data.size() / 2)) + plain.substr (afterImageData);

    // The texts of the costliest PNG with texts, after the image data instead.
    const auto& costlyTexts = Hostile::getCostlyImage (1);
    const auto costlyIdat = costlyTexts.find ("IDAT") - 4;
    const auto costlyIend = costlyTexts.size() - 12;
    const auto textsAfter = costlyTexts.substr (0, costlyTexts.find ("zTXt") - 4)
        + costlyTexts.substr (costlyIdat, costlyIend - costlyIdat)
        + costlyTexts.substr (costlyTexts.find ("zTXt") - 4, costlyIdat - (costlyTexts.find ("zTXt") - 4))
        + costlyTexts.substr (costlyIend);

    const struct
    {
        const char* what;
        std::string bytes;
        bool decoded;
    } cases[] = {
        { "20 compressed texts of 1 MB", textsBefore, true },
        { "999 compressed texts of 8 MB after the image data", textsAfter, true },
        { "a little image data after the rows", Hostile::makePngWithLongImageData (64, 64 * 1024), true },
        { "2 MB of image data after the rows", Hostile::makePngWithLongImageData (64, 2 << 20), true },
        { "8 GB of image data after the rows", Hostile::getCostlyImage (3), true },
        { "a text between two image data chunks", split, false },
        // libpng refuses a critical chunk it does not know: only one it is given counts.
        { "an unknown critical chunk before the image data",
          plain.substr (0, idat) + Hostile::makePngChunk ("QXYZ", "x") + plain.substr (idat), false },
        { "an unknown critical chunk after the image data",
          plain.substr (0, afterImageData) + Hostile::makePngChunk ("QXYZ", "x") + plain.substr (afterImageData),
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = decode (c.bytes);
        ASSERT_EQ (image.isValid(), c.decoded);

        if (c.decoded)
        {
            EXPECT_EQ (largestDifference (image, pixels), 0);
        }
    }
}

TEST (ImageDecoding, APngWhoseLengthsOrHeaderLieIsNoImageAndNothingPastItsDataIsRead)
{
    // libpng allocates and zeroes the length a chunk declares (2 GB for the 47 bytes below), reads
    // image data that runs past the data for as long as it inflates (8 GB, tens of seconds), and
    // takes a header's bit depth for the size of the rows; a header cut short invites a read past
    // its end. Each is no image, read from a block of its own size.
    namespace Hostile = qvxfixture::HostileStore;
    const auto rgba = Hostile::makeZeroPng (8, 8, 8, 6, false);
    const auto iend = rgba.size() - 12;
    const auto idat = rgba.find ("IDAT") - 4;
    const auto start = rgba.substr (0, 8 + 12 + 13);
    const auto oneByOne =
        rgba.substr (0, 8) + Hostile::makePngChunk ("IHDR", std::string ("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13));

    const struct
    {
        juce::String what;
        std::string bytes;
        bool decoded;
    } cases[] = {
        { "the PNG as it is", rgba, true },
        { "bytes after its end chunk", rgba + "trailing bytes", true },
        { "a tEXt chunk of 0x7fffffff bytes after a 1 x 1 header, 47 bytes",
          oneByOne + Hostile::bigEndian (0x7fffffff) + "tEXt" + std::string ("Title\0", 6), false },
        { "the same as zTXt", oneByOne + Hostile::bigEndian (0x7fffffff) + "zTXt" + std::string ("Title\0", 6), false },
        { "the same as iTXt", oneByOne + Hostile::bigEndian (0x7fffffff) + "iTXt" + std::string ("Title\0", 6), false },
        { "the same as sPLT", oneByOne + Hostile::bigEndian (0x7fffffff) + "sPLT" + std::string ("Title\0", 6), false },
        { "a tEXt chunk of 0x7fffffff bytes after the image data",
          rgba.substr (0, iend) + Hostile::bigEndian (0x7fffffff) + "tEXt" + std::string ("Title\0", 6), false },
        { "8 GB of image data that runs a byte past the data",
          [] {
              auto png = Hostile::makePngWithLongImageData (64, (juce::int64) 8 << 30);
              png.resize (png.size() - 12);
              const auto at = png.find ("IDAT") - 4;
              return png.replace (at, 4, Hostile::bigEndian ((juce::uint32) (png.size() - at - 12 + 1)));
          }(),
          false },
        { "the end chunk's length 1", rgba.substr (0, iend) + Hostile::bigEndian (1) + "IEND" + std::string (4, '\0'),
          false },
        { "no image data", start + rgba.substr (iend), false },
        { "the header after a text",
          rgba.substr (0, 8) + Hostile::makePngChunk ("tEXt", std::string ("a\0b", 3)) + rgba.substr (8), false },
        { "a header chunk of 12 bytes",
          rgba.substr (0, 8) + Hostile::makePngChunk ("IHDR", rgba.substr (16, 12)) + rgba.substr (idat), false },
        { "a header chunk of 14 bytes",
          rgba.substr (0, 8) + Hostile::makePngChunk ("IHDR", rgba.substr (16, 13) + '\0') + rgba.substr (idat),
          false },
        { "bit depth 255", withHeader (rgba, 8, 8, { 255, 6, 0, 0, 0 }), false },
        { "bit depth 0", withHeader (rgba, 8, 8, { 0, 6, 0, 0, 0 }), false },
        { "bit depth 3", withHeader (rgba, 8, 8, { 3, 0, 0, 0, 0 }), false },
        { "bit depth 32", withHeader (rgba, 8, 8, { 32, 0, 0, 0, 0 }), false },
        { "RGBA of 4 bits", withHeader (rgba, 8, 8, { 4, 6, 0, 0, 0 }), false },
        { "RGB of 2 bits", withHeader (rgba, 8, 8, { 2, 2, 0, 0, 0 }), false },
        { "a palette of 16 bits", withHeader (rgba, 8, 8, { 16, 3, 0, 0, 0 }), false },
        { "grey and alpha of 1 bit", withHeader (rgba, 8, 8, { 1, 4, 0, 0, 0 }), false },
        { "colour type 1", withHeader (rgba, 8, 8, { 8, 1, 0, 0, 0 }), false },
        { "colour type 5", withHeader (rgba, 8, 8, { 8, 5, 0, 0, 0 }), false },
        { "colour type 7", withHeader (rgba, 8, 8, { 8, 7, 0, 0, 0 }), false },
        { "compression method 1", withHeader (rgba, 8, 8, { 8, 6, 1, 0, 0 }), false },
        { "filter method 1", withHeader (rgba, 8, 8, { 8, 6, 0, 1, 0 }), false },
        { "interlace method 2", withHeader (rgba, 8, 8, { 8, 6, 0, 0, 2 }), false },
        { "width 0", withHeader (rgba, 0, 8, { 8, 6, 0, 0, 0 }), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeExactly (c.bytes).isValid(), c.decoded) << c.what;

    // Every chunk's length one byte too long; and the PNG cut anywhere before its image data, the
    // header chunk's width and height whole from 24 bytes on.
    for (size_t at = 8; at < rgba.size(); at += 12 + juce::ByteOrder::bigEndianInt (rgba.data() + at))
    {
        auto longer = rgba;
        longer.replace (at, 4, Hostile::bigEndian (juce::ByteOrder::bigEndianInt (rgba.data() + at) + 1));
        EXPECT_FALSE (decodeExactly (longer).isValid()) << rgba.substr (at + 4, 4);
    }

    for (size_t cut = 0; cut <= idat + 8; ++cut)
        EXPECT_FALSE (decodeExactly (rgba.substr (0, cut)).isValid()) << cut;
}

TEST (ImageDecoding, APngThatCostsMoreThanTheLargestRgbaPngOf8BitSamplesIsNoImage)
{
    // What a PNG costs its decoder follows from its header: the bytes its rows take (its samples'
    // depth, interlacing's filter bytes) and its pixels. The largest RGBA PNGs of 8-bit samples
    // decode, and so does anything that costs no more; a 16-bit RGBA PNG of 4096 x 4096,
    // interlaced, costs seconds and is no image before it is read. Every sample is 0 here.
    namespace Hostile = qvxfixture::HostileStore;
    const auto side = ImageDecoding::maxSide;

    const struct
    {
        const char* what;
        int width, height, bitDepth, colourType;
        bool interlaced, decoded;
    } cases[] = {
        { "RGBA of 8 bits", side, side, 8, 6, false, true },
        { "RGBA of 8 bits, interlaced", side, side, 8, 6, true, true },
        { "RGB of 8 bits, interlaced", side, side, 8, 2, true, true },
        { "grey and alpha of 16 bits", side, side, 16, 4, false, true },
        { "a palette of 1 bit, interlaced", side, side, 1, 3, true, true },
        { "RGBA of 16 bits, interlaced, 2896 x 2896", 2896, 2896, 16, 6, true, true },
        { "RGBA of 16 bits, interlaced", side, side, 16, 6, true, false },
        { "RGBA of 16 bits", side, side, 16, 6, false, false },
        { "RGB of 16 bits", side, side, 16, 2, false, false },
        { "RGB of 16 bits, interlaced, 4096 x 3200", side, 3200, 16, 2, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = decode (Hostile::makeZeroPng (c.width, c.height, c.bitDepth, c.colourType, c.interlaced));
        ASSERT_EQ (image.isValid(), c.decoded);

        if (c.decoded)
        {
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.width, c.height));
            EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getARGB(),
                       (c.colourType & 4) != 0 ? 0u : 0xff000000u);
        }
    }
}
