#include "HostileCostlyImages.h"

#include "HostileImages.h"

#include <zlib.h>

#include <array>

namespace qvxfixture
{
namespace HostileStore
{
namespace
{
/** A PNG of the header chunk's data, the chunks given, and one image data chunk. */
std::string makePng (const std::string& header, const std::string& chunks, const std::string& imageData)
{
    return std::string ("\x89PNG\r\n\x1a\n", 8) + makePngChunk ("IHDR", header) + chunks
        + makePngChunk ("IDAT", imageData) + makePngChunk ("IEND", {});
}

/** The header of a side x side PNG, 8 bits a sample, grey, not interlaced. */
std::string makeGreyHeader (int side)
{
    return bigEndian ((juce::uint32) side) + bigEndian ((juce::uint32) side) + std::string ("\x08\0\0\0\0", 5);
}

/** The rows of a grey ramp of side x side pixels, each with its filter byte (none). */
std::string makeGreyRows (int side)
{
    std::string rows;

    for (int y = 0; y < side; ++y)
    {
        rows += '\0';

        for (int x = 0; x < side; ++x)
            rows += (char) ((x + y) * 255 / (2 * side));
    }

    return rows;
}

std::string deflateBytes (const std::string& bytes, int level = 9)
{
    auto size = compressBound ((uLong) bytes.size());
    std::string compressed ((size_t) size, '\0');
    ::compress2 (reinterpret_cast<Bytef*> (compressed.data()), &size, reinterpret_cast<const Bytef*> (bytes.data()),
                 (uLong) bytes.size(), level);
    compressed.resize ((size_t) size);
    return compressed;
}

/** The zlib stream of bytes followed by numZeros zeros, each flushed whole, its checksum right:
    the zeros go in pieces of a megabyte (and one of what is left), and the first piece's
    compressed bytes are repeated for the others, so a gigabyte of zeros is a megabyte. */
std::string deflateWithZeros (const std::string& bytes, juce::int64 numZeros)
{
    z_stream stream {};
    deflateInit (&stream, 9);
    std::string data;

    const auto deflateAll = [&] (const std::string& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (in.data()));
        stream.avail_in = (uInt) in.size();
        std::vector<char> out (1 << 16);

        do
        {
            stream.next_out = reinterpret_cast<Bytef*> (out.data());
            stream.avail_out = (uInt) out.size();
            ::deflate (&stream, flush);
            data.append (out.data(), out.size() - stream.avail_out);
        }
        while (stream.avail_out == 0);
    };

    deflateAll (bytes, Z_FULL_FLUSH);
    const auto piece = juce::jmin (numZeros, (juce::int64) 1 << 20);
    const auto numPieces = piece == 0 ? 0 : numZeros / piece;
    const auto left = numZeros - numPieces * piece;
    auto checksum = adler32 (1, reinterpret_cast<const Bytef*> (bytes.data()), (uInt) bytes.size());

    for (const auto& [size, count] : { std::pair<juce::int64, juce::int64> { piece, numPieces }, { left, 1 } })
    {
        if (size == 0)
            continue;

        const std::string zeros ((size_t) size, '\0');
        const auto start = data.size();
        deflateAll (zeros, Z_FULL_FLUSH);
        const auto pieceData = data.substr (start);
        const auto pieceChecksum = adler32 (1, reinterpret_cast<const Bytef*> (zeros.data()), (uInt) size);

        for (juce::int64 i = 1; i < count; ++i)
            data += pieceData;

        for (juce::int64 i = 0; i < count; ++i)
            checksum = adler32_combine (checksum, pieceChecksum, (z_off_t) size);
    }

