/*
 * Tests the generator that builds a larger store folder from the demo folder. makeFolder writes
 * catalog.json, accounts.json, images and installers for a requested product count, keeping the
 * demo's products first, and a DemoStore pointed at the result serves it the way it serves the
 * demo. Calls with the same count reuse the folder. A different count, or a missing
 * generated.json, makes makeFolder build the folder again, and a count below the demo's is raised
 * to the demo's size. The last test checks that the text-based value count and the parsed-tree
 * count agree on catalogs of up to 10000 products, and that SessionRules::readCatalogAnswer
 * accepts them whole.
 */
#include "CatalogGenerator.h"
#include "DemoStore.h"

#include "core/JsonText.h"
#include "core/SafePaths.h"
#include "store/SessionRules.h"
#include "support/TestSupport.h"
#include "support/TransferRecorder.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <QvxResources.h>

#include <set>

using qvxfixture::DemoStore;
namespace CatalogGenerator = qvxfixture::CatalogGenerator;

namespace
{
juce::var readCatalog (const juce::File& folder)
{
    // Loads catalog.json as text and parses it; the tests then index the result by "software" and
    // "bundles".
    return juce::JSON::parse (folder.getChildFile ("catalog.json").loadFileAsString());
}

juce::File imageFileOf (const juce::File& folder, const juce::var& product)
{
    // Everything after the last "/images/" in productImage is a path under the folder's images
    // directory; for example, "{store}/images/a.png" maps to images/a.png.
    return folder.getChildFile ("images").getChildFile (
        product["productImage"].toString().fromLastOccurrenceOf ("/images/", false, false));
}
} // namespace

TEST (CatalogGenerator, TheDemosProductsComeFirstThenGeneratedOnesEachWithAnImageOfItsOwn)
{
    qvxtest::ScratchFolder scratch;
    // makeFolder returns an empty string on success, and otherwise the error text, which the
    // assertion prints.
    const auto folder = CatalogGenerator::getFolderFor (scratch.getFolder(), 12);
    ASSERT_EQ (CatalogGenerator::makeFolder (folder, DemoStore::getDefaultFolder(), 12), "");

    const auto demo = readCatalog (DemoStore::getDefaultFolder());
    const auto catalog = readCatalog (folder);
    ASSERT_EQ (catalog["software"].size(), 12);
    // Twelve products are asked for, but the bundles are carried over from the demo without adding
    // or dropping any.
    EXPECT_EQ (catalog["bundles"].size(), demo["bundles"].size());

    std::set<juce::String> codes, titles, imageHashes;

    for (int i = 0; i < catalog["software"].size(); ++i)
    {
        const auto product = catalog["software"][i];
        SCOPED_TRACE (product["title"].toString());

        // Only the first indices, as many as the demo has products, are compared with the demo's
        // codes; the products after them are generated.
        if (i < demo["software"].size())
        {
            EXPECT_EQ (product["productCode"], demo["software"][i]["productCode"]);
        }

        // Titles become folder names in an installation, so they must be usable as such.
        EXPECT_TRUE (isSafePathComponent (product["title"].toString()));
        // The file keeps a "{store}" placeholder instead of a host; the DemoStore below turns it
        // into an address on itself, which loadImage then fetches.
        EXPECT_TRUE (product["productImage"].toString().startsWith ("{store}/images/"));
        EXPECT_GE (product["versionHistory"].size(), 1);
        codes.insert (product["productCode"].toString());
        titles.insert (product["title"].toString());

        const auto image = juce::ImageFileFormat::loadFrom (imageFileOf (folder, product));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (200, 120));
        // The hash covers the file's bytes, so two products sharing one image file would collapse
        // into one entry and leave the set below 12.
        imageHashes.insert (juce::MD5 (imageFileOf (folder, product)).toHexString());
    }

    EXPECT_EQ (codes.size(), 12u);
    EXPECT_EQ (titles.size(), 12u);
    EXPECT_EQ (imageHashes.size(), 12u) << "no two products share a picture";

    // The decoded size is one 200×120 image per product and per bundle at 4 bytes per pixel; with
    // 2 bundles that is 14 × 200 × 120 × 4 = 1344000 bytes.
    EXPECT_EQ (CatalogGenerator::getDecodedImageBytes (folder),
               (juce::int64) (12 + demo["bundles"].size()) * 200 * 120 * 4);
    EXPECT_TRUE (folder.getChildFile ("accounts.json").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("installers/FRLC/2.1.0/Ferrule Compressor.zip").existsAsFile());

    // The demo store serves it as it serves the demo: the demo account, addresses on the store.
    qvxfixture::FixtureStore store;
    DemoStore served (store, folder);
    // An empty getError means the store loaded the generated folder without complaint.
    ASSERT_EQ (served.getError(), "");

    AsyncUrl transfer;
    qvxtest::TransferRecorder recorder;
    transfer.addListener (&recorder);
    // A request with only the "s" field and no token asks for the anonymous catalog; the test
    // waits for one recorded result.
    transfer.start (juce::URL (store.getAddress ("/api/library.php")).withParameter ("s", "m"));
    ASSERT_TRUE (recorder.waitForResults (1));
    const auto answer = juce::JSON::parse (recorder.last().text);
    ASSERT_EQ (answer["software"].size(), 12);

    // Index 11 is a generated product, so this shows that generated image addresses resolve on the
    // store too.
    transfer.loadImage (juce::URL (answer["software"][11]["productImage"].toString()));
    ASSERT_TRUE (recorder.waitForResults (2));
    EXPECT_EQ (recorder.last().kind, "image");
    EXPECT_EQ (recorder.last().image.getWidth(), 200);
}

