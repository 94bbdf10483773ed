#include "library/ProductImages.h"

#include "core/FileStatus.h"
#include "core/ImageDecoding.h"
#include "core/JpegLoader.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include "HostileCostlyImages.h"
#include "HostileImages.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace
{
using qvxtest::encodePng;
using qvxtest::makeImage;
using qvxtest::readBytes;

juce::Image decodeFile (const juce::File& file)
{
    const auto bytes = readBytes (file);
    return ImageDecoding::decode (bytes.data(), bytes.size());
}

const juce::Rectangle<int> rowArea (100, 60);

/** How many of image's pixels are not colour (all of them for an invalid image). A pixel a few
    steps off is colour: JUCE's resampling blends an edge that falls inside a pixel. */
int countPixelsOtherThan (const juce::Image& image, juce::Colour colour)
{
    if (! image.isValid())
        return std::numeric_limits<int>::max();

    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 8; };
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto isColour = near (pixel.getRed(), colour.getRed()) && near (pixel.getGreen(), colour.getGreen())
                && near (pixel.getBlue(), colour.getBlue()) && near (pixel.getAlpha(), colour.getAlpha());
            count += isColour ? 0 : 1;
        }
    }

    return count;
}
} // namespace

TEST (ProductImages, TheSizeAnImageIsShownAt)
{
    struct SizeCase
    {
        int imageWidth, imageHeight, width, height;
        juce::Rectangle<int> fitted;
    };

    // In the 100 x 60 view, and at twice its pixels.
    for (const auto& s : { SizeCase { 100, 60, 100, 60, { 100, 60 } }, SizeCase { 200, 120, 100, 60, { 100, 60 } },
                           SizeCase { 400, 200, 100, 60, { 100, 50 } }, SizeCase { 60, 100, 100, 60, { 36, 60 } },
                           SizeCase { 50, 30, 100, 60, { 100, 60 } }, SizeCase { 1000, 1, 100, 60, { 100, 0 } },
                           SizeCase { 4096, 4096, 100, 60, { 60, 60 } }, SizeCase { 400, 200, 200, 120, { 200, 100 } },
                           SizeCase { 0, 0, 100, 60, {} }, SizeCase { 100, 60, 0, 0, {} } })
        EXPECT_EQ (ProductImages::getFittedSize (s.imageWidth, s.imageHeight, s.width, s.height), s.fitted)
            << s.imageWidth << " x " << s.imageHeight << " in " << s.width << " x " << s.height;

    // What is shown: the image scaled to that size, with the size it had.
    auto wide = ProductImages::fit (makeImage (400, 200, juce::Colours::red), rowArea);
    EXPECT_EQ (wide.image.getBounds(), juce::Rectangle<int> (100, 50));
    EXPECT_EQ (wide.sourceSize, juce::Rectangle<int> (400, 200));
    EXPECT_EQ (wide.image.getPixelAt (50, 25), juce::Colours::red);

    const auto thumbnail = ProductImages::fit (makeImage (200, 120, juce::Colours::red), rowArea);
    EXPECT_EQ (thumbnail.image.getBounds(), juce::Rectangle<int> (100, 60)) << "fits the view, not clipped by it";

    const auto thin = ProductImages::fit (makeImage (1000, 1, juce::Colours::red), rowArea);
    EXPECT_FALSE (thin.image.isValid()) << "too thin to show";
    EXPECT_TRUE (thin.isValid()) << "but an image all the same";

    EXPECT_FALSE (ProductImages::fit ({}, rowArea).isValid());
}

TEST (ProductImages, AThinImageIsScaledToItsOwnPixelsAndSoIsItsCacheCopy)
{
    // Halving both sides of such an image towards its size would take its short side to nothing
    // long before its long side reaches the row: memory nobody wrote, shown and cached.
    qvxtest::ScratchFolder scratch;

    const struct
    {
        int imageWidth, imageHeight;
        juce::Rectangle<int> area, shown;
    } cases[] = {
        // In the row, and at twice its pixels (21 x 4096 is too thin for the row's own pixels).
        { 4096, 21, rowArea, { 100, 1 } },
        { 4096, 21, { 200, 120 }, { 200, 1 } },
        { 21, 4096, { 200, 120 }, { 1, 120 } },
        { 1600, 1000, rowArea, { 96, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.imageWidth) + " x " + juce::String (c.imageHeight) + " in " + c.area.toString());
        const auto red = makeImage (c.imageWidth, c.imageHeight, juce::Colours::red);
        const auto fitted = ProductImages::fit (red, c.area);
        EXPECT_EQ (fitted.image.getBounds(), c.shown);
        EXPECT_EQ (countPixelsOtherThan (fitted.image, juce::Colours::red), 0);

        // Wider or taller than the cache keeps as received: the cache holds the small image.
        const auto received = encodePng (red);
        const auto file = scratch
            / (juce::String (c.imageWidth) + "x" + juce::String (c.imageHeight) + "-" + juce::String (c.area.getWidth())
               + ".png");
        const auto prepared = ProductImages::prepareReceived (received.data(), received.size(), c.area, file);
        EXPECT_EQ (countPixelsOtherThan (prepared.image, juce::Colours::red), 0);
        const auto copy = decodeFile (file);
        EXPECT_EQ (copy.getBounds(), c.shown);
        EXPECT_EQ (countPixelsOtherThan (copy, juce::Colours::red), 0) << "the cache's copy";
    }
}