    deflateAll ({}, Z_FINISH);
    deflateEnd (&stream);
    data.replace (data.size() - 4, 4, bigEndian ((juce::uint32) checksum));
    return data;
}

/** A PNG's header chunk's data. */
std::string makeHeader (juce::uint32 width, juce::uint32 height, int bitDepth, int colourType, bool interlaced)
{
    return bigEndian (width) + bigEndian (height)
        + std::string { (char) bitDepth, (char) colourType, 0, 0, (char) (interlaced ? 1 : 0) };
}

/** The passes of an interlaced PNG: the first column, the step between columns, the first row and
    the step between rows of each. */
constexpr std::array<int, 4> adam7Passes[7] = { { { 0, 8, 0, 8 } }, { { 4, 8, 0, 8 } }, { { 0, 4, 4, 8 } },
                                                { { 2, 4, 0, 4 } }, { { 0, 2, 2, 4 } }, { { 1, 2, 0, 2 } },
                                                { { 0, 1, 1, 2 } } };

/** The rows of a side x side picture of RGBA samples of 8 or 16 bits, optionally in Adam7's seven
    passes, each row filtered by Paeth's predictor (the costliest filter to undo), what the
    predictor leaves being seeded noise: four bits of each 8-bit sample, two of each 16-bit one,
    which cost the inflater the most. */
std::string makeNoisyRgbaRows (int side, int bitDepth, bool interlaced)
{
    const auto sampleBytes = (size_t) bitDepth / 8;
    const auto noise = bitDepth == 16 ? 3u : 15u;
    std::string rows;
    rows.reserve ((size_t) side * ((size_t) side * 4 * sampleBytes + 2));
    auto state = 2463534242u;

    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
    {
        const auto [firstX, stepX, firstY, stepY] = interlaced ? adam7Passes[pass] : std::array<int, 4> { 0, 1, 0, 1 };

        if (firstX >= side || firstY >= side)
            continue;

        const auto rowBytes = (size_t) ((side - firstX + stepX - 1) / stepX) * 4 * sampleBytes;

        for (int y = firstY; y < side; y += stepY)
        {
            rows += '\4';

            for (size_t k = 0; k < rowBytes; ++k)
            {
                // xorshift: cheap enough for 134 million bytes.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                rows += (char) (k % sampleBytes == sampleBytes - 1 ? state & noise : 0);
            }
        }
    }

    return rows;
}

/** Bits of a JPEG's entropy-coded data, the highest first; a byte 0xff is followed by a 0. */
class JpegBits
{
public:
    void add (juce::uint32 value, int numBits)
    {
        for (int bit = numBits - 1; bit >= 0; --bit)
        {
            pending = (pending << 1) | ((value >> bit) & 1);

            if (++numPending == 8)
            {
                bytes += (char) pending;

                if (pending == 0xff)
                    bytes += '\0';

                pending = 0;
                numPending = 0;
            }
        }
    }

