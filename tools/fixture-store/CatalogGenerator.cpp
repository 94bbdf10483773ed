/*
 * Builds large demo-store folders by copying a demo folder and appending generated products, each
 * with its own PNG image, until the catalog's "software" list holds the requested count.
 * makeFolder checks the marker first and returns at once when it matches. Otherwise it parses the
 * demo catalog and copies the images, installers and accounts into a temporary sibling folder. It
 * then appends makeProduct entries and their makeImage files, writes the catalog and then the
 * marker, and finally moves the folder into place. countValues and getDecodedImageBytes measure a
 * catalog and the decoded size of its images.
 */
#include "CatalogGenerator.h"

#include <unistd.h>

namespace qvxfixture
{
namespace CatalogGenerator
{
namespace
{
// A folder made by an older generator is made again.
constexpr int revision = 1;
// Every generated image has these pixel sizes; the bar layout in makeImage fits inside 200 by 120.
constexpr int imageWidth = 200, imageHeight = 120;

// The 20 adjectives and 10 kinds give 200 distinct titles before makeTitle starts numbering
// repeats.
const char* const adjectives[] = { "Amber",  "Basalt", "Cinder",  "Drift",   "Ember",   "Fathom",   "Gilded",
                                   "Harbor", "Indigo", "Juniper", "Kestrel", "Lantern", "Meridian", "Nimbus",
                                   "Onyx",   "Pewter", "Quarry",  "Russet",  "Sable",   "Thistle" };
const char* const kinds[] = { "Compressor", "Reverb", "Delay", "EQ",    "Saturator",
                              "Limiter",    "Chorus", "Gate",  "Tuner", "Synth" };
// Element counts taken from the arrays, so adding a word changes the title cycle with no other
// edits.
constexpr int numAdjectives = (int) (sizeof (adjectives) / sizeof (adjectives[0]));
constexpr int numKinds = (int) (sizeof (kinds) / sizeof (kinds[0]));

// The marker is written last into the building folder, so a folder holding it was completed.
juce::File getMarkerFile (const juce::File& folder)
{
    return folder.getChildFile ("generated.json");
}

// A missing or unparsable marker parses to a void var, whose int casts are 0, so it matches no
// positive count; the catalog must also exist.
bool isMadeFor (const juce::File& folder, int numProducts)
{
    const auto marker = juce::JSON::parse (getMarkerFile (folder).loadFileAsString());
    return (int) marker["products"] == numProducts && (int) marker["revision"] == revision
        && folder.getChildFile ("catalog.json").existsAsFile();
}

// Adjective cycles fastest, then kind, then a round suffix: index 21 gives "Basalt Reverb", and
// index 205 (round 1, adjective 5, kind 0) gives "Fathom Compressor 2".
juce::String makeTitle (int index)
{
    const auto round = index / (numAdjectives * numKinds);
    juce::String title =
        juce::String (adjectives[index % numAdjectives]) + " " + kinds[(index / numAdjectives) % numKinds];
    return round > 0 ? title + " " + juce::String (round + 1) : title;
}

// Four-digit zero padding, e.g. index 7 gives "generated-0007"; wider indexes keep all their
// digits.
juce::String makeSlug (int index)
{
    return "generated-" + juce::String (index).paddedLeft ('0', 4);
}

// Builds a {title, url} object as used in a product's additionalInfo list.
juce::var makeLink (const juce::String& title, const juce::String& address)
{
    auto* link = new juce::DynamicObject();
    link->setProperty ("title", title);
    link->setProperty ("url", address);
    return juce::var (link);
}

// Writes the text without Unicode conversion or header bytes, using "\n" line ends.
bool writeText (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, "\n");
}
} // namespace

juce::File getDefaultCacheFolder()
{
    return juce::File (QVX_GENERATED_CATALOG_FOLDER);
}

// One folder per count, e.g. 500 gives "products-500", so different counts never overwrite each
// other.
juce::File getFolderFor (const juce::File& cacheFolder, int numProducts)
{
    return cacheFolder.getChildFile ("products-" + juce::String (numProducts));
}

// Every field is derived from index alone, so the same index always yields the same product; URLs
// keep the "{store}" placeholder for the server to fill.
juce::var makeProduct (int index)
{
    const auto title = makeTitle (index);
    const auto slug = makeSlug (index);
    // Every seventh product from index 3 (3, 10, 17, ...) is free and gets no price.
    const auto free = index % 7 == 3;

    juce::Array<juce::var> versions;
    // 1 to 4 versions, newest first: index 6 gives "1.3.0", "1.2.0", "1.1.0" (patch 6 % 3 = 0).
    const auto numVersions = 1 + index % 4;
    juce::String changeLog;

    // Each version adds a heading line and a change line to the log; trimEnd later drops the final
    // blank lines.
    for (int v = numVersions; v >= 1; --v)
    {
        const auto version = "1." + juce::String (v) + "." + juce::String (index % 3);
        versions.add (version);
        changeLog << version << " Update " << v << "\n\n# Changes of version " << version << ".\n\n";
    }

    auto* product = new juce::DynamicObject();
    product->setProperty ("title", title);
    // The adjective alone, as the title's first word.
    product->setProperty ("titleShort", title.upToFirstOccurrenceOf (" ", false, false));
    product->setProperty ("productId", juce::String (1000 + index));
    product->setProperty ("type", "Plugin");
    product->setProperty ("miniDesc",
                          "Generated " + juce::String (kinds[(index / numAdjectives) % numKinds]).toLowerCase()
                              + " number " + juce::String (index + 1));
    product->setProperty ("identifyier", "com.brinmoor." + slug);
    product->setProperty ("versionHistory", versions);
    product->setProperty ("changeLog", changeLog.trimEnd());
    product->setProperty ("isFreeware", free);
    product->setProperty ("hasLicense", false);
    product->setProperty ("productCode", "G" + juce::String (index).paddedLeft ('0', 4));
    // Image names use the slug, matching the PNG that makeFolder writes to images/.
    product->setProperty ("productPage", "{store}/products/" + slug + "/");
    product->setProperty ("additionalInfo",
                          juce::Array<juce::var> { makeLink ("About " + title, "{store}/media/" + slug + "/1/") });
    product->setProperty ("productImage", "{store}/images/" + slug + ".png");
    product->setProperty ("productManual", "{store}/manuals/" + slug + "/");

    // For index 5 the price is the text "69.90"; for index 1 it is the number 29; index 0 gives
    // "19.90".
    if (! free)
    {
        // Prices come as numbers and, now and then, as texts, as the store writes them.
        if (index % 5 == 0)
            product->setProperty ("price", juce::String (19 + (index % 8) * 10) + ".90");
        else
            product->setProperty ("price", 19 + (index % 8) * 10);
    }

    return juce::var (product);
}

// Counts the value itself plus, recursively, every array element and object property value:
// {"a":[1,2]} counts 4.
juce::int64 countValues (const juce::var& value)
{
    juce::int64 count = 1;

    if (auto* array = value.getArray())
        for (auto& item : *array)
            count += countValues (item);

    if (auto* object = value.getDynamicObject())
        for (auto& property : object->getProperties())
            count += countValues (property.value);

    return count;
}

juce::Image makeImage (int index)
{
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);

