#include "library/CachedUrlImage.h"
#include "core/ImageDecoding.h"
#include "library/ImageWorker.h"
#include "settings/PreferenceStore.h"
#include "support/ImageFixtures.h"
#include "support/MessageQueue.h"
#include "support/TestSupport.h"

#include "FixtureStore.h"
#include "HostileImages.h"
#include "HostileStore.h"

#include <gtest/gtest.h>

namespace
{
using qvxtest::encodePng;
using qvxtest::makeImage;
using qvxtest::readBytes;

bool fileIs (const juce::File& file, juce::ImageFileFormat&& format)
{
    juce::FileInputStream in (file);
    return in.openedOk() && format.canUnderstand (in);
}

/** The colour at the centre of what the view shows. */
juce::Colour shownColour (const CachedUrlImage& view)
{
    const auto& image = view.getImage();
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

class CachedUrlImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        setOnline (true);
        ASSERT_TRUE (store.isRunning());
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    static void setOnline (bool online)
    {
        PreferenceStore::getInstance()->setPreference ("onlineMode", online ? "true" : "false");
    }

    /** Serves a PNG of the colour at path and answers with its address. */
    juce::String serveImage (const juce::String& path, juce::Colour colour, juce::int64 stallAfterBytes = -1)
    {
        auto reply = qvxfixture::Reply::bytes (encodePng (makeImage (200, 120, colour)), "image/png");
        reply.stallAfterBytes = stallAfterBytes;
        store.setReply (path, reply);
        return store.getAddress (path);
    }

    static juce::File cacheFileOf (const juce::String& address)
    {
        return CachedUrlImage::getCacheFolder().getChildFile (CachedUrlImage::getCacheFileName (address));
    }

    static std::unique_ptr<CachedUrlImage> makeView()
    {
        auto view = std::make_unique<CachedUrlImage>();
        view->setSize (100, 60);
        return view;
    }

    qvxfixture::FixtureStore store;
};
} // namespace

TEST_F (CachedUrlImageTest, CacheNamesTheFolderAndTheSpinnersPlace)
{
    const std::pair<const char*, const char*> names[] {
        { "https://www.brinmoor.example/images/products/tidewell.png", "64d427d75ca7eb99fd505b68e897c583.png" },
        { "https://x.example/a.PNG", ".PNG" },
        { "https://x.example/a.jpg", ".jpg" },
        { "https://x.example/a.JpG", ".JpG" },
        { "https://x.example/a.gif", "" },
        { "https://x.example/a.png?v=2", "" },
        { "product", "" },
        { "png", ".png" }, // a name without a dot is its own extension
        { "", "" },
    };

    for (auto& [address, name] : names)
    {
        const auto cacheName = CachedUrlImage::getCacheFileName (address);

        if (juce::String (name).startsWith ("."))
        {
            EXPECT_TRUE (cacheName.endsWith (name)) << address;
            EXPECT_EQ (cacheName.length(), 32 + (int) strlen (name)) << address;
            EXPECT_TRUE (cacheName.substring (0, 32).containsOnly ("0123456789abcdef")) << address;
        }
        else
        {
            EXPECT_EQ (cacheName, name) << address;
        }
    }

    EXPECT_EQ (CachedUrlImage::getCacheFolder().getFullPathName(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Brinmoor Labs/QVX Stackard/cache/images")
                   .getFullPathName());

    // The spinner centred in the 100 x 60 view (the sizes images are shown at: ProductImagesTest).
    auto view = makeView();
    EXPECT_EQ (view->spinner.getBounds(), juce::Rectangle<int> (30, 10, 40, 40));
    EXPECT_FALSE (view->getImage().isValid()) << "no image, no division by zero";
}

TEST_F (CachedUrlImageTest, BuiltInThumbnailsUnderBothResourceNamesAreShownAndCached)
{
    setOnline (false);

    // The first digest starts with a digit (resource "_<md5>_png"), the second with a letter.
    for (const auto* address : { "https://www.brinmoor.example/images/products/tidewell.png",
                                 "https://www.brinmoor.example/images/products/ferrule-trim.png" })
    {
        auto view = makeView();
        view->lookUpImage (address);

        EXPECT_TRUE (view->hasImage()) << address;
        EXPECT_EQ (view->getSourceSize(), juce::Rectangle<int> (200, 120)) << address;
        EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (100, 60)) << address;
        EXPECT_FALSE (view->spinner.isVisible());
        EXPECT_TRUE (fileIs (cacheFileOf (address), juce::PNGImageFormat())) << address;
    }
}