TEST (ProductImages, TheCacheKeepsWhatArrivedOrTheSmallImageNeverAReEncodingAtItsOwnSize)
{
    qvxtest::ScratchFolder scratch;
    const auto limit = ProductImages::largestKeptSide;
    const auto artwork =
        qvxfixture::HostileStore::makeJpeg (qvxfixture::HostileStore::makeDetailedPicture (1280, 768), 85, true);

    const struct
    {
        const char* what;
        std::string received;
        juce::Rectangle<int> shown; // and kept, when the received bytes are not
        bool keptAsReceived;
    } cases[] = {
        { "a thumbnail", encodePng (makeImage (200, 120, juce::Colours::blue)), { 100, 60 }, true },
        { "a jpeg thumbnail",
          qvxfixture::HostileStore::makeJpeg (makeImage (200, 120, juce::Colours::blue), 90, false),
          { 100, 60 },
          true },
        { "an image at the limit", encodePng (makeImage (limit, limit / 2, juce::Colours::blue)), { 100, 50 }, true },
        { "an image beyond it", encodePng (makeImage (limit + 1, limit / 2, juce::Colours::blue)), { 100, 50 }, false },
        { "progressive artwork", artwork, { 100, 60 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cache's folder is made when it is missing.
        const auto file = (scratch / c.what).getChildFile ("image.png");
        const auto prepared = ProductImages::prepareReceived (c.received.data(), c.received.size(), rowArea, file);

        EXPECT_EQ (prepared.image.getBounds(), c.shown);
        ASSERT_TRUE (file.existsAsFile());

        if (c.keptAsReceived)
        {
            EXPECT_EQ (readBytes (file), c.received);
        }
        else
        {
            EXPECT_EQ (decodeFile (file).getBounds(), c.shown) << "the small image";
            EXPECT_LT (file.getSize(), (juce::int64) c.received.size() / 10);
        }
    }

    // A copy that is there already stays as it is; bytes that do not decode give nothing, and
    // nothing is written.
    const auto there = scratch / "there.png";
    there.replaceWithText ("older copy");
    const auto thumbnail = encodePng (makeImage (200, 120, juce::Colours::blue));
    EXPECT_TRUE (ProductImages::prepareReceived (thumbnail.data(), thumbnail.size(), rowArea, there).isValid());
    EXPECT_EQ (there.loadFileAsString(), "older copy");

    const auto cut = thumbnail.substr (0, thumbnail.size() / 2);
    EXPECT_FALSE (ProductImages::prepareReceived (cut.data(), cut.size(), rowArea, scratch / "cut.png").isValid());
    EXPECT_FALSE ((scratch / "cut.png").exists());
}

TEST (ProductImages, ACopyThatDoesNotDecodeGoesAndOneAtItsFullSizeBecomesTheSmallImage)
{
    qvxtest::ScratchFolder scratch;

    // A damaged copy goes, so the image is fetched again.
    const auto damaged = scratch / "damaged.png";
    const auto thumbnail = encodePng (makeImage (200, 120, juce::Colours::blue));
    damaged.replaceWithData (thumbnail.data(), thumbnail.size() - 20);
    EXPECT_FALSE (ProductImages::prepareCached (damaged, rowArea).isValid());
    EXPECT_FALSE (damaged.exists());

    // A copy as it arrived stays; one re-encoded at its own size by an older program (megabytes,
    // decoded at every start) becomes the small image.
    const auto kept = scratch / "kept.png";
    kept.replaceWithData (thumbnail.data(), thumbnail.size());
    EXPECT_EQ (ProductImages::prepareCached (kept, rowArea).image.getBounds(), juce::Rectangle<int> (100, 60));
    EXPECT_EQ (readBytes (kept), thumbnail);

    const auto fullSize = scratch / "full-size.png";
    const auto big = encodePng (qvxfixture::HostileStore::makeDetailedPicture (1280, 768));
    fullSize.replaceWithData (big.data(), big.size());
    const auto prepared = ProductImages::prepareCached (fullSize, rowArea);
    EXPECT_EQ (prepared.sourceSize, juce::Rectangle<int> (1280, 768));
    EXPECT_EQ (prepared.image.getBounds(), juce::Rectangle<int> (100, 60));
    EXPECT_EQ (decodeFile (fullSize).getBounds(), juce::Rectangle<int> (100, 60));

    EXPECT_FALSE (ProductImages::prepareCached (scratch / "missing.png", rowArea).isValid());

    // A copy longer than any the program writes (a picture that decodes, followed by more than
    // an image transfer takes in) is not read whole, and goes.
    const auto padded = scratch / "padded.png";
    {
        juce::FileOutputStream out (padded);
        ASSERT_TRUE (out.openedOk());
        out.write (thumbnail.data(), thumbnail.size());
        ASSERT_TRUE (out.writeRepeatedByte (0, ProductImages::largestCachedBytes + 1 - thumbnail.size()));
    }
    const auto before = qvxtest::bytesReadByThisThread();
    EXPECT_FALSE (ProductImages::prepareCached (padded, rowArea).isValid());
    EXPECT_LT (qvxtest::bytesReadByThisThread() - before, 1 << 20) << "refused for its size alone";
    EXPECT_FALSE (padded.exists());
}

TEST (ProductImages, ACopyThatIsNoRegularFileGoesAndOneThatCannotBeReadStays)
{
    // A FIFO would hold the image worker for good (every row's spinner turning, the process left
    // behind at the end). What is no regular file goes; a copy that cannot be opened for want of
    // a descriptor stays.
    using qvxtest::Unusual;
    const auto thumbnail = encodePng (makeImage (200, 120, juce::Colours::blue));
    const auto fetched = encodePng (makeImage (100, 60, juce::Colours::red));

    const struct
    {
        Unusual kind;
        bool kept;
    } cases[] = {
        { Unusual::fifo, false },      { Unusual::endlessLink, false }, { Unusual::socket, false },
        { Unusual::unreadable, true }, { Unusual::noDescriptor, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (qvxtest::describe (c.kind));
        qvxtest::ScratchFolder scratch;
        const auto copy = scratch / "cache/images/copy.png";
        qvxtest::makeUnusual (c.kind, copy, thumbnail);

        ProductImages::Prepared prepared;
        ASSERT_TRUE (
            qvxtest::readsPromptly (c.kind, copy, [&] { prepared = ProductImages::prepareCached (copy, rowArea); }));
        EXPECT_FALSE (prepared.isValid());
        EXPECT_EQ (copy.exists(), c.kept);

        // The row fetches the image then: it shows what arrived, and a kept copy stays as it is.
        EXPECT_TRUE (ProductImages::prepareReceived (fetched.data(), fetched.size(), rowArea, copy).isValid());
        ASSERT_EQ (::chmod (copy.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (readBytes (copy), c.kept ? thumbnail : fetched);
    }

    // What arrives replaces what is no file, also where the row never looked at the cache's copy
    // (JUCE takes a socket for a folder, so the row fetched its image at every start).
    for (const auto kind : { Unusual::fifo, Unusual::socket })
    {
        SCOPED_TRACE (qvxtest::describe (kind));
        qvxtest::ScratchFolder scratch;
        const auto copy = scratch / "copy.png";
        qvxtest::makeUnusual (kind, copy);

        EXPECT_TRUE (ProductImages::prepareReceived (fetched.data(), fetched.size(), rowArea, copy).isValid());
        ASSERT_EQ (FileStatus::of (copy, false).kind, FileStatus::Kind::file);
        EXPECT_EQ (readBytes (copy), fetched);
    }
}

TEST (ProductImages, ADecodeOnAThreadAskedToEndStopsAndLeavesTheCacheCopy)
{
    // The image worker's thread is asked to end when the program ends: the image in hand stops
    // decoding at once (a JPEG at its next row of blocks, a PNG at its next piece of data), and its
    // copy is no damaged copy, so it stays. On any other thread the same copies decode, and the
    // damaged one goes.
    qvxtest::ScratchFolder scratch;
    const auto jpeg = qvxfixture::HostileStore::makeJpegOfManyScans (512, JpegLoader::maxScans);
    const auto png = encodePng (qvxfixture::HostileStore::makeDetailedPicture (200, 120));

    const struct
    {
        const char* name;
        std::string bytes;
        bool decodes;
    } copies[] = { { "jpeg.jpg", jpeg, true },
                   { "png.png", png, true },
                   { "cut.png", png.substr (0, png.size() / 2), false } };

    /** Runs work on a juce::Thread that has been asked to end, as the worker's is at the end. */
    struct EndingThread final : public juce::Thread
    {
        explicit EndingThread (std::function<void()> toRun)
            : juce::Thread ("ending")
            , work (std::move (toRun))
        {
        }

        void run() override
        {
            signalThreadShouldExit();
            work();
        }

        std::function<void()> work;
    };

    for (const auto& copy : copies)
    {
        SCOPED_TRACE (copy.name);
        const auto file = scratch / copy.name;
        file.replaceWithData (copy.bytes.data(), copy.bytes.size());

        ProductImages::Prepared ending;
        EndingThread thread ([&] { ending = ProductImages::prepareCached (file, rowArea); });
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.waitForThreadToExit (-1));
        EXPECT_FALSE (ending.isValid());
        EXPECT_EQ (file.getSize(), (juce::int64) copy.bytes.size()) << "the copy is as it was";

        EXPECT_EQ (ProductImages::prepareCached (file, rowArea).isValid(), copy.decodes);
        EXPECT_EQ (file.exists(), copy.decodes);
    }
}
