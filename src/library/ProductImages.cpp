#include "library/ProductImages.h"

#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
#include "core/FileStatus.h"
#include "core/ImageDecoding.h"

namespace ProductImages
{
namespace
{
bool isKeptAsReceived (const juce::Image& decoded, size_t numBytes)
{
    return decoded.getWidth() <= largestKeptSide && decoded.getHeight() <= largestKeptSide
        && numBytes <= largestKeptBytes;
}

bool writeFittedImage (const juce::File& cacheFile, const juce::Image& fitted)
{
    juce::MemoryOutputStream encoded;
    return fitted.isValid() && juce::PNGImageFormat().writeImageToStream (fitted, encoded)
        && writeFileAtomically (cacheFile, encoded.getData(), encoded.getDataSize());
}
} // namespace

juce::Rectangle<int> getFittedSize (int imageWidth, int imageHeight, int width, int height)
{
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0)
        return {};

    // The side that meets the area's edge first decides; an image of the area's own proportions
    // fills it exactly.
    const auto scale = juce::jmin ((float) width / (float) imageWidth, (float) height / (float) imageHeight);
    return { (int) ((float) imageWidth * scale + 0.5f), (int) ((float) imageHeight * scale + 0.5f) };
}

juce::Image scaleTo (juce::Image image, int width, int height)
{
    if (image.getWidth() == width && image.getHeight() == height)
        return image;

    // Each side halves until it is within twice its size, and no further: the short side of a thin
    // image reaches its size long before the long side does, and halved on it would become 0
    // pixels, from which JUCE's next step draws uninitialised memory.
    while (image.getWidth() > 2 * width || image.getHeight() > 2 * height)
        image = image.rescaled (juce::jmax (width, image.getWidth() / 2), juce::jmax (height, image.getHeight() / 2));

    return image.rescaled (width, height);
}

Prepared fit (const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid())
        return {};

    const auto fitted = getFittedSize (image.getWidth(), image.getHeight(), area.getWidth(), area.getHeight());
    return { fitted.isEmpty() ? juce::Image() : scaleTo (image, fitted.getWidth(), fitted.getHeight()),
             image.getBounds() };
}

Prepared prepareReceived (const void* data, size_t numBytes, juce::Rectangle<int> area, const juce::File& cacheFile)
{
    const auto decoded = ImageDecoding::decode (data, numBytes);
    auto prepared = fit (decoded, area);

    if (! prepared.isValid())
        return {};

    const auto folder = cacheFile.getParentDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    // A copy that is there stays, even one that cannot be read now; what is no file (a FIFO, a
    // socket) is replaced.
    if (folder.isDirectory() && FileStatus::of (cacheFile, false).kind != FileStatus::Kind::file)
    {
        if (isKeptAsReceived (decoded, numBytes))
            writeFileAtomically (cacheFile, data, numBytes);
        else
            writeFittedImage (cacheFile, prepared.image);
    }

    return prepared;
}

Prepared prepareCached (const juce::File& cacheFile, juce::Rectangle<int> area)
{
    // A copy longer than any the program writes is not read at all: it goes, as a damaged one
    // does, and so does anything that is no regular file. One that cannot be opened now (no
    // permission, no descriptor left) is no damaged copy: it stays.
    const auto read = readFileUpTo (cacheFile, largestCachedBytes);

    if (! read.wasRead())
    {
        if (read.outcome == FileReadOutcome::damaged)
            deleteFileEntry (cacheFile);

        return {};
    }

    const auto& data = read.content;
    const auto decoded = ImageDecoding::decode (data.getData(), data.getSize());
    auto prepared = fit (decoded, area);

    // A copy whose decoding stopped because the program ends is no damaged copy: it stays.
    if (! prepared.isValid())
    {
        if (! juce::Thread::currentThreadShouldExit())
            cacheFile.deleteFile();
    }
    else if (! isKeptAsReceived (decoded, data.getSize()))
        writeFittedImage (cacheFile, prepared.image);

    return prepared;
}
} // namespace ProductImages
