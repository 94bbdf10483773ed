#include "core/ImageDecoding.h"

#include <png.h>
#include <zlib.h>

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

constexpr juce::uint32 chunkType (const char (&name)[5])
{
    return ((juce::uint32) (juce::uint8) name[0] << 24) | ((juce::uint32) (juce::uint8) name[1] << 16)
        | ((juce::uint32) (juce::uint8) name[2] << 8) | (juce::uint32) (juce::uint8) name[3];
}

/** Calls visit (the offset of its length field, its length, its type) for each whole chunk of a
    PNG after its signature, in order, until visit answers false. Returns where the chunks end: at
    the data's end, or at a chunk whose length runs past it (which libpng finds cut short). */
template <typename Visit>
size_t walkPngChunks (const juce::uint8* bytes, size_t numBytes, Visit&& visit)
{
    size_t at = 8;

    while (at + 12 <= numBytes)
    {
        const auto length = readBigEndian (bytes + at, 4);

        if (length > 0x7fffffffu || length > numBytes - at - 12
            || ! visit (at, length, readBigEndian (bytes + at + 4, 4)))
            break;

        at += 12 + (size_t) length;
    }

    return at;
}

/** Whether libpng's reader is given a chunk: every critical chunk (a capital first letter), known
    or not, for libpng to judge, and the first of each optional chunk that changes the pixels (the
    format allows one of each). Texts, times, histograms and the like are never drawn: libpng
    inflates every compressed text and colour profile it meets, and a thousand texts of 8 MB each
    fit in a few megabytes and take it tens of seconds. seen holds the pixel chunks passed so far. */
bool isPassedToLibpng (juce::uint32 type, int& seen)
{
    static constexpr juce::uint32 pixelChunks[] = { chunkType ("tRNS"), chunkType ("gAMA"), chunkType ("cHRM"),
                                                    chunkType ("sRGB"), chunkType ("iCCP"), chunkType ("sBIT"),
                                                    chunkType ("bKGD") };

    if ((type & 0x20000000u) == 0)
        return true;

    for (int i = 0; i < (int) (sizeof (pixelChunks) / sizeof (pixelChunks[0])); ++i)
    {
        if (type == pixelChunks[i])
        {
            const auto first = (seen & (1 << i)) == 0;
            seen |= 1 << i;
            return first;
        }
    }

    return false;
}

/** The PNG with only the chunks before its image data that libpng is given (isPassedToLibpng),
    and all from its image data on as it is (libpng's reader reads the image data chunks that
    follow each other there, and nothing after them); empty when nothing is left out. */
std::vector<juce::uint8> keepChunksForLibpng (const juce::uint8* bytes, size_t numBytes)
{
    int seen = 0;
    bool leavesOut = false;
    walkPngChunks (bytes, numBytes, [&] (size_t, juce::uint32, juce::uint32 type) {
        if (type == chunkType ("IDAT"))
            return false;

        leavesOut = ! isPassedToLibpng (type, seen);
        return ! leavesOut;
    });

    if (! leavesOut)
        return {};

    std::vector<juce::uint8> kept (bytes, bytes + 8);
    seen = 0;
    const auto imageData = walkPngChunks (bytes, numBytes, [&] (size_t at, juce::uint32 length, juce::uint32 type) {
        if (type == chunkType ("IDAT"))
            return false;

        if (isPassedToLibpng (type, seen))
            kept.insert (kept.end(), bytes + at, bytes + at + 12 + length);

        return true;
    });

    kept.insert (kept.end(), bytes + imageData, bytes + numBytes);
    return kept;
}

/** The bytes that the rows of a PNG take before compression (each with its filter byte, in
    Adam7's passes when interlaced), as its header declares them; 0 for a header libpng refuses. */