TEST_F (CachedUrlImageTest, TheCacheComesBeforeTheStoreAndADamagedCopyIsFetchedAgain)
{
    const auto address = serveImage ("/images/product.png", juce::Colours::blue, 16);
    const auto cacheFile = cacheFileOf (address);
    cacheFile.getParentDirectory().createDirectory();

    // A good copy: shown, nothing fetched.
    juce::MemoryOutputStream red;
    juce::PNGImageFormat().writeImageToStream (makeImage (50, 30, juce::Colours::red), red);
    cacheFile.replaceWithData (red.getData(), red.getDataSize());
    {
        auto view = makeView();
        view->lookUpImage (address);
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));
        EXPECT_EQ (shownColour (*view), juce::Colours::red);
        EXPECT_FALSE (view->spinner.isVisible());
    }

    // A copy that does not decode: deleted, fetched and written again.
    cacheFile.replaceWithText ("not an image at all");
    auto view = makeView();
    view->lookUpImage (address);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == 1; }));
    EXPECT_FALSE (cacheFile.exists()) << "gone before the fetch";
    store.releaseStalls();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));
    EXPECT_EQ (shownColour (*view), juce::Colours::blue);
    EXPECT_TRUE (fileIs (cacheFile, juce::PNGImageFormat()));
    EXPECT_EQ (store.getNumRequests(), 1u) << "the good copy was used without a request";
}

TEST_F (CachedUrlImageTest, AnImageFarBeyondAThumbnailIsNoneFromTheStoreOrTheCache)
{
    // A real PNG one pixel wider than the program decodes: from the store it is not shown and not
    // cached; in the cache it is a bad copy, which goes.
    const auto tooWide = qvxfixture::HostileStore::makeBlackPng (ImageDecoding::maxSide + 1, 2);
    ASSERT_TRUE (juce::ImageFileFormat::loadFrom (tooWide.data(), tooWide.size()).isValid());

    store.setReply ("/images/wide.png", qvxfixture::Reply::bytes (tooWide, "image/png"));
    const auto fetched = store.getAddress ("/images/wide.png");
    auto view = makeView();
    view->lookUpImage (fetched);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == 1 && ! view->spinner.isVisible(); }));
    EXPECT_FALSE (view->hasImage());
    EXPECT_FALSE (cacheFileOf (fetched).exists());

    setOnline (false);
    const auto cached = cacheFileOf ("https://x.example/wide.png");
    cached.getParentDirectory().createDirectory();
    cached.replaceWithData (tooWide.data(), tooWide.size());
    view = makeView();
    view->lookUpImage ("https://x.example/wide.png");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! cached.exists(); }));
    EXPECT_FALSE (view->hasImage());
}

TEST_F (CachedUrlImageTest, ADamagedImageFromTheStoreOrTheCacheIsNoneAndItsCopyGoes)
{
    // A download cut short or a disk that failed mid-write: each damaged form of a real product
    // image is no image, fetched or found in the cache, and never becomes or stays a cache copy.
    const auto original = encodePng (makeImage (100, 60, juce::Colours::red));
    int forms = 0;

    for (const auto& damaged : qvxfixture::HostileStore::damageImage (original))
    {
        if (! damaged.detectable)
            continue;

        SCOPED_TRACE (damaged.what);
        const auto path = "/images/damaged-" + juce::String (++forms) + ".png";
        store.setReply (path, qvxfixture::Reply::bytes (damaged.bytes, "image/png"));
        const auto fetched = store.getAddress (path);

        auto view = makeView();
        view->lookUpImage (fetched);
        ASSERT_TRUE (
            qvxtest::pumpUntil ([&] { return view->spinner.isVisible() == false && view->transfer == nullptr; }));
        EXPECT_FALSE (view->hasImage());
        EXPECT_FALSE (cacheFileOf (fetched).exists());

        const auto cached = cacheFileOf ("https://x.example/damaged-" + juce::String (forms) + ".png");
        cached.getParentDirectory().createDirectory();
        cached.replaceWithData (damaged.bytes.data(), damaged.bytes.size());
        setOnline (false);
        view = makeView();
        view->lookUpImage ("https://x.example/damaged-" + juce::String (forms) + ".png");
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! cached.exists(); }));
        EXPECT_FALSE (view->hasImage());
        setOnline (true);
    }

    EXPECT_GE (forms, 10);
}

