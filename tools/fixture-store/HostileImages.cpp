/*
 * Builds damaged, mutated and oversized images for the fixture store's hostile kinds. PNGs are
 * walked chunk by chunk (findPngChunks) and JPEGs segment by segment up to the first scan header
 * (findJpegSegments). damagePng and damageJpeg then make whole-file copies, each with one change
 * and a note saying whether a decoder can tell. damageImage chooses between them by signature.
 * alterForDamagedImages uses the request path's hash to pick a damaged form or a seeded mutation,
 * so a path always gets the same bytes. The big and black images are built from a detailed picture
 * through libjpeg, or from chunks through makePngChunk.
 */
#include "HostileImages.h"

// jpeglib.h needs the standard types declared first.
#include <cstdio>
#include <jpeglib.h>

#include <zlib.h>

namespace qvxfixture
{
namespace HostileStore
{
namespace
{
// Shifts in each byte, highest first: bytes 00 00 01 0d read as 269. The caller must keep at +
// numBytes within bytes.
juce::uint32 readBigEndian (const std::string& bytes, size_t at, int numBytes)
{
    juce::uint32 value = 0;

    for (int i = 0; i < numBytes; ++i)
        value = (value << 8) | (juce::uint8) bytes[at + (size_t) i];

    return value;
}

// Overwrites existing bytes without growing the string, highest byte first. Bits above numBytes *
// 8 are dropped: 0x12345 with numBytes 2 writes 23 45.
void writeBigEndian (std::string& bytes, size_t at, juce::uint32 value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        bytes[at + (size_t) i] = (char) (value >> (8 * (numBytes - 1 - i)));
}

// Bit 0 is the lowest bit of the byte.
void flipBit (std::string& bytes, size_t at, int bit)
{
    bytes[at] = (char) (bytes[at] ^ (1 << bit));
}

// CRC-32 from zlib's initial value, computed over a chunk's type and data as PNG stores it.
juce::uint32 pngChecksum (const char* typeAndData, size_t size)
{
    return (juce::uint32) crc32 (crc32 (0, nullptr, 0), reinterpret_cast<const Bytef*> (typeAndData), (uInt) size);
}

// A chunk as its length field declares it, which damaged forms may make wrong.
struct Chunk
{
    size_t offset; // of its length field
    juce::uint32 length;
    juce::String type;
};

// Starts after the 8-byte signature. Each chunk takes 12 + length bytes: the length, the type, the
// data and the checksum. The walk stops once fewer than 12 bytes remain and takes every length as
// stored.
std::vector<Chunk> findPngChunks (const std::string& png)
{
    std::vector<Chunk> chunks;

    for (size_t at = 8; at + 12 <= png.size();)
    {
        const auto length = readBigEndian (png, at, 4);
        chunks.push_back ({ at, length, juce::String (png.data() + at + 4, 4) });
        at += 12 + (size_t) length;
    }

    return chunks;
}

/** The checksum of a PNG chunk made to fit its type and data again. */
void fixPngChecksum (std::string& png, const Chunk& chunk)
{
    // The checksum sits after the 8 bytes of length and type plus the data. It covers length + 4
    // bytes, starting at the type.
    writeBigEndian (png, chunk.offset + 8 + chunk.length, pngChecksum (png.data() + chunk.offset + 4, chunk.length + 4),
                    4);
}

// Returns nothing when there is no image data chunk. Every form is a full copy of png with one
// change.
std::vector<DamagedImage> damagePng (const std::string& png)
{
    const auto chunks = findPngChunks (png);
    const auto idat = std::find_if (chunks.begin(), chunks.end(), [] (const Chunk& c) { return c.type == "IDAT"; });

    if (idat == chunks.end())
        return {};

    std::vector<DamagedImage> damaged;
    const auto add = [&] (const juce::String& what, const std::string& bytes, bool detectable) {
        damaged.push_back ({ what, bytes, detectable });
    };

    // Every chunk's checksum covers its type and data, the optional chunks' and the end chunk's
    // too.
    for (const auto& chunk : chunks)
    {
        auto bytes = png;
        // Byte +3 is the checksum's lowest byte, so flipping its bit 0 always leaves a wrong
        // checksum.
        flipBit (bytes, chunk.offset + 8 + chunk.length + 3, 0);
        add ("a flipped bit in the checksum of " + chunk.type + " at " + juce::String ((int) chunk.offset), bytes,
             true);
    }

    // idatData is where the first image data chunk's data starts. idatEnd is just past its
    // checksum, where the next chunk starts.
    const auto idatData = idat->offset + 8;
    const auto idatEnd = idatData + idat->length + 4;

    // Offset 4 falls inside the 8-byte signature, and 20 inside the header chunk's data.
    // png.size() - 12 is where the 12-byte end chunk starts. The cut after the first image data
    // chunk only counts as detectable when another image data chunk follows, since otherwise all
    // of the image data is still there.
    for (const auto& [what, at, detectable] :
         { std::tuple<const char*, size_t, bool> { "in the signature", 4, true },
           { "in the header chunk", 20, true },
           { "in the image data", idatData + idat->length / 2, true },
           { "after the first image data chunk", idatEnd, std::next (idat)->type == "IDAT" },
           { "before the end chunk", png.size() - 12, true },
           { "in the end chunk's checksum", png.size() - 2, true } })
        add (juce::String ("cut ") + what, png.substr (0, at), detectable);

    // Inside the compressed data, with the checksum made to fit: the damage reaches zlib, which
    // may or may not tell (a flipped bit can leave a valid stream of other pixels, caught only by
    // the stream's own checksum at its end).
    for (auto at : { (size_t) 2, (size_t) idat->length / 3, (size_t) idat->length / 2, (size_t) idat->length - 2 })
    {
        auto bytes = png;
        // The flipped bit moves with the offset (at % 8): offset 2, just past zlib's 2-byte
        // header, gets bit 2.
        flipBit (bytes, idatData + at, (int) (at % 8));
        // The chunk's checksum is refitted so that the PNG layer passes the chunk and only zlib
        // can notice the damage.
        fixPngChecksum (bytes, *idat);
        add ("a flipped bit at " + juce::String ((int) at) + " of the compressed data", bytes, false);
    }

    {
        auto bytes = png;
        // The same middle byte as the refitted forms, but the checksum is left as it was, so the
        // chunk fails its check.
        flipBit (bytes, idatData + idat->length / 2, 3);
        add ("a flipped bit in the compressed data, its chunk's checksum as it was", bytes, true);
    }

    // Lying lengths: the header's, and the image data's longer, shorter, and beyond any file.
    for (const auto& [what, chunk, length] : { std::tuple<const char*, const Chunk*, juce::uint32> {
                                                   "the header's length one too long", &chunks.front(), 14 },
                                               { "the image data's length 1000 too long", &*idat, idat->length + 1000 },
                                               { "the image data's length 16 too short", &*idat, idat->length - 16 },
                                               { "the image data's length beyond any file", &*idat, 0xffffffffu },
                                               { "the end chunk's length 100", &chunks.back(), 100 } })
    {
        auto bytes = png;
        // Only the length field changes, so every checksum stays where it was. The header's true
        // length is 13, so 14 makes the decoder read its checksum one byte late.
        writeBigEndian (bytes, chunk->offset, length, 4);
        add (what, bytes, true);
    }

    return damaged;
}

// A JPEG marker and the segment length that follows it.
struct Segment
{
    size_t offset; // of its marker
    juce::uint8 marker;
    juce::uint32 length; // 0 for a marker without a segment
};

/** The segments of a JPEG up to its first scan's header (included). */
std::vector<Segment> findJpegSegments (const std::string& jpeg)
{
    std::vector<Segment> segments;

    // Starts after the 2-byte start marker. Each segment is 0xff, the marker, and a 2-byte length
    // that counts itself, so the next one begins 2 + length further on. The walk stops at the scan
    // header (0xda), so entropy-coded data is never read as segments.
    for (size_t at = 2; at + 4 <= jpeg.size();)
    {
        const auto marker = (juce::uint8) jpeg[at + 1];
        const auto length = readBigEndian (jpeg, at + 2, 2);
        segments.push_back ({ at, marker, length });

        if (marker == 0xda)
            break;

        at += 2 + length;
    }

    return segments;
}

std::vector<DamagedImage> damageJpeg (const std::string& jpeg)
{
    const auto segments = findJpegSegments (jpeg);

    // Bytes with no scan header give no damaged forms.
    if (segments.empty() || segments.back().marker != 0xda)
        return {};

    // The first scan's entropy-coded data runs to the next marker that is no restart marker.
    const auto scanStart = segments.back().offset + 2 + segments.back().length;
    auto scanEnd = scanStart;

    // Inside a scan, 0xff 00 is a stuffed byte and 0xff d0 to d7 are restart markers, so both stay
    // in the scan. Any other 0xff pair ends it.
    while (scanEnd + 1 < jpeg.size()
           && ! ((juce::uint8) jpeg[scanEnd] == 0xff && jpeg[scanEnd + 1] != 0
                 && ((juce::uint8) jpeg[scanEnd + 1] < 0xd0 || (juce::uint8) jpeg[scanEnd + 1] > 0xd7)))
        ++scanEnd;

    std::vector<DamagedImage> damaged;
    const auto add = [&] (const juce::String& what, const std::string& bytes, bool detectable) {
        damaged.push_back ({ what, bytes, detectable });
    };

    // Offset 2 leaves only the start marker. scanStart ends the file just after the scan header,
    // and jpeg.size() - 2 drops the end marker.
    for (const auto& [what, at] : { std::pair<const char*, size_t> { "after the start marker", 2 },
                                    { "in the header", scanStart / 2 },
                                    { "right after the first scan's header", scanStart },
                                    { "in the first scan", scanStart + (scanEnd - scanStart) / 2 },
                                    { "before the end marker", jpeg.size() - 2 } })
        add (juce::String ("cut ") + what, jpeg.substr (0, at), true);

    // The quantisation and Huffman tables, the frame header and the scan header, each read to the
    // length its segment states.
    for (const auto& segment : segments)
    {
        // Only the quantisation tables (db), Huffman tables (c4), baseline or progressive frame
        // header (c0, c2) and scan header (da) get lying lengths.
        if (segment.marker != 0xdb && segment.marker != 0xc4 && segment.marker != 0xc0 && segment.marker != 0xc2
            && segment.marker != 0xda)
            continue;

        for (const auto change : { 3, -3 })
        {
            auto bytes = jpeg;
            // A length 3 bytes off makes the decoder look for the next marker in the wrong place.
            writeBigEndian (bytes, segment.offset + 2, (juce::uint32) ((int) segment.length + change), 2);
            add (juce::String::formatted ("the length of segment %02x at %d off by %d", segment.marker,
                                          (int) segment.offset, change),
                 bytes, true);
        }
    }

    // The first segment then reads as stray bytes, which libjpeg skips as every decoder does: the
    // picture is the same.
    {
        auto bytes = jpeg;
        // Bit 0 of the segment's first byte turns its 0xff into 0xfe, so no marker starts there.
        flipBit (bytes, segments.front().offset, 0);
        add ("a flipped bit in the first segment's marker", bytes, false);
    }

    // Entropy-coded data has no checksum: a flipped bit often decodes to other pixels.
    for (auto part : { 4, 2 })
    {
        auto bytes = jpeg;
        // Bit 5 at a quarter and at half of the first scan's entropy-coded data.
        flipBit (bytes, scanStart + (scanEnd - scanStart) / (size_t) part, 5);
        add ("a flipped bit at 1/" + juce::String (part) + " of the first scan", bytes, false);
    }

    return damaged;
}
} // namespace

juce::Image makeDetailedPicture (int width, int height, int seed)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    // The + 1 gives seed 0 a non-zero state, which xorshift needs: from any non-zero state it
    // never reaches zero.
    auto state = (juce::uint32) seed * 2654435761u + 1;

