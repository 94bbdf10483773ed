#include "store/CatalogData.h"
#include "core/JsonText.h"
#include "settings/DataFolders.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_graphics/juce_graphics.h>

#include <QvxResources.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
class CatalogDataTest : public ::testing::Test
{
protected:
    void SetUp() override { qvxtest::resetProgramData(); }
    void TearDown() override { qvxtest::resetProgramData(); }

    static juce::File cacheFile() { return juce::File (getLibraryCacheFile()); }

    static void writeCache (const juce::String& text)
    {
        cacheFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (cacheFile().replaceWithText (text));
    }
};

/** A store answer with one product and one bundle, both carrying every kind of installation key
    that only our scan may write, and the catalog's own keys that the scan writes. */
const char* const answerWithScanKeys = R"({
  "software": [ { "title": "Tidewell", "productId": "1101", "installed_vst": "/tmp/../etc",
                  "installed_vst_version": "9", "installed_au": "/", "cachedInstaller_2.0.0": "/x",
                  "pluginConfigurationFile": "/etc/passwd", "hasAnyInstallation": true,
                  "hasAllInstallations": true, "highestBinaryVersion": "9",
                  "hasConsistentBinaryVersions": true, "installedNote": "kept", "hasLicense": true } ],
  "bundles": [ { "title": "Mix", "installed_aax": "/opt", "exclusive": "true" } ],
  "apiVersion": "2.0", "apiStatus": "active", "minClientVersion": "1.0.0", "latestClientVersion": "1.0.4",
  "discount": "Spring", "sessionEnd": "2026-12-14 10:00", "authenticated": 1,
  "ownsAllProducts": true, "ownsAllProductsExceptOne": false, "globalPluginConfigurationFile": "/etc/passwd"
})";

const char* const catalogScanKeys[] = { "ownsAllProducts", "ownsAllProductsExceptOne",
                                        "globalPluginConfigurationFile" };
} // namespace

TEST_F (CatalogDataTest, StartUpCatalogComesFromTheCacheOnlyWhenItHoldsAJsonObject)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool cached;
    };

    const Case cases[] = {
        { "no cache file", [] {}, false },
        { "a valid cache", [] { writeCache (R"({ "software": [ { "title": "Cached" } ], "bundles": [] })"); }, true },
        { "text that is not JSON", [] { writeCache ("<html>Bad gateway</html>"); }, false },
        { "an empty file", [] { writeCache (""); }, false },
        { "a blank file", [] { writeCache ("  \r\n\t"); }, false },
        // JUCE's decoding reads a byte beyond such a file's three.
        { "a byte-order mark alone", [] { writeCache (juce::String::charToString (0xfeff)); }, false },
        { "a catalog after a byte-order mark",
          [] {
              writeCache (juce::String::charToString (0xfeff)
                          + R"({ "software": [ { "title": "Cached" } ], "bundles": [] })");
          },
          true },
        // Written as ASCII: any other byte is damage, whose title would show as U+FFFD.
        { "a cache with a byte that is no UTF-8",
          [] {
              const std::string bytes = "{ \"software\": [ { \"title\": \"Cach\xe9\" } ], \"bundles\": [] }";
              ASSERT_TRUE (cacheFile().getParentDirectory().createDirectory().wasOk());
              ASSERT_TRUE (cacheFile().replaceWithData (bytes.data(), bytes.size()));
          },
          false },
        { "a JSON array", [] { writeCache (R"([ { "title": "Cached" } ])"); }, false },
        { "a JSON text", [] { writeCache (R"("software")"); }, false },
        // 80 KB that overflowed the parser's stack at every start.
        { "a catalog nested 40,000 deep",
          [] { writeCache (R"({ "software": )" + qvxtest::nestedJsonArrays (40000) + "}"); }, false },
        // It claims a size of 0 and would be read for ever.
        { "a link to an endless device",
          [] {
              ASSERT_TRUE (cacheFile().getParentDirectory().createDirectory().wasOk());
              ASSERT_EQ (::symlink ("/dev/zero", cacheFile().getFullPathName().toRawUTF8()), 0);
          },
          false },
        { "a folder named library.conf",
          [] { ASSERT_TRUE (cacheFile().getChildFile ("software").createDirectory().wasOk()); }, false },
        // An earlier version cached whatever the store sent; the rows of a million products filled
        // the memory at every offline start.
        { "a cache of more entries than any store lists",
          [] {
              juce::StringArray products;

              for (int i = 0; i <= maxCatalogEntries; ++i)
                  products.add (R"({ "title": "Cached" })");

              writeCache ("{\r\n  \"software\": [\r\n    " + products.joinIntoString (",\r\n    ")
                          + "\r\n  ],\r\n  \"bundles\": []\r\n}");
          },
          false },
        // One product of 20 million empty arrays takes gigabytes once parsed, at every offline start.
        { "a cache of more values than any catalog holds",
          [] {
              writeCache (R"({ "software": [ { "title": "Cached", "additionalInfo": )"
                          + qvxtest::jsonArrayOfValues ("[]", 1, maxJsonValues) + R"( } ], "bundles": [] })");
          },
          false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        qvxtest::resetProgramData();
        c.prepare();

        const auto catalog = loadCatalog();
        ASSERT_TRUE (catalog.isObject());

        if (c.cached)
        {
            ASSERT_EQ (catalog["software"].size(), 1);
            EXPECT_EQ (catalog["software"][0]["title"].toString(), "Cached");
            EXPECT_EQ (catalog["bundles"].size(), 0);
        }
        else
        {
            EXPECT_EQ (catalog["software"].size(), 11);
            EXPECT_EQ (catalog["bundles"].size(), 2);
        }
    }
}