TEST_F (CachedUrlImageTest, AFetchTurnsTheSpinnerUntilTheImageArrivesAndIsCached)
{
    for (const auto* path : { "/images/a.png", "/images/b.PNG" })
    {
        store.clearRequests();
        const auto address = serveImage (path, juce::Colours::green, 16);
        const auto cacheFile = cacheFileOf (address);

        auto view = makeView();
        view->lookUpImage (address);
        EXPECT_TRUE (view->spinner.isVisible()) << path;
        EXPECT_TRUE (view->spinner.isTimerRunning()) << path;
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == 1; })) << path;

        // Another refresh of the row while the fetch runs starts nothing.
        view->lookUpImage (address);
        store.releaseStalls();

        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); })) << path;
        EXPECT_FALSE (view->spinner.isVisible()) << path;
        EXPECT_FALSE (view->spinner.isTimerRunning()) << path;
        EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (100, 60)) << path;
        EXPECT_EQ (store.getNumRequests(), 1u) << path;

        // Written whole under its name (".PNG" too), nothing else left in the folder.
        EXPECT_TRUE (fileIs (cacheFile, juce::PNGImageFormat())) << path;
        EXPECT_EQ (cacheFile.getFileName(), CachedUrlImage::getCacheFileName (address)) << path;
        EXPECT_EQ (juce::String (path).endsWith ("PNG"), cacheFile.getFileName().endsWith (".PNG")) << path;
    }

    EXPECT_EQ (CachedUrlImage::getCacheFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // The copy is what arrived, whatever the address's extension says (both are decoded by their
    // content): a JPEG is not encoded again, losing detail, and a PNG under ".jpg" stays one.
    const auto jpeg = qvxfixture::HostileStore::makeJpeg (makeImage (200, 120, juce::Colours::green), 90, false);
    store.setReply ("/images/c.jpg", qvxfixture::Reply::bytes (jpeg, "image/jpeg"));
    const auto pngAddress = serveImage ("/images/d.jpg", juce::Colours::green);

    for (const auto& [address, sent] :
         { std::pair<juce::String, std::string> { store.getAddress ("/images/c.jpg"), jpeg },
           { pngAddress, encodePng (makeImage (200, 120, juce::Colours::green)) } })
    {
        auto view = makeView();
        view->lookUpImage (address);
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); })) << address;
        EXPECT_EQ (readBytes (cacheFileOf (address)), sent) << address;
    }
}

TEST_F (CachedUrlImageTest, AnImageFromTheStoreIsPreparedOnTheWorkerAndTheViewTakesOnlyTheSmallImage)
{
    // Artwork of 1280 x 768 pixels: its answer reaches the view while the worker is busy, and the
    // window goes on without it; the worker then decodes it, scales it to the view and keeps the
    // small image in the cache.
    const auto artwork =
        qvxfixture::HostileStore::makeJpeg (qvxfixture::HostileStore::makeDetailedPicture (1280, 768), 85, true);
    store.setReply ("/images/artwork.png", qvxfixture::Reply::bytes (artwork, "image/jpeg"));
    const auto address = store.getAddress ("/images/artwork.png");

    juce::WaitableEvent release;
    const juce::ScopeGuard unblock { [&] { release.signal(); } };
    std::atomic<bool> busy { false };
    int otherOwner = 0;
    ImageWorker::getInstance()->add (&otherOwner, [&] {
        busy = true;
        release.wait();
    });
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return busy.load(); }));

    auto view = makeView();
    view->lookUpImage (address);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == 1 && view->transfer == nullptr; }));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (view->isBeingPrepared());
    EXPECT_FALSE (view->hasImage());
    EXPECT_TRUE (view->spinner.isVisible()) << "turning until the image is shown";
    EXPECT_EQ (CachedUrlImage::getNumRunningFetches(), 1) << "its place held until then";

    release.signal();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));
    EXPECT_EQ (view->getSourceSize(), juce::Rectangle<int> (1280, 768));
    EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (100, 60));
    EXPECT_FALSE (view->spinner.isVisible());
    EXPECT_EQ (CachedUrlImage::getNumRunningFetches(), 0);

    const auto copy = readBytes (cacheFileOf (address));
    EXPECT_EQ (ImageDecoding::decode (copy.data(), copy.size()).getBounds(), juce::Rectangle<int> (100, 60));
    EXPECT_LT (copy.size(), artwork.size() / 10);
}