    // Hue steps by 37 degrees per index, wrapped at 360: index 10 gives 10/360; the light colour
    // is shifted 0.12 and wrapped into [0, 1).
    const auto hue = (float) ((index * 37) % 360) / 360.0f;
    const auto dark = juce::Colour::fromHSV (hue, 0.6f, 0.35f, 1.0f);
    const auto light = juce::Colour::fromHSV (std::fmod (hue + 0.12f, 1.0f), 0.5f, 0.85f, 1.0f);
    g.setGradientFill (juce::ColourGradient (dark, 0.0f, 0.0f, light, (float) imageWidth, (float) imageHeight, false));
    g.fillAll();

    // A few bars whose heights follow the index, so no two images look alike.
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    // Unsigned arithmetic wraps modulo 2^32, so the seed and each linear congruential step below
    // are well defined for any index.
    auto seed = (juce::uint32) index * 2654435761u + 12345u;

    for (int bar = 0; bar < 8; ++bar)
    {
        seed = seed * 1664525u + 1013904223u;
        // Heights run from 20 to 89 and rest on a baseline 12 pixels above the bottom, so the
        // tallest bar's top is at 19, inside the image.
        const auto height = 20 + (int) ((seed >> 16) % 70);
        g.fillRect (16 + bar * 22, imageHeight - 12 - height, 14, height);
    }