TEST_F (CatalogDataTest, ACacheThatIsNoRegularFileOrCannotBeReadGivesTheBuiltInCatalogAtOnce)
{
    // A FIFO would leave the start catalog's thread waiting for a writer, and the process behind
    // after its window closed.
    using qvxtest::Unusual;

    for (const auto kind : { Unusual::fifo, Unusual::socket, Unusual::unreadable, Unusual::noDescriptor })
    {
        SCOPED_TRACE (qvxtest::describe (kind));
        qvxtest::resetProgramData();
        qvxtest::makeUnusual (kind, cacheFile(), R"({ "software": [ { "title": "Cached" } ], "bundles": [] })");

        juce::var catalog;
        ASSERT_TRUE (qvxtest::readsPromptly (kind, cacheFile(), [&catalog] { catalog = loadCatalog(); }));
        EXPECT_EQ (catalog["software"].size(), 11);
        EXPECT_TRUE (cacheFile().exists()) << "the next catalog answer replaces it";
    }
}

TEST_F (CatalogDataTest, ACacheLongerThanAnyTheProgramWritesIsNotRead)
{
    // Refused by its size: read up to its limit, it would cost every start 128 MB and a quarter of
    // a second.
    cacheFile().getParentDirectory().createDirectory();
    {
        juce::FileOutputStream out (cacheFile());
        ASSERT_TRUE (out.openedOk());
        out << R"({ "software": [ { "title": "Cached" } ], "bundles": [] })";
    }
    ASSERT_EQ (::truncate (cacheFile().getFullPathName().toRawUTF8(), (off_t) maxLibraryCacheBytes + 1), 0);

    const auto before = qvxtest::bytesReadByThisThread();
    EXPECT_EQ (loadCatalog()["software"].size(), 11);
    EXPECT_LT (qvxtest::bytesReadByThisThread() - before, 1 << 20);
}