TEST_F (CachedUrlImageTest, OnADisplayOfMorePixelsThanPointsTheImageIsPreparedForItsPixels)
{
    // Twice the pixels: the image is prepared at 200 x 120 and drawn into the view's 100 x 60
    // points whole, not at its own size.
    juce::Desktop::getInstance().setGlobalScaleFactor (2.0f);
    const juce::ScopeGuard restore { [] { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); } };

    juce::Image picture (juce::Image::RGB, 400, 240, false);
    picture.clear (picture.getBounds(), juce::Colours::blue);
    picture.clear ({ 0, 0, 100, 240 }, juce::Colours::red);
    store.setReply ("/images/quarter.png", qvxfixture::Reply::bytes (encodePng (picture), "image/png"));

    auto view = makeView();
    EXPECT_EQ (view->getPixelArea(), juce::Rectangle<int> (200, 120));
    view->lookUpImage (store.getAddress ("/images/quarter.png"));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));
    EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (200, 120));

    const auto drawn = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (drawn.getPixelAt (10, 30), juce::Colours::red) << "the image's left quarter at the view's left";
    EXPECT_EQ (drawn.getPixelAt (90, 30), juce::Colours::blue);
}

TEST_F (CachedUrlImageTest, ManyViewsFetchAFewImagesAtATimeInTheOrderTheyAsked)
{
    // Many rows drawn at once ask for their images together; a store whose images stall holds
    // only a few places, and the rest wait without a spinner.
    constexpr auto places = CachedUrlImage::maxConcurrentFetches;
    constexpr auto numViews = 3 * places;
    std::vector<std::unique_ptr<CachedUrlImage>> views;
    juce::StringArray asked;

    for (int i = 0; i < numViews; ++i)
    {
        asked.add ("/images/row-" + juce::String (i) + ".png");
        views.push_back (makeView());
        views.back()->lookUpImage (serveImage (asked[i], juce::Colours::green, 16));
    }

    for (int batch = 0; batch < 3; ++batch)
    {
        SCOPED_TRACE (batch);
        const auto firstRunning = batch * places, started = firstRunning + places;
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == (size_t) started; }));
        EXPECT_EQ (CachedUrlImage::getNumRunningFetches(), places);

        for (int i = 0; i < numViews; ++i)
        {
            const auto running = i >= firstRunning && i < started;
            EXPECT_EQ (views[(size_t) i]->isFetchWaiting(), i >= started) << i;
            EXPECT_EQ (views[(size_t) i]->spinner.isVisible(), running) << i;
            const auto& transfer = views[(size_t) i]->transfer;
            EXPECT_EQ (transfer != nullptr && transfer->isThreadRunning(), running) << i;
        }

        store.releaseStalls();
        ASSERT_TRUE (qvxtest::pumpUntil ([&] {
            for (int i = firstRunning; i < started; ++i)
                if (! views[(size_t) i]->hasImage())
                    return false;

            return true;
        }));
    }

    EXPECT_EQ (CachedUrlImage::getNumRunningFetches(), 0);

    // Each image once, batch after batch in the order asked (within a batch the transfers race).
    const auto requests = store.getRequests();
    ASSERT_EQ (requests.size(), (size_t) numViews);

    for (int batch = 0; batch < 3; ++batch)
    {
        juce::StringArray requested, expected;

        for (int i = batch * places; i < (batch + 1) * places; ++i)
        {
            requested.add (requests[(size_t) i].path);
            expected.add (asked[i]);
        }

        requested.sort (false);
        expected.sort (false);
        EXPECT_EQ (requested, expected) << batch;
    }
}