    return image;
}

// Returns an empty string on success or when the folder already matches; otherwise returns a
// message.
juce::String makeFolder (const juce::File& folder, const juce::File& demoFolder, int numProducts)
{
    // A matching folder is reused untouched, so regeneration happens only for a new count or
    // revision.
    if (isMadeFor (folder, numProducts))
        return {};

    auto catalog = juce::JSON::parse (demoFolder.getChildFile ("catalog.json").loadFileAsString());
    auto* software = catalog["software"].getArray();

    if (software == nullptr)
        return demoFolder.getChildFile ("catalog.json").getFullPathName() + " has no product list";

    // Made beside the target and renamed into place, so that no half-made folder is ever taken.
    const auto building = folder.getSiblingFile (folder.getFileName() + ".building-" + juce::String ((int) ::getpid()));
    // Clears what an earlier run of a process with the same id may have left.
    building.deleteRecursively();

    // createDirectory also creates the building folder itself as the parent of images/.
    if (! building.getChildFile ("images").createDirectory())
        return "cannot create " + building.getFullPathName();

    // The demo's images are copied into the images/ folder just made, so generated PNGs land
    // beside them.
    for (auto* name : { "images", "installers" })
        if (! demoFolder.getChildFile (name).copyDirectoryTo (building.getChildFile (name)))
            return "cannot copy the demo's " + juce::String (name);

    if (! demoFolder.getChildFile ("accounts.json").copyFileTo (building.getChildFile ("accounts.json")))
        return "cannot copy the demo's accounts";

    juce::PNGImageFormat png;

    // Generated indexes start at 0 whatever the demo holds; a demo list already at or above
    // numProducts adds nothing.
    for (int index = 0; software->size() < numProducts; ++index)
    {
        software->add (makeProduct (index));

        juce::MemoryOutputStream encoded;

        // A failing encode or write stops the whole build with the product's index.
        if (! png.writeImageToStream (makeImage (index), encoded)
            || ! building.getChildFile ("images")
                     .getChildFile (makeSlug (index) + ".png")
                     .replaceWithData (encoded.getData(), encoded.getDataSize()))
            return "cannot write the image of product " + juce::String (index);
    }

    // Written after the catalog, so the marker only exists beside a complete catalog.
    auto* marker = new juce::DynamicObject();
    marker->setProperty ("products", numProducts);
    marker->setProperty ("revision", revision);

    if (! writeText (building.getChildFile ("catalog.json"), juce::JSON::toString (catalog))
        || ! writeText (getMarkerFile (building), juce::JSON::toString (juce::var (marker))))
        return "cannot write the catalog in " + building.getFullPathName();

    // The old folder is removed just before the move; its parent is created in case the cache
    // folder does not exist yet.
    folder.deleteRecursively();
    folder.getParentDirectory().createDirectory();

    if (! building.moveFileTo (folder))
        return "cannot move " + building.getFullPathName() + " to " + folder.getFullPathName();

    return {};
}

// Sums width × height × 4 for each image named in both lists, including the demo's own; a
// generated 200 × 120 image counts 96000.
juce::int64 getDecodedImageBytes (const juce::File& folder)
{
    const auto catalog = juce::JSON::parse (folder.getChildFile ("catalog.json").loadFileAsString());
    juce::int64 total = 0;

    for (auto* list : { "software", "bundles" })
    {
        if (auto* products = catalog[list].getArray())
        {
            for (auto& product : *products)
            {
                // The raw file still holds "{store}", so the name is taken after the last
                // "/images/".
                const auto name = product["productImage"].toString().fromLastOccurrenceOf ("/images/", false, false);
                const auto file = folder.getChildFile ("images").getChildFile (name);

                if (name.isEmpty() || ! file.existsAsFile())
                    continue;

                juce::FileInputStream in (file);

                if (auto* format = juce::ImageFileFormat::findImageFormatForStream (in))
                {
                    in.setPosition (0);
                    const auto image = format->decodeImage (in);
                    // Uses 4 bytes per pixel regardless of the file's format or channels.
                    total += (juce::int64) image.getWidth() * image.getHeight() * 4;
                }
            }
        }
    }

    return total;
}
} // namespace CatalogGenerator
} // namespace qvxfixture