    /** The bits, the last byte filled with ones. */
    std::string finish()
    {
        while (numPending != 0)
            add (1, 1);

        return bytes;
    }

private:
    std::string bytes;
    juce::uint32 pending = 0;
    int numPending = 0;
};

std::string makeJpegSegment (int marker, const std::string& data)
{
    return std::string (1, '\xff') + (char) marker + bigEndian ((juce::uint32) data.size() + 2, 2) + data;
}

/** A scan's header: its components (each with Huffman tables 0), its band and its bits. */
std::string makeScanHeader (std::initializer_list<int> components, int first, int last, int high, int low)
{
    std::string header (1, (char) components.size());

    for (auto component : components)
        header += std::string { (char) component, 0 };

    return makeJpegSegment (0xda, header + std::string { (char) first, (char) last, (char) ((high << 4) | low) });
}
} // namespace

std::string makeJpegOfManyScans (int side, int numScans)
{
    // Every quantisation step 1, three components of full resolution.
    std::string jpeg ("\xff\xd8", 2);
    jpeg += makeJpegSegment (0xdb, std::string (1, '\0') + std::string (64, '\1'));
    jpeg +=
        makeJpegSegment (0xc2,
                         std::string (1, 8) + bigEndian ((juce::uint32) side, 2) + bigEndian ((juce::uint32) side, 2)
                             + std::string ("\x03\x01\x11\0\x02\x11\0\x03\x11\0", 10));

    // Every coefficient is 0. The DC table codes a difference of 0 as "0"; the AC table codes a run
    // of 2^14 + 14 bits more empty blocks as "0", and the run of the blocks left as "10".
    const auto blocks = (side / 8) * (side / 8);
    constexpr int longestRun = 32767;
    const auto left = blocks % longestRun;
    const auto leftBits = left == 0 ? 0 : juce::findHighestSetBit ((juce::uint32) left);
    std::string dcCounts (16, '\0'), acCounts (16, '\0');
    dcCounts[0] = acCounts[0] = 1;
    std::string acSymbols ("\xe0", 1);

    if (left > 0 && leftBits != 14)
    {
        acCounts[1] = 1;
        acSymbols += (char) (leftBits << 4);
    }

    jpeg += makeJpegSegment (0xc4,
                             std::string (1, '\0') + dcCounts + std::string (1, '\0') + "\x10" + acCounts + acSymbols);

    JpegBits dc;

    for (int i = 0; i < 3 * blocks; ++i)
        dc.add (0, 1);

    jpeg += makeScanHeader ({ 1, 2, 3 }, 0, 0, 0, 0) + dc.finish();

    JpegBits ac;

    for (int run = 0; run < blocks / longestRun; ++run)
    {
        ac.add (0, 1);
        ac.add (longestRun - (1 << 14), 14);
    }

    if (left > 0)
    {
        if (leftBits != 14)
            ac.add (2, 2);
        else
            ac.add (0, 1);

        ac.add ((juce::uint32) (left - (1 << leftBits)), leftBits);
    }

    const auto acData = ac.finish();
    int scans = 1;

    for (int component = 1; component <= 3; ++component)
        for (int coefficient = 1; coefficient <= 63; ++coefficient)
            for (int high = 0; high <= 13 && scans < numScans; ++high, ++scans)
                jpeg += makeScanHeader ({ component }, coefficient, coefficient, high == 0 ? 0 : 14 - high,
                                        high == 0 ? 13 : 13 - high)
                    + acData;

    return jpeg + "\xff\xd9";
}

std::string makePngWithTexts (int side, int numChunks, int textBytes, bool international)
{
    std::string text;

    while ((int) text.size() < textBytes)
        text += "A text that nobody reads. ";

    text.resize ((size_t) textBytes);

    // A keyword, then "compressed" (iTXt only), the compression method, and for iTXt an empty
    // language and translated keyword.
    const auto chunk = international
        ? makePngChunk ("iTXt", std::string ("Comment\0\x01\0\0\0", 12) + deflateBytes (text))
        : makePngChunk ("zTXt", std::string ("Comment\0\0", 9) + deflateBytes (text));
    std::string chunks;

    for (int i = 0; i < numChunks; ++i)
        chunks += chunk;

    return makePng (makeGreyHeader (side), chunks, deflateBytes (makeGreyRows (side)));
}

std::string makePngWithLongImageData (int side, juce::int64 extraBytes)
{
    return makePng (makeGreyHeader (side), {}, deflateWithZeros (makeGreyRows (side), extraBytes));
}

const std::string& getCostlyImage (int which)
{
    static const std::string images[numCostlyForms] { makeJpegOfManyScans (bigImageSide),
                                                      makePngWithTexts (64, 999, costlyTextBytes, false),
                                                      makePngWithTexts (64, 999, costlyTextBytes, true),
                                                      makePngWithLongImageData (64, (juce::int64) 8 << 30) };
    return images[which % numCostlyForms];
}

std::string makeCostlyPng (int side, int bitDepth, bool interlaced)
{
    // 2.2, a gamma other than sRGB's, so that every sample goes through libpng's gamma tables.
    return makePng (makeHeader ((juce::uint32) side, (juce::uint32) side, bitDepth, 6, interlaced),
                    makePngChunk ("gAMA", bigEndian (45455 * 2)),
                    deflateBytes (makeNoisyRgbaRows (side, bitDepth, interlaced), 1));
}

std::string makeZeroPng (int width, int height, int bitDepth, int colourType, bool interlaced)
{
    const auto channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    juce::int64 rowBytes = 0;

    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
    {
        const auto [firstX, stepX, firstY, stepY] = interlaced ? adam7Passes[pass] : std::array<int, 4> { 0, 1, 0, 1 };
        const auto columns = (juce::int64) juce::jmax (0, (width - firstX + stepX - 1) / stepX);
        const auto rows = (juce::int64) juce::jmax (0, (height - firstY + stepY - 1) / stepY);

        if (columns > 0)
            rowBytes += rows * (1 + (columns * channels * bitDepth + 7) / 8);
    }

    const auto palette = colourType == 3 ? makePngChunk ("PLTE", std::string (3, '\0')) : std::string();
    return makePng (makeHeader ((juce::uint32) width, (juce::uint32) height, bitDepth, colourType, interlaced), palette,
                    deflateWithZeros ({}, rowBytes));
}

const std::string& getLyingPng (int which)
{
    static const auto cheapForms = [] {
        std::vector<std::string> made;
        const auto signatureAndHeader =
            std::string ("\x89PNG\r\n\x1a\n", 8) + makePngChunk ("IHDR", makeHeader (1, 1, 8, 0, false));

        for (const auto* type : { "tEXt", "zTXt", "iTXt", "sPLT" })
            made.push_back (signatureAndHeader + bigEndian (0x7fffffff) + type + std::string ("Title\0", 6));

        // The image data chunk, the last of the PNG, runs one byte past its end.
        auto tooLong = makePngWithLongImageData (64, (juce::int64) 8 << 30);
        tooLong.resize (tooLong.size() - 12);
        const auto imageData = tooLong.find ("IDAT") - 4;
        tooLong.replace (imageData, 4, bigEndian ((juce::uint32) (tooLong.size() - imageData - 12 + 1)));
        made.push_back (tooLong);

        // What 4096 x 4096 RGBA rows would take at 255 bits a sample: 2.1 GB.
        made.push_back (makePng (makeHeader (bigImageSide, bigImageSide, 255, 6, false), {},
                                 deflateWithZeros ({}, (juce::int64) 2040 << 20)));

        const auto whole = makePng (makeGreyHeader (64), {}, deflateBytes (makeGreyRows (64)));

        for (size_t cut = 24; cut <= 28; ++cut)
            made.push_back (whole.substr (0, cut));

        return made;
    }();

    const auto form = (size_t) which % (size_t) numLyingPngForms;

    if (form < cheapForms.size())
        return cheapForms[form];

    // Seconds to make: made when first asked for.
    static const auto costliest = makeCostlyPng (bigImageSide, 16, true);
    return costliest;
}

bool isFirstRowsImage (const LoggedRequest& request)
{
    return request.path.startsWith ("/images/") && ! request.path.startsWith ("/images/generated-");
}

void alterForCostlyImages (const LoggedRequest& request, Reply& reply, std::atomic<int>& count)
{
    if (! isFirstRowsImage (request) || reply.status != 200)
        return;

    const auto which = count++;
    reply = Reply::bytes (getCostlyImage (which), which % numCostlyForms == 0 ? "image/jpeg" : "image/png");
}

void alterForLyingPngs (const LoggedRequest& request, Reply& reply, std::atomic<int>& count)
{
    if (! isFirstRowsImage (request) || reply.status != 200)
        return;

    reply = Reply::bytes (getLyingPng (count++), "image/png");
}

void alterForDribblingImages (const LoggedRequest& request, Reply& reply)
{
    if (! isFirstRowsImage (request) || reply.status != 200)
        return;

    reply = Reply::bytes (std::string ("\x89PNG\r\n\x1a\n", 8) + std::string (1024, '\0'), "image/png");
    reply.dripAfterBytes = 8;
    reply.dripIntervalMs = dribbleIntervalMs;
}
} // namespace HostileStore
} // namespace qvxfixture
