#pragma once

#include "net/AsyncUrl.h"
#include "theme/LoaderSpinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A library row's product image. It finds the image of a catalog address in the first place that
    has it: a thumbnail built into the program, the image cache on disk, or (online, for http and
    https addresses) the address itself, fetched on a transfer of its own while a spinner turns.
    Every image it receives is kept in the cache, so later starts need no network. The image is
    scaled to fit the view, keeping its proportions, and centred. */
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

    /** The same, but an image found in the program or the cache is decoded only when the view is
        first drawn: a list of hundreds of rows shows a few of them at a time, and decoding every
        image at once held its first appearance up for half a second. An image that has to be
        fetched is asked for at once, as by lookUpImage. */
    void lookUpImageWhenDrawn (const juce::String& address);

    /** True while a found image waits for the view's first drawing to be decoded. */
    bool isImageWaitingForDrawing() const noexcept { return decodeWhenDrawn; }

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
    /** Takes address as the one to show; false when there is nothing to look up (an image is shown
        already, or the address names no image the view can show). */
    bool beginLookUp (const juce::String& address);

    /** Shows the image of the program or the cache; false when neither has one that decodes. */
    bool showStoredImage();

    /** True when the program or the cache holds a file for the image (not yet decoded). */
    bool hasStoredImage() const;

    /** Asks the store for the image (online, web addresses only), with the spinner turning. */
    void fetchImage();

    /** The thumbnail built into the program under the cache file's name, or nullptr. */
    const void* findBuiltInThumbnail (int& size) const;

    juce::Image loadBuiltInThumbnail() const;
    juce::Image loadCachedImage() const;
    void writeToCache (const juce::Image& received) const;

    bool decodeWhenDrawn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
