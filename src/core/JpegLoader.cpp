#include "core/JpegLoader.h"

#include "core/ImageDecoding.h"

// jpeglib.h needs the standard types declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

namespace JpegLoader
{
namespace
{
/** libjpeg's state for one JPEG. libjpeg requires its error handler never to return (JUCE's JPEG
    loader returns from it, and damaged JPEGs crash it): ours jumps back to the step that called
    into libjpeg, which then fails. Its warnings are about damaged data (a cut, a corrupt scan),
    and a damaged image is no image: they jump back too, but for stray bytes between segments.
    Its progress monitor, called for every row of blocks read or written, jumps back as well once
    the JPEG has more than maxScans scans, or the thread has been asked to end. */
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
            if (reinterpret_cast<j_decompress_ptr> (common)->input_scan_number > maxScans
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

} // namespace

juce::Rectangle<int> readDeclaredSize (const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return {};

    // The segments up to the first frame header, which holds the size, as libjpeg finds them.
    for (size_t position = 2;;)
    {
        // libjpeg's search for the next marker skips every byte that starts none: stray bytes
        // between segments, fill bytes, and a stuffed zero (FF 00), which is image data.
        while (position + 1 < numBytes
               && (bytes[position] != 0xff || bytes[position + 1] == 0xff || bytes[position + 1] == 0))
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

        const auto length = (size_t) juce::ByteOrder::bigEndianShort (bytes + position);

        // The frame headers are 0xc0 to 0xcf but for the Huffman (c4) and arithmetic coding (cc)
        // tables and the reserved c8: precision, height, width.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            if (length < 7 || position + 7 > numBytes)
                return {};

            return { juce::ByteOrder::bigEndianShort (bytes + position + 5),
                     juce::ByteOrder::bigEndianShort (bytes + position + 3) };
        }

        // A length below 2, which counts itself, skips nothing past it: libjpeg reads on there.
        position += juce::jmax (length, (size_t) 2);
    }
}

juce::Image decode (const juce::uint8* bytes, size_t numBytes)
{
    JpegReader reader;

    if (! readJpegHeader (reader, bytes, numBytes))
        return {};

    // The size that libjpeg read, which is what its pixels take.
    const auto width = (int) reader.info.image_width, height = (int) reader.info.image_height;

    if (! ImageDecoding::isDecodableSize (width, height))
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    std::vector<JSAMPLE> row ((size_t) width * 3);

    if (! readJpegPixels (reader, juce::Image::BitmapData (image, juce::Image::BitmapData::writeOnly), row.data()))
        return {};

    return image;
}
} // namespace JpegLoader