TEST (CatalogGenerator, AFolderIsMadeOnceForItsCountAndAgainForAnotherOrWhenHalfMade)
{
    qvxtest::ScratchFolder scratch;
    const auto folder = scratch / "catalog";
    ASSERT_EQ (CatalogGenerator::makeFolder (folder, DemoStore::getDefaultFolder(), 8), "");

    // The sentinel shows whether makeFolder rebuilt the folder: it survives a call with the same
    // count and is gone after a rebuild.
    const auto sentinel = folder.getChildFile ("sentinel");
    ASSERT_TRUE (sentinel.create());
    ASSERT_EQ (CatalogGenerator::makeFolder (folder, DemoStore::getDefaultFolder(), 8), "");
    EXPECT_TRUE (sentinel.exists()) << "a folder made for the same count is taken as it is";

    ASSERT_EQ (CatalogGenerator::makeFolder (folder, DemoStore::getDefaultFolder(), 9), "");
    EXPECT_FALSE (sentinel.exists());
    EXPECT_EQ (readCatalog (folder)["software"].size(), 9);

    // A folder without its marker (a run that ended while making it) is made again.
    ASSERT_TRUE (folder.getChildFile ("generated.json").deleteFile());
    ASSERT_TRUE (sentinel.create());
    ASSERT_EQ (CatalogGenerator::makeFolder (folder, DemoStore::getDefaultFolder(), 9), "");
    EXPECT_FALSE (sentinel.exists());
    EXPECT_TRUE (folder.getChildFile ("generated.json").existsAsFile());

    // Never fewer than the demo's own products.
    ASSERT_EQ (CatalogGenerator::makeFolder (folder, DemoStore::getDefaultFolder(), 2), "");
    // A count of 2 is below the demo's own count, so the folder ends up holding exactly the demo's
    // products.
    EXPECT_EQ (readCatalog (folder)["software"].size(), readCatalog (DemoStore::getDefaultFolder())["software"].size());

    EXPECT_EQ (scratch.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "nothing of the making is left beside the folder";
}

TEST (CatalogGenerator, RealCatalogsAreCountedAsParsedAndTakenWholeTwiceTheLargestSize)
{
    // The demo's catalog, the built-in one, and twice the largest we measure the program with
    // (5000 products): the program counts their values as the parser finds them, and takes them.
    auto catalog = readCatalog (DemoStore::getDefaultFolder());
    // getArray points into the var's own array, so the adds below grow catalog in place before it
    // is serialized as the third text.
    auto* products = catalog["software"].getArray();
    ASSERT_NE (products, nullptr);

    // makeProduct's products are appended with rising indices until the demo's products and the
    // generated ones total 10000.
    for (int index = 0; products->size() < 10000; ++index)
        products->add (CatalogGenerator::makeProduct (index));

    // The demo's file, the catalog built into the binary resources, and the enlarged catalog
    // written back out by JSON::toString.
    const juce::String texts[] = {
        DemoStore::getDefaultFolder().getChildFile ("catalog.json").loadFileAsString(),
        juce::String::fromUTF8 (QvxResources::BuiltInCatalog_json, QvxResources::BuiltInCatalog_jsonSize),
        juce::JSON::toString (catalog),
    };

    for (auto& text : texts)
    {
        const auto parsed = juce::JSON::parse (text);
        // countJsonValues scans the text and countValues walks the parsed tree; equal counts mean
        // both see the same values.
        EXPECT_EQ (countJsonValues (text), CatalogGenerator::countValues (parsed));

        // An empty failure means the answer was accepted, and the equal sizes show that no product
        // or bundle was dropped.
        const auto answer = SessionRules::readCatalogAnswer (text);
        ASSERT_EQ (answer.failure, "");
        EXPECT_EQ (answer.catalog["software"].size(), parsed["software"].size());
        EXPECT_EQ (answer.catalog["bundles"].size(), parsed["bundles"].size());
    }
}
