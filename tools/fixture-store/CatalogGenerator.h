#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qvxfixture
{
/** Large demo folders for measuring the program at the size real customers have.

    A generated folder is a demo folder as DemoStore reads it: the demo folder's own products,
    bundles, accounts, images and installers, followed by generated products (each with an image of
    its own) up to the number asked for. The demo account, its purchases and the installers therefore
    work as in the small demo.

    Making 500 images takes a moment, so a folder is made once and reused: it holds a marker file
    naming the count and the generator's revision, and a folder whose marker matches is taken as it
    is.
*/
namespace CatalogGenerator
{
/** The folder of generated catalogs beside the build (build/generated-catalogs). */
juce::File getDefaultCacheFolder();

/** The folder that holds (or will hold) the generated catalog of numProducts products. */
juce::File getFolderFor (const juce::File& cacheFolder, int numProducts);

/** Makes the folder of numProducts products (at least the demo's own) from the demo folder, unless
    it already exists for that count. Returns "" on success, otherwise what went wrong. */
juce::String makeFolder (const juce::File& folder, const juce::File& demoFolder, int numProducts);

/** The generated product of index (0 based), "{store}" standing for the store's origin. */
juce::var makeProduct (int index);

/** The image of the generated product of index: 200 × 120 pixels, its colours and pattern its
    own. */
juce::Image makeImage (int index);

/** The number of values of a catalog (or any JSON value) at every depth, itself included: the
    objects, arrays, texts, numbers and literals that a parser makes of its text. */
juce::int64 countValues (const juce::var& value);

/** The decoded size in bytes (4 per pixel) of every image the folder's catalog names. */
juce::int64 getDecodedImageBytes (const juce::File& folder);
} // namespace CatalogGenerator
} // namespace qvxfixture
