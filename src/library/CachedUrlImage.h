#pragma once

#include "net/AsyncUrl.h"
#include "theme/LoaderSpinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A library row's product image. It finds the image of a catalog address in the first place that
    has it: a thumbnail built into the program, the image cache on disk, or (online, for http and
    https addresses) the address itself, fetched on a transfer of its own while a spinner turns.
    Every image it receives is kept in the cache, so later starts need no network. The image is
    scaled to fit the view, keeping its proportions, and centred.

    Every row asks for its image as it is built, so a long catalog asks for hundreds at once: only
    maxConcurrentFetches run at a time, the others wait their turn in the order they asked (the
    list's order, top first), with no spinner until theirs starts. */
class CachedUrlImage : public juce::ImageComponent, public AsyncUrl::Listener
{
public:
    CachedUrlImage();
    ~CachedUrlImage() override;

    void resized() override;

    void imageLoaded (AsyncUrl* sender, const juce::Image& received) override;
    void requestFailed (AsyncUrl* sender, const juce::String& error) override;

    /** Shows the image of a catalog address ("productImage") unless an image is shown already.
        Addresses whose extension is not png or jpg (in any case) get no image. */
    void lookUpImage (const juce::String& address);

    /** How many images are fetched at once, across all views. Without a bound, five hundred rows
        opened five hundred connections and a thousand threads at once (one for the transfer, one
        for its idle watch), and a store whose images stall held all of them, and every spinner,
        for the idle time-out. */
    static constexpr int maxConcurrentFetches = 4;

    /** The views' fetches running now (message thread). */
    static int getNumRunningFetches();

    /** True while this view's fetch waits for a free place. */
    bool isFetchWaiting() const { return fetchState == FetchState::waiting; }

    /** True once an image with a size is shown. */
    bool hasImage() const { return sourceImage.isValid() && sourceImage.getWidth() > 0 && sourceImage.getHeight() > 0; }

    /** The name of an address's image in the cache folder: the MD5 of the address in lower-case
        hex, ".", and the address's extension as written; "" when that is not png or jpg. */
    static juce::String getCacheFileName (const juce::String& address);

    /** The image cache folder (the data folder's "cache/images"). */
    static juce::File getCacheFolder();

    /** The size an image of imageWidth x imageHeight is drawn at in an area of width x height: as
        large as fits, proportions kept; 0 x 0 when either has no size. */
    static juce::Rectangle<int> getFittedSize (int imageWidth, int imageHeight, int width, int height);

    /** The image as received, at its own size; every layout scales from it. */
    juce::Image sourceImage;
    juce::String imageName;
    LoaderSpinner spinner;
    juce::File cacheFolder;
    juce::String cacheFileName;

    /** Declared last, so its thread has ended before anything above goes. */
    AsyncUrl transfer;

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

    juce::Image loadBuiltInThumbnail() const;
    juce::Image loadCachedImage() const;
    void writeToCache (const juce::Image& received) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