TEST (CatalogEntries, CountedFromTheTextsBracketsOutsideItsStrings)
{
    const struct
    {
        const char* text;
        int entries;
    } cases[] = {
        { R"({"software": [{"title": "A"}, {"title": "B"}], "bundles": [{}]})", 3 },
        { R"({"software": [1, "two", [3, 4], {"five": [5, 6]}], "bundles": []})", 5 }, // an empty list counts one
        { R"({"software": [{"title": "a, [b], {c}"}, 'd, ]e', "\"f, g\\"]})", 3 },
        { R"({"software": [{"title": "\\\", 'x'"}, 'it\'s, ]'], "x": {"a": 1, "b": 2}})", 2 },
        { R"({"software": []} , , [ , , ] , ,)", 1 },
        { R"({"apiStatus": "maintenance", "apiVersion": "1.0.0"})", 0 },
        { R"({"software": ["unterminated, , ,)", 1 },
        { "", 0 },
        { "not json, [at, all]", 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (countCatalogEntries (juce::String::fromUTF8 (c.text)), c.entries) << c.text;

    // What the count reads is what a parse finds, on a real catalog.
    const auto builtIn =
        juce::String::fromUTF8 (QvxResources::BuiltInCatalog_json, QvxResources::BuiltInCatalog_jsonSize);
    EXPECT_EQ (countCatalogEntries (builtIn), 13);
}

TEST_F (CatalogDataTest, TheStartCatalogLoadedAheadIsHandedOutOnceAndThenLoadedAnew)
{
    writeCache (R"({ "software": [ { "title": "At start" } ], "bundles": [] })");
    startLoadingStartCatalog();

    // The catalog loaded ahead is the cache as it was at the start.
    const auto first = takeStartCatalog();
    writeCache (R"({ "software": [ { "title": "Later", "installed_vst": "/etc" } ], "bundles": [] })");
    EXPECT_EQ (first["software"][0]["title"].toString(), "At start");

    // Taken once: later calls load what is there now, like loadCatalog.
    const auto second = takeStartCatalog();
    EXPECT_EQ (second["software"][0]["title"].toString(), "Later");
    EXPECT_FALSE (second["software"][0].hasProperty ("installed_vst"));

    qvxtest::resetProgramData();
    EXPECT_EQ (takeStartCatalog()["software"].size(), 11);
}

TEST_F (CatalogDataTest, ScanOnlyKeysAreRemovedFromEveryRecordWhenACatalogIsTakenIn)
{
    writeCache (answerWithScanKeys);

    const std::pair<const char*, juce::var> takenIn[] = {
        { "the cache at start", loadCatalog() },
        { "a catalog text", parseCatalogText (answerWithScanKeys) },
    };

    for (auto& [what, catalog] : takenIn)
    {
        SCOPED_TRACE (what);
        const auto product = catalog["software"][0];
        auto* object = product.getDynamicObject();
        ASSERT_NE (object, nullptr);

        juce::StringArray keys;
        for (auto& property : object->getProperties())
            keys.add (property.name.toString());

        EXPECT_EQ (keys.joinIntoString (","), "title,productId,installedNote,hasLicense");
        EXPECT_FALSE (catalog["bundles"][0].hasProperty ("installed_aax"));
        EXPECT_EQ (catalog["bundles"][0]["exclusive"].toString(), "true");
        // The catalog's own keys stay as they came, but for those the scan writes.
        EXPECT_EQ (catalog["apiStatus"].toString(), "active");

        for (auto* gone : catalogScanKeys)
            EXPECT_FALSE (catalog.hasProperty (gone)) << gone;
    }
}

