#include "HostileCostlyImages.h"

#include "HostileImages.h"

#include <zlib.h>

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

std::string deflateBytes (const std::string& bytes)
{
    auto size = compressBound ((uLong) bytes.size());
    std::string compressed ((size_t) size, '\0');
    ::compress2 (reinterpret_cast<Bytef*> (compressed.data()), &size, reinterpret_cast<const Bytef*> (bytes.data()),
                 (uLong) bytes.size(), 9);
    compressed.resize ((size_t) size);
    return compressed;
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
    // The rows and a piece of zeros, each flushed whole, so the piece decodes on its own and is
    // repeated as it is.
    z_stream stream {};
    deflateInit (&stream, 9);
    std::string data;

    const auto deflateAll = [&] (const std::string& bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (bytes.data()));
        stream.avail_in = (uInt) bytes.size();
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

    const auto rows = makeGreyRows (side);
    deflateAll (rows, Z_FULL_FLUSH);
    const auto piece = juce::jmin (extraBytes, (juce::int64) 1 << 20);
    const auto pieceStart = data.size();
    deflateAll (std::string ((size_t) piece, '\0'), Z_FULL_FLUSH);
    const auto pieceData = data.substr (pieceStart);

    for (auto written = piece; written + piece <= extraBytes; written += piece)
        data += pieceData;

    deflateAll ({}, Z_FINISH);
    deflateEnd (&stream);

    // The stream's checksum covers the rows and every piece.
    const std::string zeros ((size_t) piece, '\0');
    const auto pieceChecksum = adler32 (1, reinterpret_cast<const Bytef*> (zeros.data()), (uInt) piece);
    auto checksum = adler32 (1, reinterpret_cast<const Bytef*> (rows.data()), (uInt) rows.size());

    for (juce::int64 written = 0; written + piece <= extraBytes; written += piece)
        checksum = adler32_combine (checksum, pieceChecksum, (z_off_t) piece);

    data.replace (data.size() - 4, 4, bigEndian ((juce::uint32) checksum));
    return makePng (makeGreyHeader (side), {}, data);
}

const std::string& getCostlyImage (int which)
{
    static const std::string images[numCostlyForms] { makeJpegOfManyScans (bigImageSide),
                                                      makePngWithTexts (64, 999, costlyTextBytes, false),
                                                      makePngWithTexts (64, 999, costlyTextBytes, true),
                                                      makePngWithLongImageData (64, (juce::int64) 8 << 30) };
    return images[which % numCostlyForms];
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