    for (int y = 0; y < height; ++y)
    {
        auto* out = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x, out += pixels.pixelStride)
        {
            // xorshift: cheap enough for 16 million pixels.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Noise runs from -8 to 7. It is added to red and green and taken from blue. Red rises
            // left to right, green top to bottom and blue along the diagonal: at x = width / 2,
            // red is 127 before noise.
            const auto noise = (int) (state & 0x0f) - 8;
            const auto red = 255 * x / width, green = 255 * y / height, blue = 255 * (x + y) / (width + height);
            reinterpret_cast<juce::PixelRGB*> (out)->setARGB (0xff, (juce::uint8) juce::jlimit (0, 255, red + noise),
                                                              (juce::uint8) juce::jlimit (0, 255, green + noise),
                                                              (juce::uint8) juce::jlimit (0, 255, blue - noise));
        }
    }

    return picture;
}

std::string makeJpeg (const juce::Image& image, int quality, bool progressive)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // Errors go to libjpeg's standard handler, which ends the process instead of returning.
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and grows it as needed. It is copied into bytes and released with
    // free after jpeg_finish_compress.
    jpeg_mem_dest (&info, &buffer, &size);

    info.image_width = (JDIMENSION) image.getWidth();
    info.image_height = (JDIMENSION) image.getHeight();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults (&info);
    // TRUE keeps every quantisation table entry within 1 to 255, as baseline JPEG requires.
    jpeg_set_quality (&info, quality, TRUE);

    if (progressive)
        jpeg_simple_progression (&info);

    jpeg_start_compress (&info, TRUE);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<JSAMPLE> row ((size_t) image.getWidth() * 3);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // getPixelColour converts from the image's own pixel format, so images of any format
            // can be passed.
            const auto colour = pixels.getPixelColour (x, y);
            row[(size_t) x * 3] = colour.getRed();
            row[(size_t) x * 3 + 1] = colour.getGreen();
            row[(size_t) x * 3 + 2] = colour.getBlue();
        }

        auto* rowPointer = row.data();
        jpeg_write_scanlines (&info, &rowPointer, 1);
    }

    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);

    std::string bytes (reinterpret_cast<const char*> (buffer), size);
    free (buffer);
    return bytes;
}