TEST_F (CatalogDataTest, CacheHoldsTheAnswerWithoutStoreStateAsCrLfJson)
{
    const auto answer = juce::JSON::parse (answerWithScanKeys);
    ASSERT_TRUE (writeLibraryCache (answer));

    const auto text = cacheFile().loadFileAsString();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (cacheFile().loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_NE (static_cast<const unsigned char*> (bytes.getData())[0], 0xef) << "no byte-order mark";

    // Every line ends in CR LF, and the text is JUCE's indented JSON.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
    EXPECT_EQ (text, juce::JSON::toString (juce::JSON::parse (text)));

    const auto cached = juce::JSON::parse (text);
    for (auto* gone : { "apiVersion", "apiStatus", "minClientVersion", "latestClientVersion" })
        EXPECT_FALSE (cached.hasProperty (gone)) << gone;

    EXPECT_EQ (cached["sessionEnd"], juce::var (juce::String()));
    EXPECT_TRUE (cached["authenticated"].isInt());
    EXPECT_EQ ((int) cached["authenticated"], 0);
    EXPECT_EQ (cached["discount"].toString(), "Spring");
    EXPECT_FALSE (cached["software"][0].hasProperty ("installed_vst"));
    for (auto* gone : catalogScanKeys)
        EXPECT_FALSE (cached.hasProperty (gone)) << gone;

    EXPECT_EQ (cached["software"][0]["title"].toString(), "Tidewell");

    // The catalog in memory is not touched by writing its cache.
    EXPECT_EQ (answer["apiStatus"].toString(), "active");
    EXPECT_EQ ((int) answer["authenticated"], 1);
    EXPECT_TRUE (answer["software"][0].hasProperty ("installed_vst"));

    // What was written is what the next start takes in.
    EXPECT_EQ (loadCatalog()["discount"].toString(), "Spring");
}

TEST_F (CatalogDataTest, AnswerWithoutSessionFieldsIsCachedWithBothAdded)
{
    ASSERT_TRUE (writeLibraryCache (juce::JSON::parse (R"({ "software": [], "bundles": [] })")));

    const auto expected = juce::StringArray {
        "{", "  \"software\": [],", "  \"bundles\": [],", "  \"sessionEnd\": \"\",", "  \"authenticated\": 0", "}"
    };
    EXPECT_EQ (cacheFile().loadFileAsString(), expected.joinIntoString ("\r\n"));
}

TEST_F (CatalogDataTest, CacheThatCannotBeWrittenLeavesWhatIsThere)
{
    // Not a catalog: nothing is written over the good cache.
    writeCache (R"({ "software": [] })");
    EXPECT_FALSE (writeLibraryCache (juce::var()));
    EXPECT_FALSE (writeLibraryCache (juce::JSON::parse ("[1, 2]")));
    EXPECT_EQ (cacheFile().loadFileAsString(), R"({ "software": [] })");

    // A folder in the cache file's place stays a folder.
    qvxtest::resetProgramData();
    ASSERT_TRUE (cacheFile().createDirectory().wasOk());
    EXPECT_FALSE (writeLibraryCache (juce::JSON::parse (R"({ "software": [] })")));
    EXPECT_TRUE (cacheFile().isDirectory());
}

TEST_F (CatalogDataTest, CacheTextIsBounded)
{
    // Each line is indented by its depth: 50 KB of arrays nested as deep as allowed make a cache
    // some sixty times the answer's size, and no more.
    juce::StringArray deepLists;
    for (int i = 0; i < 400; ++i)
        deepLists.add (qvxtest::nestedJsonArrays (maxJsonNestingDepth - 2));

    const auto answerText = R"({ "software": [ )" + deepLists.joinIntoString (", ") + "] }";
    ASSERT_GT (answerText.length(), 50000);
    const auto answer = parseCatalogText (answerText);
    ASSERT_TRUE (answer.isObject());

    const auto text = makeLibraryCacheText (answer);
    EXPECT_GT (text.length(), 20 * answerText.length());
    EXPECT_LT (text.length(), 100 * answerText.length());

    // A text over the bound is not made at all...
    EXPECT_EQ (makeLibraryCacheText (answer, (size_t) text.getNumBytesAsUTF8()), text);
    EXPECT_EQ (makeLibraryCacheText (answer, (size_t) text.getNumBytesAsUTF8() - 1), "");

    // ...and not written: the cache in place stays.
    writeCache (R"({ "software": [] })");
    EXPECT_FALSE (writeLibraryCache (answer, (size_t) text.getNumBytesAsUTF8() - 1));
    EXPECT_EQ (cacheFile().loadFileAsString(), R"({ "software": [] })");
    EXPECT_TRUE (writeLibraryCache (answer));
    EXPECT_EQ (cacheFile().loadFileAsString(), text);
}

TEST_F (CatalogDataTest, BuiltInCatalogHasElevenProductsTwoBundlesAndTheirThumbnails)
{
    const auto catalog = parseBuiltInCatalog();
    ASSERT_TRUE (catalog.isObject());
    EXPECT_EQ (catalog["apiVersion"].toString(), "1.0.0");
    EXPECT_EQ (catalog["latestClientVersion"].toString(), "0.9.1");
    EXPECT_EQ (catalog["minClientVersion"].toString(), "0.9.0");
    EXPECT_FALSE (catalog.hasProperty ("apiStatus"));
    EXPECT_FALSE (catalog.hasProperty ("discount"));
    EXPECT_TRUE (catalog["authenticated"].isInt());

    const juce::StringArray productKeys { "title",
                                          "titleShort",
                                          "productId",
                                          "type",
                                          "miniDesc",
                                          "identifyier",
                                          "versionHistory",
                                          "changeLog",
                                          "isFreeware",
                                          "hasLicense",
                                          "productCode",
                                          "productPage",
                                          "additionalInfo",
                                          "productImage",
                                          "productManual",
                                          "price",
                                          "winInstallerMinVersionForArgSupport" };
    int freeProducts = 0;
    juce::StringArray images;

    for (auto& product : *catalog["software"].getArray())
    {
        SCOPED_TRACE (product["title"].toString());
        juce::StringArray keys;
        for (auto& property : product.getDynamicObject()->getProperties())
            keys.add (property.name.toString());

        const bool isFree = (bool) product["isFreeware"];
        auto expectedKeys = productKeys;
        if (isFree)
            expectedKeys.removeString ("productId");

        EXPECT_EQ (keys, expectedKeys);
        EXPECT_EQ (product["type"].toString(), "Plugin");
        EXPECT_EQ (product["hasLicense"], juce::var (false));
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (product["versionHistory"].size() - 4, 17));
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (product["additionalInfo"].size() - 1, 3));
        EXPECT_TRUE (product["changeLog"].toString().startsWith (product["versionHistory"][0].toString() + " "));
        EXPECT_TRUE (product["productImage"].toString().endsWith (".png"));

        if (isFree)
        {
            ++freeProducts;
            EXPECT_EQ (product["price"], juce::var ("0"));
        }
        else
        {
            EXPECT_TRUE (product["price"].isInt());
            EXPECT_TRUE (product["productId"].toString().containsOnly ("0123456789"));
        }

        images.add (product["productImage"].toString());
    }

    EXPECT_EQ (freeProducts, 4);

    for (auto& bundle : *catalog["bundles"].getArray())
    {
        EXPECT_EQ (bundle["exclusive"].toString(), "true");
        EXPECT_TRUE (bundle["price"].isString());
        EXPECT_FALSE (bundle["productId"].toString().isEmpty());
        images.add (bundle["productImage"].toString());
    }

    // Each image is built in under the name a library row looks it up by: the MD5 of the address
    // plus the extension, "." turned into "_", with a leading "_" when the digest starts with a digit.
    for (auto& image : images)
    {
        SCOPED_TRACE (image);
        const auto name = (juce::MD5 (image.toUTF8()).toHexString() + ".png").replaceCharacter ('.', '_');
        int size = 0;
        auto* data = QvxResources::getNamedResource (name.toRawUTF8(), size);
        if (data == nullptr)
            data = QvxResources::getNamedResource (("_" + name).toRawUTF8(), size);

        ASSERT_NE (data, nullptr);
        const auto thumbnail = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_TRUE (thumbnail.isValid());
        EXPECT_GT (thumbnail.getWidth(), thumbnail.getHeight());
    }
}
