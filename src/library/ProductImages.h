#pragma once

#include <juce_graphics/juce_graphics.h>

/** What becomes of a product image from outside the program before a row shows it: it is decoded
    (core/ImageDecoding.h), scaled to the size the row draws it at, and kept in the image cache, so
    that later starts need no network. Pure work on files and pixels: the rows run it on the
    ImageWorker's thread (the built-in thumbnails, small and part of the program, where they are
    drawn). */
namespace ProductImages
{
/** The image a row shows and the size it has as received (both empty when there is none; a
    received image too thin to show has a size and no image). */
struct Prepared
{
    juce::Image image;
    juce::Rectangle<int> sourceSize;

    bool isValid() const noexcept { return ! sourceSize.isEmpty(); }
};

/** The size an image of imageWidth x imageHeight is drawn at in an area of width x height: as
    large as fits, proportions kept; 0 x 0 when either has no size. */
juce::Rectangle<int> getFittedSize (int imageWidth, int imageHeight, int width, int height);

/** image at width x height (each at least 1), never more than halved in one step, so a large
    image keeps its detail (each step JUCE's medium-quality resampling). */
juce::Image scaleTo (juce::Image image, int width, int height);

/** image fitted into an area of pixels (getFittedSize, scaleTo). */
Prepared fit (const juce::Image& image, juce::Rectangle<int> area);

/** The largest image the cache keeps as it arrived: one that decodes quickly at a later start. A
    larger one is kept as the image the row shows (a PNG of a few kilobytes), never re-encoded at
    its own size. */
constexpr int largestKeptSide = 1024;
constexpr size_t largestKeptBytes = (size_t) 4 << 20;

/** The longest cache copy read: as much as an image transfer takes in (AsyncUrl::maxAnswerBytes),
    far above what the cache keeps. */
constexpr size_t largestCachedBytes = (size_t) 64 << 20;

/** Received bytes (from the store, or a built-in thumbnail) decoded and fitted into area; when
    they decode and cacheFile is no regular file yet, the cache keeps them as they are, or the fitted
    image when they are larger than the limits above. Nothing is written for bytes that do not
    decode. The cache's folder is made when missing; a cache that cannot be written is no failure. */
Prepared prepareReceived (const void* data, size_t numBytes, juce::Rectangle<int> area, const juce::File& cacheFile);

/** The cache's copy decoded and fitted into area. A copy that does not decode (damaged, cut
    short, refused for its cost), is no regular file or is longer than largestCachedBytes is
    deleted, so the image is fetched and written again, unless its decoding stopped because the
    thread is ending; one that cannot be opened or read now stays as it is (the image is then
    fetched, and prepareReceived leaves the copy alone); one larger than the limits above (as
    earlier versions of the program wrote them, each image re-encoded at its own size) is replaced
    by the fitted image. */
Prepared prepareCached (const juce::File& cacheFile, juce::Rectangle<int> area);
} // namespace ProductImages