std::vector<DamagedImage> damageImage (const std::string& image)
{
    // A PNG is told by its 8-byte signature and a JPEG by its start marker ff d8. Anything else
    // gives no forms.
    if (image.size() > 8 && image.compare (0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return damagePng (image);

    if (image.size() > 4 && (juce::uint8) image[0] == 0xff && (juce::uint8) image[1] == 0xd8)
        return damageJpeg (image);

    return {};
}

std::string mutateImage (const std::string& image, juce::Random& random)
{
    auto bytes = image;
    // One to four changes, applied in turn, each to the result of the one before.
    const auto numChanges = 1 + random.nextInt (4);

    for (int change = 0; change < numChanges && ! bytes.empty(); ++change)
    {
        // Half the changes hit the first bytes, where the headers and tables are.
        const auto size = (int) bytes.size();
        // The position is drawn from the current size before each change, so it always lies inside
        // bytes.
        const auto at = (size_t) (random.nextBool() ? random.nextInt (juce::jmin (size, 256)) : random.nextInt (size));

        switch (random.nextInt (10))
        {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5: flipBit (bytes, at, random.nextInt (8)); break;
            case 6: bytes[at] = (char) random.nextInt (256); break;
            case 7:
            {
                std::string inserted ((size_t) (1 + random.nextInt (16)), '\0');

                for (auto& byte : inserted)
                    byte = (char) random.nextInt (256);

                bytes.insert (at, inserted);
                break;
            }
            case 8: bytes.erase (at, (size_t) (1 + random.nextInt (16))); break;
            // A cut to at bytes, but never below one byte. Erasing can still empty the string,
            // which ends the loop.
            default: bytes.resize (juce::jmax ((size_t) 1, at)); break;
        }
    }

    return bytes;
}
void alterForDamagedImages (const LoggedRequest& request, Reply& reply)
{
    // Only successful image answers are altered.
    if (! request.path.startsWith ("/images/") || reply.status != 200)
        return;

    // The demo store's own image (a whole PNG), or the same picture as a progressive JPEG.
    const auto which = (juce::uint32) request.path.hashCode();
    auto image = reply.body;

    if (which % 2 == 1)
        image = makeJpeg (juce::ImageFileFormat::loadFrom (image.data(), image.size()), 85, true);

    const auto damaged = damageImage (image);

    // A body that isn't a PNG or JPEG, or a PNG with no image data chunk, is left as it is.
    if (damaged.empty())
        return;

    if ((which / 2) % 3 == 0)
    {
        // Seeded by the same hash, so each path always gets the same mutation.
        juce::Random random ((juce::int64) which);
        reply.body = mutateImage (image, random);
    }
    else
    {
        reply.body = damaged[(which / 6) % damaged.size()].bytes;
    }
}
const std::string& getBigImage()
{
    // A function-local static is built on the first call, and C++ makes that initialisation happen
    // once even across threads.
    static const auto image = makeJpeg (makeDetailedPicture (bigImageSide, bigImageSide), 85, true);
    return image;
}

void alterForBigImages (const LoggedRequest& request, Reply& reply)
{
    // Replaces the whole reply, its headers included, not just the body.
    if (request.path.startsWith ("/images/") && reply.status == 200)
        reply = Reply::bytes (getBigImage(), "image/jpeg");
}

std::string bigEndian (juce::uint32 value, int numBytes)
{
    std::string bytes ((size_t) numBytes, '\0');
    writeBigEndian (bytes, 0, value, numBytes);
    return bytes;
}

std::string makePngChunk (const std::string& type, const std::string& data)
{
    const auto typeAndData = type + data;
    // The length counts the data only, while the checksum covers both the type and the data.
    return bigEndian ((juce::uint32) data.size()) + typeAndData
        + bigEndian (pngChecksum (typeAndData.data(), typeAndData.size()));
}

std::string makeBlackPng (int width, int height)
{
    // Each row: the filter byte 0, then one bit a pixel, all zero.
    const auto rowBytes = (size_t) 1 + ((size_t) width + 7) / 8;
    // For width 20000, rowBytes is 1 + 2500 = 2501, and 50 MB / 2501 gives 20962 rows, so all
    // 20000 rows fit. Taller images keep their full height in the header while their data holds
    // fewer rows.
    const auto rows = juce::jmin ((size_t) height, (size_t) (50 * 1024 * 1024) / rowBytes);
    const std::vector<char> row (rowBytes, 0);

    juce::MemoryOutputStream compressed;
    {
        // The compressor is closed at the end of this block, which flushes its output before
        // compressed is read below.
        juce::GZIPCompressorOutputStream zlib (compressed, 9);

        for (size_t i = 0; i < rows; ++i)
            zlib.write (row.data(), row.size());
    }

    // Width, height, bit depth 1, grey, deflate, no filter, not interlaced.
    const auto header =
        bigEndian ((juce::uint32) width) + bigEndian ((juce::uint32) height) + std::string ("\x01\0\0\0\0", 5);

    return std::string ("\x89PNG\r\n\x1a\n", 8) + makePngChunk ("IHDR", header)
        + makePngChunk ("IDAT", std::string (static_cast<const char*> (compressed.getData()), compressed.getDataSize()))
        + makePngChunk ("IEND", {});
}

} // namespace HostileStore
} // namespace qvxfixture