TEST_F (CachedUrlImageTest, ImagesThatCostSecondsOrDribbleDoNotKeepTheOtherRowsImagesFromComing)
{
    // The first rows' images cost a decoder seconds each (a JPEG of thousands of scans, PNGs of a
    // thousand texts of 8 MB and of 8 GB of image data after the rows), or answer a PNG's signature
    // and then a byte now and then (with a short deadline here). The rows after them get their
    // images all the same, and the first rows end without one (but for the PNGs whose texts and
    // image data after the rows are never read: those show the small pictures they hold), and
    // without a message. How long the first rows take is the decoder's work, bounded in work but
    // not in time (an instrumented build does it many times slower), or their deadline: the waits
    // end when the places are free again, as the first rows promise they will be.
    qvxtest::ScriptedDialogs dialogs;
    constexpr auto places = CachedUrlImage::maxConcurrentFetches;
    constexpr int deadlineMs = 500;

    const auto dribbling = [] {
        auto reply =
            qvxfixture::Reply::bytes (std::string ("\x89PNG\r\n\x1a\n", 8) + std::string (1024, '\0'), "image/png");
        reply.dripAfterBytes = 8;
        reply.dripIntervalMs = 200;
        return reply;
    }();

    for (auto costly : { true, false })
    {
        SCOPED_TRACE (costly ? "costly" : "dribbling");
        qvxtest::resetProgramData();
        setOnline (true);
        std::vector<std::unique_ptr<CachedUrlImage>> first, others;

        for (int i = 0; i < places; ++i)
        {
            const auto path = juce::String (costly ? "/images/costly-" : "/images/dribbling-") + juce::String (i)
                + (costly && i == 0 ? ".jpg" : ".png");
            store.setReply (path,
                            costly ? qvxfixture::Reply::bytes (qvxfixture::HostileStore::getCostlyImage (i))
                                   : dribbling);
            first.push_back (makeView());

            // The costly images' transfers of megabytes get a deadline and a floor that no load
            // reaches, so that what they show is the decoder's doing alone, not the wall clock's.
            AsyncUrl::Limits limits;
            limits.imageDeadlineMs = costly ? 10 * 60 * 1000 : deadlineMs;

            if (costly)
                limits.floorSeconds = 10 * 60;
            first.back()->getTransfer().setLimits (limits);

            first.back()->lookUpImage (store.getAddress (path));
        }

        for (int i = 0; i < places; ++i)
        {
            others.push_back (makeView());
            others.back()->lookUpImage (
                serveImage ("/images/other-" + juce::String (i) + (costly ? "a" : "b") + ".png", juce::Colours::green));
        }

        ASSERT_TRUE (qvxtest::pumpUntil (
            [&] { return std::all_of (others.begin(), others.end(), [] (auto& view) { return view->hasImage(); }); },
            qvxtest::untilTheTestsTimeLimit));
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return CachedUrlImage::getNumRunningFetches() == 0; },
                                         qvxtest::untilTheTestsTimeLimit));

        // The texts and the image data after the rows are left unread: those PNGs are the small
        // pictures they hold.
        for (int i = 0; i < places; ++i)
        {
            const auto shown = costly && (i == 1 || i == 2 || i == 3);
            EXPECT_EQ (first[(size_t) i]->hasImage(), shown) << i;
            EXPECT_EQ (cacheFileOf (first[(size_t) i]->imageName).exists(), shown) << i;
            EXPECT_FALSE (first[(size_t) i]->spinner.isVisible()) << i;
        }

        EXPECT_TRUE (dialogs.asked.empty());
    }
}

TEST_F (CachedUrlImageTest, AViewThatGoesGivesUpItsPlaceAndItsTurn)
{
    constexpr auto places = CachedUrlImage::maxConcurrentFetches;
    std::vector<std::unique_ptr<CachedUrlImage>> views;

    for (int i = 0; i < places + 2; ++i)
    {
        views.push_back (makeView());
        views.back()->lookUpImage (serveImage ("/images/row-" + juce::String (i) + ".png", juce::Colours::red, 16));
    }

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == (size_t) places; }));

    // The last one waited and goes; the first one was fetching and goes: the first that waits
    // takes its place.
    views.back().reset();
    views.front().reset();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return store.getNumRequests() == (size_t) places + 1; }));
    EXPECT_EQ (store.getRequests().back().path, "/images/row-" + juce::String (places) + ".png");

    store.releaseStalls();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] {
        for (size_t i = 1; i < views.size() - 1; ++i)
            if (! views[i]->hasImage())
                return false;

        return true;
    }));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

    EXPECT_EQ (CachedUrlImage::getNumRunningFetches(), 0);
    EXPECT_EQ (store.getNumRequests(), (size_t) places + 1) << "the view that went while it waited asked nothing";
}