juce::uint64 getPngRowBytes (const juce::uint8* bytes)
{
    const auto width = (juce::uint64) readBigEndian (bytes + 16, 4);
    const auto height = (juce::uint64) readBigEndian (bytes + 20, 4);
    const auto bitDepth = (juce::uint64) bytes[24];
    const auto colourType = (int) bytes[25];
    const auto interlaced = bytes[28] != 0;
    const auto channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;

    if (colourType == 1 || colourType == 5 || colourType > 6)
        return 0;

    const auto passBytes = [&] (juce::uint64 firstX, juce::uint64 stepX, juce::uint64 firstY, juce::uint64 stepY) {
        const auto columns = width > firstX ? (width - firstX + stepX - 1) / stepX : 0;
        const auto rows = height > firstY ? (height - firstY + stepY - 1) / stepY : 0;
        return columns == 0 ? 0 : rows * (1 + (columns * channels * bitDepth + 7) / 8);
    };

    if (! interlaced)
        return passBytes (0, 1, 0, 1);

    return passBytes (0, 8, 0, 8) + passBytes (4, 8, 0, 8) + passBytes (0, 4, 4, 8) + passBytes (2, 4, 0, 4)
        + passBytes (0, 2, 2, 4) + passBytes (1, 2, 0, 2) + passBytes (0, 1, 1, 2);
}

/** What a PNG's image data may inflate to beyond its rows. libpng's reader inflates all of it,
    also after the last row, and a few kilobytes of it can hold gigabytes there (seconds a
    gigabyte); a little more than the rows is taken as libpng takes it. */
constexpr juce::uint64 extraImageDataBytes = 1 << 20;

/** True when the image data of a PNG (its first run of image data chunks, the one libpng reads)
    inflates to more than its rows and extraImageDataBytes, or the thread is asked to end while it
    is inflated; false otherwise (damage is libpng's to find). The inflating costs less than half
    of what libpng's reading costs (0.3 s of 0.7 s for a PNG of 4096 x 4096 with transparency), and
    next to nothing for a thumbnail. */
bool isImageDataTooLong (const juce::uint8* bytes, size_t numBytes)
{
    const auto allowed = getPngRowBytes (bytes) + extraImageDataBytes;

    z_stream stream {};

    if (inflateInit (&stream) != Z_OK)
        return false;

    std::vector<Bytef> scratch (1 << 16);
    bool tooLong = false, inRun = false;

    walkPngChunks (bytes, numBytes, [&] (size_t at, juce::uint32 length, juce::uint32 type) {
        if (type != chunkType ("IDAT"))
            return ! inRun;

        inRun = true;
        stream.next_in = const_cast<Bytef*> (bytes + at + 8);
        stream.avail_in = (uInt) length;

        do
        {
            stream.next_out = scratch.data();
            stream.avail_out = (uInt) scratch.size();
            const auto result = inflate (&stream, Z_NO_FLUSH);

            if (stream.total_out > allowed || juce::Thread::currentThreadShouldExit())
            {
                tooLong = true;
                return false;
            }

            // The stream's next bytes are in the next chunk.
            if (result == Z_BUF_ERROR)
                break;

            if (result != Z_OK)
                return false;
        }
        while (stream.avail_in > 0 || stream.avail_out == 0);

        return true;
    });

    inflateEnd (&stream);
    return tooLong;
}

/** A PNG through libpng's simplified interface, which catches libpng's errors itself and reports
    them by its result: JUCE's own PNG loader, built against the system's libpng, returns from
    libpng's error handler instead of leaving it, and a damaged image then crashes the program.
    The pixels are those JUCE's loader gives (ARGB, premultiplied, when the image has transparency;
    RGB otherwise), but for the gamma chunk, which libpng applies and JUCE's loader ignores;
    16-bit images without gamma information count as sRGB, as JUCE's loader takes them. */
juce::Image decodePng (const juce::uint8* data, size_t numBytes)
{
    const auto kept = keepChunksForLibpng (data, numBytes);

    if (! kept.empty())
    {
        data = kept.data();
        numBytes = kept.size();
    }

    if (isImageDataTooLong (data, numBytes))
        return {};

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
    and a damaged image is no image: they jump back too, but for stray bytes between segments.
    Its progress monitor, called for every row of blocks read or written, jumps back as well once
    the JPEG has more than maxJpegScans scans (libjpeg-turbo's advice for JPEGs from outside), or
    the thread has been asked to end. */
struct JpegReader
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    jpeg_progress_mgr progress {};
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
        progress.progress_monitor = [] (j_common_ptr common) {
            if (reinterpret_cast<j_decompress_ptr> (common)->input_scan_number > maxJpegScans
                || juce::Thread::currentThreadShouldExit())
                std::longjmp (getReader (common).failed, 1);
        };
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
    reader.info.progress = &reader.progress;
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
    return bytes[0] == 0x89 ? decodePng (bytes, numBytes) : decodeJpeg (data, numBytes);
}
} // namespace ImageDecoding
