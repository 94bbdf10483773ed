#pragma once

#include "net/AsyncUrl.h"
#include "theme/LoaderSpinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A library row's product image. It finds the image of a catalog address in the first place that
    has it: a thumbnail built into the program, the image cache on disk, or (online, for http and
    https addresses) the address itself, fetched on a transfer of its own while a spinner turns.
    Every image it receives is kept in the cache, so later starts need no network. The image is
    scaled to fit the view, keeping its proportions, and centred.

    A long catalog can ask for hundreds at once (a fast scroll through the list): only
    maxConcurrentFetches run at a time, the others wait their turn in the order they asked, with no
    spinner until theirs starts.

    Only the scaled image stays in memory: the image at its own size (often four times as large)
    goes once it has been fitted to the view, as long as it can be decoded again from where it was
    found (the built-in thumbnail or the cache), which a layout at another size does. A library of
    hundreds of rows would otherwise hold every image twice. */
class CachedUrlImage : public juce::ImageComponent, public AsyncUrl::Listener
{
public:
    CachedUrlImage();
    ~CachedUrlImage() override;

    /** Decodes an image that waits for its first drawing (lookUpImageWhenDrawn), then draws. */
    void paint (juce::Graphics& g) override;
    void resized() override;

    void imageLoaded (AsyncUrl* sender, const juce::Image& received) override;
    void requestFailed (AsyncUrl* sender, const juce::String& error) override;

    /** Shows the image of a catalog address ("productImage") unless an image is shown already.
        Addresses whose extension is not png or jpg (in any case) get no image. */
    void lookUpImage (const juce::String& address);

    /** How many images are fetched at once, across all views: without a bound every row in view
        would open a connection of its own, and a store whose images stall would hold all of them,
        and every spinner, for the idle time-out. */
    static constexpr int maxConcurrentFetches = 4;

    /** The views' fetches running now (message thread). */
    static int getNumRunningFetches();

    /** True while this view's fetch waits for a free place. */
    bool isFetchWaiting() const { return fetchState == FetchState::waiting; }

    /** The same, but only when the view is first drawn: an image found in the program or the
        cache is decoded then, and one that has to be fetched is asked for then. A list of
        thousands of rows shows a few of them at a time: decoding or fetching every image at once
        would hold its first appearance up, keep them all in memory and make the rows in view
        wait behind thousands of others. */
    void lookUpImageWhenDrawn (const juce::String& address);

    /** True while an image waits for the view's first drawing to be looked up. */
    bool isImageWaitingForDrawing() const noexcept { return decodeWhenDrawn; }

    /** True once an image with a size is shown. */
    bool hasImage() const { return ! sourceSize.isEmpty(); }

    /** The size of the image shown, as received (empty while there is none). */
    juce::Rectangle<int> getSourceSize() const { return sourceSize; }

    /** The name of an address's image in the cache folder: the MD5 of the address in lower-case
        hex, ".", and the address's extension as written; "" when that is not png or jpg. */
    static juce::String getCacheFileName (const juce::String& address);

    /** The image cache folder (the data folder's "cache/images"). */
    static juce::File getCacheFolder();

    /** The size an image of imageWidth x imageHeight is drawn at in an area of width x height: as
        large as fits, proportions kept; 0 x 0 when either has no size. */
    static juce::Rectangle<int> getFittedSize (int imageWidth, int imageHeight, int width, int height);

    /** The image as received, at its own size, until it has been fitted to the view and can be
        decoded again; a layout fits an image put here. */
    juce::Image sourceImage;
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
        running
    };

    void requestFetch();
    void startFetch();
    void endFetch();
    static void startWaitingFetches();

    FetchState fetchState = FetchState::none;

    /** Takes address as the one to show; false when there is nothing to look up (an image is shown
        already, or the address names no image the view can show). */
    bool beginLookUp (const juce::String& address);

    /** Deletes the transfer of a fetch that has ended, once its callback has returned. */
    void letGoOfTransfer();

    /** Ends a fetch, if one runs, and shows what it or the program or the cache gave (nothing
        when received is invalid). */
    void takeImage (const juce::Image& received);

    /** Shows the image of the program or the cache; false when neither has one that decodes. */
    bool showStoredImage();

    /** Asks the store for the image (online, web addresses only), with the spinner turning. */
    void fetchImage();

    /** The cache file decoded; one that does not decode is deleted (so the image is fetched and
        written again). */
    juce::Image loadCachedImage() const;

    /** Writes the image to the cache unless a copy is there; answers whether one is there now. */
    bool writeToCache (const juce::Image& received) const;

    /** The image at its own size again, from where it was found; invalid when it is gone. */
    juce::Image findSourceAgain() const;

    juce::Rectangle<int> sourceSize;
    bool sourceStored = false; // the shown image can be decoded again from the thumbnail or the cache

    bool decodeWhenDrawn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