TEST_F (CachedUrlImageTest, OfflineOtherExtensionsAndLocalAddressesFetchNothing)
{
    const auto address = serveImage ("/images/product.png", juce::Colours::blue);

    // A picture on this machine that a catalog names.
    qvxtest::ScratchFolder scratch;
    const auto local = scratch / "local.png";
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (makeImage (100, 60, juce::Colours::red), png);
    local.replaceWithData (png.getData(), png.getDataSize());

    setOnline (false);
    auto offline = makeView();
    offline->lookUpImage (address);

    setOnline (true);
    auto gif = makeView();
    gif->lookUpImage (store.getAddress ("/images/product.gif"));
    auto bare = makeView();
    bare->lookUpImage ("product");
    auto fileAddress = makeView();
    fileAddress->lookUpImage (juce::URL (local).toString (false));
    auto path = makeView();
    path->lookUpImage (local.getFullPathName());

    for (auto* view : { offline.get(), gif.get(), bare.get(), fileAddress.get(), path.get() })
    {
        EXPECT_FALSE (view->spinner.isVisible());
        EXPECT_EQ (view->transfer, nullptr);
    }

    // A later fetch arrives first at the store: none of the above asked for anything.
    auto online = makeView();
    online->lookUpImage (address);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return online->hasImage(); }));
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (store.getNumRequests(), 1u);

    for (auto* view : { offline.get(), gif.get(), bare.get(), fileAddress.get(), path.get() })
        EXPECT_FALSE (view->hasImage());
}

TEST_F (CachedUrlImageTest, WhatArrivesFromElsewhereOrEmptyChangesNothing)
{
    qvxtest::ScriptedDialogs dialogs;
    const juce::String address ("https://x.example/product.png");
    const auto cacheFile = cacheFileOf (address);

    auto view = makeView();
    view->imageName = address;
    view->cacheFolder = CachedUrlImage::getCacheFolder();
    view->cacheFileName = CachedUrlImage::getCacheFileName (address);
    view->spinner.setVisible (true);

    const auto png = encodePng (makeImage (100, 60, juce::Colours::red));
    const juce::MemoryBlock received (png.data(), png.size());

    AsyncUrl otherTransfer;
    view->imageLoaded (&otherTransfer, received);
    view->requestFailed (&otherTransfer, "0");
    EXPECT_FALSE (view->hasImage());
    EXPECT_TRUE (view->spinner.isVisible());
    EXPECT_TRUE (dialogs.asked.empty());

    // Nothing readable arrived: no file, no image, and the next refresh looks again.
    view->imageLoaded (&view->getTransfer(), {});
    EXPECT_FALSE (view->spinner.isVisible());
    EXPECT_FALSE (view->hasImage());
    EXPECT_FALSE (cacheFile.exists());

    // A copy in the cache already is left as it is; the image is shown all the same.
    cacheFile.getParentDirectory().createDirectory();
    cacheFile.replaceWithText ("older copy");
    view->imageLoaded (&view->getTransfer(), received);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));
    EXPECT_EQ (cacheFile.loadFileAsString(), "older copy");

    // A reported failure says so.
    view->requestFailed (&view->getTransfer(), "0");
    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].kind, "message");
    EXPECT_EQ (dialogs.asked[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.asked[0].title, "Image data not accessible");
    EXPECT_EQ (dialogs.asked[0].message, "");
}

TEST_F (CachedUrlImageTest, OnlyTheScaledImageIsKeptAndALayoutAtAnotherSizeFindsTheImageAgain)
{
    setOnline (false);

    // From the cache, and fetched (and so written to the cache): only the image fitted to the view
    // is kept; a later layout at the image's own size shows it whole again from the cache, not the
    // small image enlarged.
    const auto address = serveImage ("/images/product.png", juce::Colours::blue);
    juce::Image striped (juce::Image::RGB, 200, 120, true);

    for (int x = 0; x < 200; ++x)
        striped.setPixelAt (x, 0, x % 2 == 0 ? juce::Colours::white : juce::Colours::black);

    const auto cached = cacheFileOf ("https://x.example/striped.png");
    const auto png = encodePng (striped);
    cached.getParentDirectory().createDirectory();
    cached.replaceWithData (png.data(), png.size());

    auto fromCache = makeView();
    fromCache->lookUpImage ("https://x.example/striped.png");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return fromCache->hasImage(); }));

    setOnline (true);
    auto fetched = makeView();
    fetched->lookUpImage (address);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return fetched->hasImage(); }));

    for (auto* view : { fromCache.get(), fetched.get() })
    {
        EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (100, 60));

        view->setSize (200, 120);
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->getImage().getWidth() == 200; }));
        EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (200, 120));
    }

    EXPECT_EQ (fromCache->getImage().getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (fromCache->getImage().getPixelAt (1, 0), juce::Colours::black) << "the stripes are back";
    EXPECT_EQ (shownColour (*fetched), juce::Colours::blue);

    // Its cache copy gone, the view keeps the image it shows.
    cached.deleteFile();
    fromCache->setSize (100, 60);
    EXPECT_EQ (fromCache->getImage().getBounds(), juce::Rectangle<int> (100, 60));
    EXPECT_TRUE (fromCache->hasImage());
}

