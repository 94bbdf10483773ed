#include "store/CatalogAnswerReader.h"
#include "settings/DataFolders.h"
#include "support/MessageQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class CatalogAnswerReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { qvxtest::resetProgramData(); }
    void TearDown() override { qvxtest::resetProgramData(); }

    static juce::File cacheFile() { return juce::File (getLibraryCacheFile()); }

    static juce::String catalogAnswer (const juce::String& title)
    {
        return R"({"software": [{"title": ")" + title + R"(", "installed_vst": "/etc"}], "bundles": []})";
    }

    static juce::var firstProduct (const juce::var& catalog)
    {
        auto* products = catalog["software"].getArray();
        return products != nullptr && ! products->isEmpty() ? products->getReference (0) : juce::var();
    }

    /** What a callback saw: the answer, and the cache file's catalog at that moment. */
    struct Delivery
    {
        SessionRules::CatalogAnswer answer;
        juce::var cached;
    };

    CatalogAnswerReader::Callback record()
    {
        return [this] (const SessionRules::CatalogAnswer& answer) {
            deliveries.push_back ({ answer, juce::JSON::parse (cacheFile().loadFileAsString()) });
        };
    }

    std::vector<Delivery> deliveries;
};
} // namespace

TEST_F (CatalogAnswerReaderTest, AnswersArriveInOrderAndTheLastAcceptedCatalogIsCached)
{
    CatalogAnswerReader reader;
    EXPECT_FALSE (reader.isBusy());

    reader.read (catalogAnswer ("First"), record());
    reader.read (R"({"error": "Catalog closed"})", record());
    reader.read (R"({"apiStatus": "maintenance", "apiVersion": "1.0.0"})", record());
    reader.read ("<html>Bad gateway</html>", record());
    reader.read (catalogAnswer ("Last"), record());
    EXPECT_TRUE (reader.isBusy());

    // The reader stays busy until the last cache has been written, after the answers arrived.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! reader.isBusy(); }));
    ASSERT_EQ (deliveries.size(), 5u);

    // An accepted catalog is read as the session rules read it; an answer that is no catalog, or
    // that tells the store's state without products, leaves the cache of the last catalog. The
    // cache is written in the order of the answers, so no delivery ever sees a cache but the ones
    // of the accepted catalogs.
    const juce::String titles[] = { "First", "", "", "", "Last" };
    const juce::String failures[] = { "", "Catalog closed", "", "JSON Error", "" };
    EXPECT_FALSE (deliveries[2].answer.hasProducts);

    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto& delivery = deliveries[i];
        EXPECT_EQ (delivery.answer.failure, failures[i]);
        EXPECT_EQ (firstProduct (delivery.answer.catalog)["title"].toString(), titles[i]);
        EXPECT_FALSE (firstProduct (delivery.answer.catalog).hasProperty ("installed_vst"));
        EXPECT_TRUE (
            juce::StringArray ({ "", "First", "Last" }).contains (firstProduct (delivery.cached)["title"].toString()));
    }

    EXPECT_EQ (firstProduct (juce::JSON::parse (cacheFile().loadFileAsString()))["title"].toString(), "Last");
    EXPECT_FALSE (firstProduct (juce::JSON::parse (cacheFile().loadFileAsString())).hasProperty ("installed_vst"));

    // The reader's thread waits for the next answer.
    reader.read (catalogAnswer ("Again"), record());
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return deliveries.size() == 6 && ! reader.isBusy(); }));
    EXPECT_EQ (firstProduct (juce::JSON::parse (cacheFile().loadFileAsString()))["title"].toString(), "Again");

    // The store's state without products is taken, and the catalog's cache stays.
    reader.read (R"({"apiStatus": "maintenance"})", record());
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return deliveries.size() == 7 && ! reader.isBusy(); }));
    EXPECT_EQ (deliveries[6].answer.failure, "");
    EXPECT_EQ (firstProduct (juce::JSON::parse (cacheFile().loadFileAsString()))["title"].toString(), "Again");
}

TEST_F (CatalogAnswerReaderTest, AReaderThatGoesDeliversNothingAndLeavesNoHalfCache)
{
    // Large enough that the reader is still at it when it goes, at times.
    juce::StringArray products;

    for (int i = 0; i < 20000; ++i)
        products.add (R"({"title": "Product )" + juce::String (i) + R"(", "miniDesc": "A description"})");

    const auto large = R"({"software": [)" + products.joinIntoString (",") + R"(], "bundles": []})";

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        qvxtest::resetProgramData();

        auto reader = std::make_unique<CatalogAnswerReader>();
        reader->read (large, record());
        reader.reset();

        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
        EXPECT_TRUE (deliveries.empty());

        // Either the reader had not begun, or it finished the file before it went.
        if (cacheFile().exists())
        {
            EXPECT_EQ (juce::JSON::parse (cacheFile().loadFileAsString())["software"].size(), 20000);
        }
    }
}
