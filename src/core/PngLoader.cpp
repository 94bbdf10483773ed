#include "core/PngLoader.h"

#include "core/ImageDecoding.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace PngLoader
{
namespace
{
constexpr juce::uint32 chunkType (const char (&name)[5])
{
    return ((juce::uint32) (juce::uint8) name[0] << 24) | ((juce::uint32) (juce::uint8) name[1] << 16)
        | ((juce::uint32) (juce::uint8) name[2] << 8) | (juce::uint32) (juce::uint8) name[3];
}

/** The signature, then the header chunk's length and type: the header chunk comes first. */
const juce::uint8 pngStart[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };

/** The signature, the header chunk (its length, type, 13 bytes of fields and checksum). */
constexpr size_t headerEnd = 8 + 12 + 13;

/** The fields of a PNG's header chunk. */
struct Header
{
    juce::uint32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false;
};

/** The header of a PNG whose header chunk is whole and holds fields that the format allows: a
    width and a height of at least 1, a bit depth that its colour type allows, and the one
    compression and filter method; nothing for any other data. */
std::optional<Header> readHeader (const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes < headerEnd || memcmp (bytes, pngStart, sizeof (pngStart)) != 0)
        return {};

    const Header header { juce::ByteOrder::bigEndianInt (bytes + 16), juce::ByteOrder::bigEndianInt (bytes + 20),
                          bytes[24], bytes[25], bytes[28] == 1 };

    // The bit depths that each colour type allows, a bit each: grey, none, RGB, palette, grey and
    // alpha, none, RGBA.
    static constexpr int allowedDepths[] = { 1 | 2 | 4 | 8 | 16, 0, 8 | 16, 1 | 2 | 4 | 8, 8 | 16, 0, 8 | 16 };
    const auto depthAllowed = header.colourType < (int) std::size (allowedDepths) && header.bitDepth > 0
        && header.bitDepth <= 16 && juce::isPowerOfTwo (header.bitDepth)
        && (allowedDepths[header.colourType] & header.bitDepth) != 0;

    if (header.width == 0 || header.height == 0 || ! depthAllowed || bytes[26] != 0 || bytes[27] != 0 || bytes[28] > 1)
        return {};

    return header;
}

/** The samples of each pixel. */
int getChannels (const Header& header)
{
    static constexpr int channels[] = { 1, 0, 3, 1, 2, 0, 4 };
    return channels[header.colourType];
}

/** The passes of an interlaced PNG: the first column, the step between columns, the first row and
    the step between rows of each; a PNG that is not interlaced has one, the whole image. */
struct Pass
{
    juce::uint32 firstX, stepX, firstY, stepY;
};

constexpr Pass adam7Passes[] = { { 0, 8, 0, 8 }, { 4, 8, 0, 8 }, { 0, 4, 4, 8 }, { 2, 4, 0, 4 },
                                 { 0, 2, 2, 4 }, { 1, 2, 0, 2 }, { 0, 1, 1, 2 } };
constexpr Pass wholeImage { 0, 1, 0, 1 };

/** Calls visit (the pass, its columns, its rows) for each pass of a PNG that holds pixels. */
template <typename Visit>
void forEachPass (const Header& header, Visit&& visit)
{
    for (int i = 0; i < (header.interlaced ? 7 : 1); ++i)
    {
        const auto& pass = header.interlaced ? adam7Passes[i] : wholeImage;

        if (header.width > pass.firstX && header.height > pass.firstY)
            visit (pass, (juce::uint64) (header.width - pass.firstX + pass.stepX - 1) / pass.stepX,
                   (juce::uint64) (header.height - pass.firstY + pass.stepY - 1) / pass.stepY);
    }
}

/** The bytes that the rows of a PNG's passes take once inflated, each with its filter byte. */
juce::uint64 getRowBytes (const Header& header)
{
    const auto bitsPerPixel = (juce::uint64) (getChannels (header) * header.bitDepth);
    juce::uint64 bytes = 0;

    forEachPass (header, [&] (const Pass&, juce::uint64 columns, juce::uint64 rows) {
        bytes += rows * (1 + (columns * bitsPerPixel + 7) / 8);
    });

    return bytes;
}

/** The rows of a PNG's passes. */
juce::uint64 countRows (const Header& header)
{
    juce::uint64 count = 0;
    forEachPass (header, [&] (const Pass&, juce::uint64, juce::uint64 rows) { count += rows; });
    return count;
}

/** What reading a PNG costs, in bytes that its reader handles: its rows once inflated (inflating
    and unfiltering them is most of the work), and a byte for each pixel of the image that its
    rows become (libpng's conversions to 8-bit RGB or RGBA, ours into JUCE's pixels). */
juce::uint64 getCost (const Header& header)
{
    return getRowBytes (header) + (juce::uint64) header.width * header.height;
}

/** The most a PNG may cost: what the largest RGBA PNG of 8-bit samples costs, interlaced (whose
    rows take a few more bytes). */
juce::uint64 getMaxCost()
{
    static const auto maxCost = getCost ({ ImageDecoding::maxSide, ImageDecoding::maxSide, 8, 6, true });
    return maxCost;
}

/** Whether libpng's reader is given a chunk before the image data: every critical chunk (a capital
    first letter), known or not, for libpng to judge, and the first of each optional chunk that
    changes the pixels (the format allows one of each). Texts, times, histograms and the like are
    never given: libpng inflates every compressed text it meets, and a few megabytes of PNG hold
    gigabytes of text. seen holds the pixel chunks passed so far. */
bool isPassedToLibpng (juce::uint32 type, int& seen)
{
    static constexpr juce::uint32 pixelChunks[] = { chunkType ("tRNS"), chunkType ("gAMA"), chunkType ("cHRM"),
                                                    chunkType ("sRGB"), chunkType ("iCCP"), chunkType ("sBIT"),
                                                    chunkType ("bKGD") };

    if ((type & 0x20000000u) == 0)
        return true;

    for (int i = 0; i < (int) std::size (pixelChunks); ++i)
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

/** Where a PNG's parts lie, all of its chunks whole. */
struct Layout
{
    /** The offset of the first image data chunk's length field, and the end of the last one's
        checksum: they follow each other there, as the format requires. */
    size_t imageDataStart = 0, imageDataEnd = 0;
};

/** Calls visit (the offset of its length field, its length, its type) for each chunk from from
    up to to, which readLayout has found whole. */
template <typename Visit>
void forEachChunk (const juce::uint8* bytes, size_t from, size_t to, Visit&& visit)
{
    for (auto at = from; at < to;)
    {
        const auto length = juce::ByteOrder::bigEndianInt (bytes + at);
        visit (at, length, juce::ByteOrder::bigEndianInt (bytes + at + 4));
        at += 12 + (size_t) length;
    }
}

/** Whether the checksum at the end of the chunk whose length field is at at, and which is whole,
    is that of its type and data. */
bool hasRightChecksum (const juce::uint8* bytes, size_t at, juce::uint32 length)
{
    const auto checksum = crc32 (crc32 (0, nullptr, 0), bytes + at + 4, (uInt) length + 4);
    return checksum == juce::ByteOrder::bigEndianInt (bytes + at + 8 + length);
}

/** The layout of a PNG whose header readHeader took, whose chunks up to its end chunk are all
    whole with the right checksums, and whose image data chunks, at least one, follow each other;
    nothing for any other data. A chunk that runs past the data is damage: libpng would allocate
    (and zero) the length it declares, and read its image data for as long as its inflater gives.
    Every checksum is checked here, whichever chunk libpng is given later: libpng leaves out an
    optional chunk whose checksum is wrong (the image then decodes without its transparency or
    its gamma), and never sees the chunks it is not given, or checks one it does not know (a
    flipped bit in a chunk's type makes one). */
std::optional<Layout> readLayout (const juce::uint8* bytes, size_t numBytes)
{
    Layout layout;
    bool afterImageData = false, ended = false;

    for (size_t at = 8; at < numBytes && ! ended;)
    {
        if (numBytes - at < 12)
            return {};

        const auto length = juce::ByteOrder::bigEndianInt (bytes + at);
        const auto type = juce::ByteOrder::bigEndianInt (bytes + at + 4);

        if (length > 0x7fffffffu || length > numBytes - at - 12 || ! hasRightChecksum (bytes, at, length))
            return {};

        const auto end = at + 12 + (size_t) length;

        if (type == chunkType ("IDAT"))
        {
            if (afterImageData)
                return {};

            if (layout.imageDataEnd == 0)
                layout.imageDataStart = at;

            layout.imageDataEnd = end;
        }
        else if (layout.imageDataEnd != 0)
        {
            afterImageData = true;
        }

        // The end chunk is empty; what follows it is no part of the PNG.
        if (type == chunkType ("IEND"))
        {
            if (length != 0)
                return {};

            ended = true;
        }

        at = end;
    }

    if (! ended || layout.imageDataEnd == 0)
        return {};

    return layout;
}

/** libpng's progressive reader for one PNG: it is handed the PNG in pieces and hands back each row
    of each pass as it is complete, in the transformations that libpng's simplified reader uses for
    8-bit RGB or RGBA, which go straight into a JUCE image. It stops inflating at the last row
    (image data after it, where a few kilobytes can hold gigabytes, is never inflated); and the
    pieces come from the PNG as it is, so the chunks left out need no copy of it. */
struct PngReader
{
    explicit PngReader (const Header& h)
        : header (h)
        , rowsLeft (countRows (h))
    {
        png = png_create_read_struct (
            PNG_LIBPNG_VER_STRING, nullptr, [] (png_structp p, png_const_charp) { png_longjmp (p, 1); },
            [] (png_structp, png_const_charp) {});

        if (png != nullptr)
            info = png_create_info_struct (png);

        if (info != nullptr)
            png_set_progressive_read_fn (png, this, startRows, takeRow, nullptr);
    }

    ~PngReader()
    {
        pixels.reset();
        png_destroy_read_struct (&png, &info, nullptr);
    }

    /** Called by libpng at the first image data chunk: the transformations of libpng's simplified
        reader, into the order of JUCE's pixel formats on this platform, and the image. */
    static void startRows (png_structp png, png_infop info)
    {
        auto& reader = *static_cast<PngReader*> (png_get_progressive_ptr (png));
        using ARGB = juce::PixelARGB;
        using RGB = juce::PixelRGB;
        const auto colourType = png_get_color_type (png, info);
        reader.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

        png_set_expand (png);

        if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb (png);

        // The first call sets the gamma of a PNG without a gamma chunk (sRGB's, for 16-bit samples
        // too), the second the display's.
        png_set_alpha_mode_fixed (png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);

        if (png_get_bit_depth (png, info) == 16)
            png_set_scale_16 (png);

        png_set_alpha_mode_fixed (png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);

        if ((reader.hasAlpha ? ARGB::indexB < ARGB::indexR : RGB::indexB < RGB::indexR))
            png_set_bgr (png);

        if (reader.hasAlpha && ARGB::indexA == 0)
            png_set_swap_alpha (png);

        png_read_update_info (png, info);

        // Each pixel as JUCE keeps it: 3 or 4 bytes of 8 bits.
        if (png_get_bit_depth (png, info) != 8 || png_get_channels (png, info) != (reader.hasAlpha ? 4 : 3))
            png_error (png, "unexpected transformation");

        reader.image = juce::Image (reader.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) reader.header.width,
                                    (int) reader.header.height, false);
        reader.pixels = std::make_unique<juce::Image::BitmapData> (reader.image, juce::Image::BitmapData::writeOnly);
        jassert (reader.pixels->pixelStride == png_get_channels (png, info));
    }

    /** Called by libpng with each row of each pass, as the passes give it (row is the row within
        the pass): its pixels go to their places in the image, multiplied by their alpha, as JUCE
        keeps them. */
    static void takeRow (png_structp png, png_bytep row, png_uint_32 rowInPass, int passNumber)
    {
        auto& reader = *static_cast<PngReader*> (png_get_progressive_ptr (png));
        const auto passIndex = (size_t) passNumber;

        if (reader.header.interlaced && passIndex >= std::size (adam7Passes))
            return;

        const auto& pass = reader.header.interlaced ? adam7Passes[passIndex] : wholeImage;
        const auto y = pass.firstY + rowInPass * pass.stepY;

        if (row == nullptr || reader.pixels == nullptr || reader.rowsLeft == 0 || y >= reader.header.height)
            return;

        --reader.rowsLeft;
        const auto stride = (size_t) reader.pixels->pixelStride;
        auto* const first = reader.pixels->getLinePointer ((int) y) + pass.firstX * stride;
        auto* const end = reader.pixels->getLinePointer ((int) y) + reader.header.width * stride;
        const auto step = pass.stepX * stride;

        if (pass.stepX == 1)
            memcpy (first, row, (size_t) (end - first));
        else
            for (auto* pixel = first; pixel < end; pixel += step, row += stride)
                memcpy (pixel, row, stride);

        if (reader.hasAlpha)
            for (auto* pixel = first; pixel < end; pixel += step)
                reinterpret_cast<juce::PixelARGB*> (pixel)->premultiply();
    }

    const Header header;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool hasAlpha = false;
    juce::uint64 rowsLeft;
    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> pixels;

    JUCE_DECLARE_NON_COPYABLE (PngReader)
};

/** How much of the image data libpng is handed at a time: between two pieces, a thread asked to
    end stops the reading. A piece inflates to 8 MB at the most. */
constexpr size_t pieceBytes = 8192;

/** Hands libpng the PNG's signature, its chunks before its image data that libpng is given
    (isPassedToLibpng) and its image data; nothing after them, where texts may come. True when
    every row came. Between setjmp and libpng's jump back on an error, nothing lives here that the
    jump could leave behind. */
bool readRows (PngReader& reader, const juce::uint8* bytes, const Layout& layout)
{
    if (reader.info == nullptr || setjmp (png_jmpbuf (reader.png)) != 0)
        return false;

    const auto hand = [&reader, bytes] (size_t from, size_t to) {
        for (auto at = from; at < to; at += pieceBytes)
        {
            if (juce::Thread::currentThreadShouldExit())
                return false;

            png_process_data (reader.png, reader.info, const_cast<png_bytep> (bytes + at),
                              juce::jmin (pieceBytes, to - at));
        }

        return true;
    };

    if (! hand (0, 8))
        return false;

    int seen = 0;
    bool handed = true;

    forEachChunk (bytes, 8, layout.imageDataStart, [&] (size_t at, juce::uint32 length, juce::uint32 type) {
        if (handed && isPassedToLibpng (type, seen))
            handed = hand (at, at + 12 + length);
    });

    return handed && hand (layout.imageDataStart, layout.imageDataEnd) && reader.rowsLeft == 0
        && reader.image.isValid();
}
} // namespace

juce::Rectangle<int> readDeclaredSize (const juce::uint8* bytes, size_t numBytes)
{
    // The signature and the header chunk's start: its length, "IHDR", the width and the height.
    if (numBytes < 24 || memcmp (bytes, pngStart, 8) != 0 || memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};

    constexpr auto largest = (juce::uint32) std::numeric_limits<int>::max();
    return { (int) juce::jmin (juce::ByteOrder::bigEndianInt (bytes + 16), largest),
             (int) juce::jmin (juce::ByteOrder::bigEndianInt (bytes + 20), largest) };
}

juce::Image decode (const juce::uint8* bytes, size_t numBytes)
{
    // The header alone refuses an image too large or too costly, before its chunks are walked and
    // their checksums computed.
    const auto header = readHeader (bytes, numBytes);

    if (! header.has_value() || ! ImageDecoding::isDecodableSize (header->width, header->height)
        || getCost (*header) > getMaxCost())
        return {};

    const auto layout = readLayout (bytes, numBytes);

    if (! layout.has_value())
        return {};

    PngReader reader (*header);
    return readRows (reader, bytes, *layout) ? reader.image : juce::Image();
}
} // namespace PngLoader