TEST_F (CachedUrlImageTest, AnImageTheCacheCannotTakeIsStillShown)
{
    // A file where the cache folder should be: nothing can be written there.
    const auto folder = CachedUrlImage::getCacheFolder();
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("not a folder");

    const auto address = serveImage ("/images/product.png", juce::Colours::green);
    auto view = makeView();
    view->lookUpImage (address);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));

    // Not kept at its own size for a later layout (no row changes its size): scaled from what the
    // view shows.
    view->setSize (200, 120);
    EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (200, 120));
    EXPECT_EQ (shownColour (*view), juce::Colours::green);
    folder.deleteFile();
}

TEST_F (CachedUrlImageTest, AnImageLookedUpForDrawingIsDecodedOrFetchedAtTheFirstDrawing)
{
    const auto thumbnail = juce::String ("https://www.brinmoor.example/images/products/tidewell.png");
    const auto cached = serveImage ("/images/cached.png", juce::Colours::blue);
    const auto damaged = serveImage ("/images/damaged.png", juce::Colours::blue);
    const auto missing = serveImage ("/images/missing.png", juce::Colours::blue);

    CachedUrlImage::getCacheFolder().createDirectory();
    juce::MemoryOutputStream red;
    juce::PNGImageFormat().writeImageToStream (makeImage (50, 30, juce::Colours::red), red);

    struct Case
    {
        juce::String address;
        juce::Colour shown; // once drawn (and fetched where needed)
    };

    const Case cases[] {
        { thumbnail, {} },
        { cached, juce::Colours::red },
        { damaged, juce::Colours::blue }, // the copy is damaged after the look-up
        { missing, juce::Colours::blue },
    };

    // The cache as at the first pass: the fetches of the last one wrote their images.
    cacheFileOf (cached).replaceWithData (red.getData(), red.getDataSize());
    cacheFileOf (damaged).replaceWithData (red.getData(), red.getDataSize());
    cacheFileOf (missing).deleteFile();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        store.clearRequests();

        auto view = makeView();
        view->lookUpImageWhenDrawn (c.address);
        view->lookUpImageWhenDrawn (c.address); // the row refreshes again before it is drawn

        EXPECT_FALSE (view->hasImage());
        EXPECT_TRUE (view->isImageWaitingForDrawing());
        EXPECT_FALSE (view->spinner.isVisible()) << "nothing is fetched before the view is drawn";
        EXPECT_EQ (store.getNumRequests(), 0u);

        if (c.address == damaged)
            cacheFileOf (damaged).replaceWithText ("cut short");

        // Drawn: a thumbnail of the program's in time for this drawing, a cached one soon after.
        const auto drawn = view->createComponentSnapshot (view->getLocalBounds());
        EXPECT_FALSE (view->isImageWaitingForDrawing());

        if (c.address == thumbnail)
        {
            EXPECT_TRUE (view->hasImage());
            EXPECT_EQ (drawn.getPixelAt (50, 30), shownColour (*view)) << "drawn with its image";
        }

        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return view->hasImage(); }));
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

        if (! c.shown.isTransparent())
        {
            EXPECT_EQ (shownColour (*view), c.shown);
        }

        EXPECT_EQ (store.getNumRequests(), c.address == damaged || c.address == missing ? 1u : 0u);
        EXPECT_EQ (view->transfer, nullptr) << "a fetch's transfer goes with the image it kept";
    }

    // Another address while one waits: the new one is looked up.
    auto view = makeView();
    view->lookUpImageWhenDrawn (cached);
    view->lookUpImageWhenDrawn (thumbnail);
    view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_EQ (view->imageName, thumbnail);
    EXPECT_EQ (view->getSourceSize(), juce::Rectangle<int> (200, 120));
}
