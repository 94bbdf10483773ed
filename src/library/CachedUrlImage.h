#pragma once

#include "library/ProductImages.h"
#include "net/AsyncUrl.h"
#include "theme/LoaderSpinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A library row's product image. It finds the image of a catalog address in the first place that
    has it: a thumbnail built into the program, the image cache on disk, or (online, for http and
    https addresses) the address itself, fetched on a transfer of its own while a spinner turns.
    Every image it receives is kept in the cache, so later starts need no network. The image is
    scaled to fit the view, keeping its proportions, and centred.

    An image from outside (the cache's copy, or what a fetch received) is decoded, scaled to the
    size the view draws it at (in the display's pixels) and written to the cache on the
    ImageWorker's thread; the view takes only the small image, and no image is kept at its own
    size: full-size artwork of 4096 x 4096 pixels would otherwise hold the window for a second or
    more, and tens of megabytes each. The built-in thumbnails, small and part of the program, are
    prepared where they are drawn. A layout at another size prepares the image again from where it
    was found.

    A long catalog can ask for hundreds at once (a fast scroll through the list): only
    maxConcurrentFetches are fetched (and prepared) at a time, the others wait their turn in the
    order they asked, with no spinner until theirs starts. */
class CachedUrlImage : public juce::ImageComponent, public AsyncUrl::Listener
{
public:
    CachedUrlImage();
    ~CachedUrlImage() override;

    /** Looks up an image that waits for its first drawing (lookUpImageWhenDrawn), then draws. */
    void paint (juce::Graphics& g) override;
    void resized() override;

    void imageLoaded (AsyncUrl* sender, const juce::MemoryBlock& data) override;
    void requestFailed (AsyncUrl* sender, const juce::String& error) override;

    /** Shows the image of a catalog address ("productImage") unless an image is shown already.
        Addresses whose extension is not png or jpg (in any case) get no image. */
    void lookUpImage (const juce::String& address);

    /** How many images are fetched at once, across all views, each until it has been prepared:
        without a bound every row in view would open a connection of its own, a store whose images
        stall would hold all of them, and every spinner, until their deadline, and fetched images
        would wait for the worker in memory. */
    static constexpr int maxConcurrentFetches = 4;

    /** The views' fetches running now (message thread). */
    static int getNumRunningFetches();

    /** True while this view's fetch waits for a free place. */
    bool isFetchWaiting() const { return fetchState == FetchState::waiting; }

    /** The same, but only when the view is first drawn: an image found in the program or the
        cache is prepared then, and one that has to be fetched is asked for then. A list of
        thousands of rows shows a few of them at a time: preparing or fetching every image at once
        would hold its first appearance up and make the rows in view wait behind thousands of
        others. */
    void lookUpImageWhenDrawn (const juce::String& address);

    /** True while an image waits for the view's first drawing to be looked up. */
    bool isImageWaitingForDrawing() const noexcept { return decodeWhenDrawn; }

    /** True once an image with a size is shown. */
    bool hasImage() const { return ! sourceSize.isEmpty(); }

    /** True while the image is being prepared on the worker. */
    bool isBeingPrepared() const noexcept { return preparing; }

    /** The size of the image shown, as received (empty while there is none). */
    juce::Rectangle<int> getSourceSize() const { return sourceSize; }

    /** The name of an address's image in the cache folder: the MD5 of the address in lower-case
        hex, ".", and the address's extension as written; "" when that is not png or jpg. */
    static juce::String getCacheFileName (const juce::String& address);

    /** The image cache folder (the data folder's "cache/images"). */
    static juce::File getCacheFolder();

    /** The view's size in the pixels of the display it is on: the size its image is prepared for. */
    juce::Rectangle<int> getPixelArea() const;

    juce::String imageName;
    LoaderSpinner spinner;
    juce::File cacheFolder;
    juce::String cacheFileName;

    /** The view's transfer, made for a fetch (most views find their image in the program or the
        cache) and let go of once the fetch has ended. */
    AsyncUrl& getTransfer();

    /** Declared last, so its thread has ended before anything above goes; made when a fetch
        starts and let go of soon after it has ended. */
    std::unique_ptr<AsyncUrl> transfer;

private:
    enum class FetchState
    {
        none,
        waiting,
        running // from the start of the transfer until the image it received has been prepared
    };

    enum class Source
    {
        cache,
        received
    };

    void requestFetch();
    void startFetch();
    void endFetch();
    static void startWaitingFetches();

    FetchState fetchState = FetchState::none;

    /** Takes address as the one to show; false when there is nothing to look up (an image is shown
        already or on its way, or the address names no image the view can show). */
    bool beginLookUp (const juce::String& address);

    /** Looks in the program, then the cache, then asks the store (later when drawing). */
    void findImage (bool whileDrawing);

    /** Deletes the transfer of a fetch that has ended, once its callback has returned. */
    void letGoOfTransfer();

    /** Shows the built-in thumbnail, prepared here; false when the program has none. */
    bool showBuiltInThumbnail();

    /** Prepares the image from the cache's copy, or from received bytes, on the worker. */
    void prepareOnWorker (Source source, juce::MemoryBlock received = {});

    /** Shows what was prepared for the latest request, or goes on without. */
    void takePrepared (const ProductImages::Prepared& prepared, Source source);

    /** Prepares the image again when the view's size in pixels no longer fits it. */
    void fitToView();

    /** Asks the store for the image (online, web addresses only), with the spinner turning. */
    void fetchImage();

    juce::File getCacheFile() const { return cacheFolder.getChildFile (cacheFileName); }

    juce::Rectangle<int> sourceSize;
    bool decodeWhenDrawn = false;
    bool preparing = false;
    int preparation = 0; // the latest request to the worker; older results are dropped

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
