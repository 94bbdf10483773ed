#include "core/ImageDecoding.h"

#include <png.h>

// jpeglib.h needs the standard types declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <limits>
#include <vector>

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

/** A PNG through libpng's simplified interface, which catches libpng's errors itself and reports
    them by its result: JUCE's own PNG loader, built against the system's libpng, returns from
    libpng's error handler instead of leaving it, and a damaged image then crashes the program.
    The pixels are those JUCE's loader gives (ARGB, premultiplied, when the image has transparency;
    RGB otherwise), but for the gamma chunk, which libpng applies and JUCE's loader ignores;
    16-bit images without gamma information count as sRGB, as JUCE's loader takes them. */
juce::Image decodePng (const void* data, size_t numBytes)
{
    struct Reader
    {
        ~Reader() { png_image_free (&image); }
        png_image image {};
    } reader;

    auto& png = reader.image;
    png.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&png, data, numBytes))
        return {};

    if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxSide || png.height > (png_uint_32) maxSide)
        return {};

    const auto hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    std::vector<juce::uint8> pixels (PNG_IMAGE_SIZE (png));

    if (! png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr))
        return {};

    const auto width = (int) png.width, height = (int) png.height;
    const auto channels = hasAlpha ? 4 : 3;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixelsOut (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* in = pixels.data() + (size_t) y * (size_t) width * (size_t) channels;
        auto* out = pixelsOut.getLinePointer (y);

        for (int x = 0; x < width; ++x, in += channels, out += pixelsOut.pixelStride)
        {
            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (out);
                pixel->setARGB (in[3], in[0], in[1], in[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (out)->setARGB (0xff, in[0], in[1], in[2]);
            }
        }
    }

    return image;
}

/** libjpeg's state for one JPEG. libjpeg requires its error handler never to return (JUCE's JPEG
    loader returns from it, and damaged JPEGs crash it): ours jumps back to the step that called
    into libjpeg, which then fails. Its warnings are about damaged data (a cut, a corrupt scan),
    and a damaged image is no image: they jump back too, but for stray bytes between segments. */
struct JpegReader
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    std::jmp_buf failed {};
    bool created = false;

    JpegReader()
    {
        info.err = jpeg_std_error (&errors);
        errors.error_exit = [] (j_common_ptr common) { std::longjmp (getReader (common).failed, 1); };
        errors.emit_message = [] (j_common_ptr common, int level) {
            // Bytes between two segments are skipped whole and the image stays as it was made:
            // some encoders leave them, and every decoder shows such an image.
            if (level < 0 && common->err->msg_code != JWRN_EXTRANEOUS_DATA)
                std::longjmp (getReader (common).failed, 1);
        };
        errors.output_message = [] (j_common_ptr) {};
        info.client_data = this;
    }

    ~JpegReader()
    {
        if (created)
            jpeg_destroy_decompress (&info);
    }

    static JpegReader& getReader (j_common_ptr common) { return *static_cast<JpegReader*> (common->client_data); }

    JUCE_DECLARE_NON_COPYABLE (JpegReader)
};

// Between setjmp and a jump back, these two functions keep nothing of their own that the jump
// could leave behind: the state lives in the reader and the image, made outside them.

bool readJpegHeader (JpegReader& reader, const void* data, size_t numBytes)
{
    if (setjmp (reader.failed) != 0)
        return false;

    jpeg_create_decompress (&reader.info);
    reader.created = true;
    reader.info.client_data = &reader;
    jpeg_mem_src (&reader.info, static_cast<const unsigned char*> (data), (unsigned long) numBytes);

    if (jpeg_read_header (&reader.info, TRUE) != JPEG_HEADER_OK)
        return false;

    reader.info.out_color_space = JCS_RGB;
    return true;
}

bool readJpegPixels (JpegReader& reader, const juce::Image::BitmapData& pixelsOut, JSAMPROW row)
{
    if (setjmp (reader.failed) != 0)
        return false;

    if (! jpeg_start_decompress (&reader.info) || reader.info.output_components != 3
        || (int) reader.info.output_width != pixelsOut.width || (int) reader.info.output_height != pixelsOut.height)
        return false;

    for (int y = 0; y < pixelsOut.height; ++y)
    {
        if (jpeg_read_scanlines (&reader.info, &row, 1) != 1)
            return false;

        auto* out = pixelsOut.getLinePointer (y);

        for (int x = 0; x < pixelsOut.width; ++x, out += pixelsOut.pixelStride)
            reinterpret_cast<juce::PixelRGB*> (out)->setARGB (0xff, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }

    jpeg_finish_decompress (&reader.info);
    return true;
}

/** A JPEG through the system's libjpeg with an error handler that leaves it (see JpegReader), with
    the pixels JUCE's loader gives (RGB). */
juce::Image decodeJpeg (const void* data, size_t numBytes)
{
    JpegReader reader;

    if (! readJpegHeader (reader, data, numBytes))
        return {};

    const auto width = (int) reader.info.image_width, height = (int) reader.info.image_height;

    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    std::vector<JSAMPLE> row ((size_t) width * 3);

    if (! readJpegPixels (reader, juce::Image::BitmapData (image, juce::Image::BitmapData::writeOnly), row.data()))
        return {};

    return image;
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

    const auto* bytes = static_cast<const juce::uint8*> (data);
    return bytes[0] == 0x89 ? decodePng (data, numBytes) : decodeJpeg (data, numBytes);
}
} // namespace ImageDecoding
