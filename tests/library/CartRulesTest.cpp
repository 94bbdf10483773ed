#include "library/CartRules.h"
#include "library/LibraryItemContent.h"
#include "store/SessionRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace CartRules;

namespace
{
/** Rows in order, from "id:key=value;key=value" texts ("-" for no "productId"; a leading "*" makes
    the row a bundle's). A row without "price" costs 49. */
Rows rows (std::initializer_list<const char*> specs)
{
    Rows records;

    for (juce::String spec : specs)
    {
        auto* object = new juce::DynamicObject();
        const auto isBundle = spec.startsWithChar ('*');
        spec = spec.trimCharactersAtStart ("*");
        const auto id = spec.upToFirstOccurrenceOf (":", false, false);

        if (id != "-")
            object->setProperty ("productId", id);

        object->setProperty ("price", 49);

        for (auto& pair : juce::StringArray::fromTokens (spec.fromFirstOccurrenceOf (":", false, false), ";", ""))
        {
            const auto value = pair.fromFirstOccurrenceOf ("=", false, false);
            const auto key = pair.upToFirstOccurrenceOf ("=", false, false);

            if (value == "false" || value == "true")
                object->setProperty (key, value == "true"); // JSON booleans
            else
                object->setProperty (key, value.unquoted());
        }

        records.push_back ({ juce::var (object), isBundle });
    }

    return records;
}

// The bundles carry no "isFreeware", as the store sends them.
const auto shopRows = rows ({ "*X:exclusive='true';hasLicense=false", "*Y:exclusive='true';hasLicense=false",
                              "*J:exclusive=true;hasLicense=false", "N:hasLicense=false;isFreeware=false",
                              "A:hasLicense=false;isFreeware=false", "B:hasLicense=false;isFreeware=false",
                              "O:hasLicense=true;isFreeware=false", "*W:exclusive='true';hasLicense=true",
                              "U:isFreeware=false", "F:hasLicense=false;isFreeware=true", "*K:exclusive='true'" });
} // namespace

TEST (CartRules, WhatCanBeBoughtByOwnershipFreenessAndKind)
{
    // Rows: "hasLicense" true, false, missing; columns: "isFreeware" true, false, missing. "1" can be
    // bought, "." cannot.
    const juce::var values[] = { true, false, juce::var() };
    const char* const software[] = { "...", ".1.", "..." };
    const char* const bundle[] = { "...", ".11", "..." };

    for (int license = 0; license < 3; ++license)
    {
        for (int freeware = 0; freeware < 3; ++freeware)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("price", "49.90");

            if (! values[license].isVoid())
                object->setProperty ("hasLicense", values[license]);

            if (! values[freeware].isVoid())
                object->setProperty ("isFreeware", values[freeware]);

            const juce::var record (object);
            const auto what = juce::JSON::toString (record, true);

            EXPECT_EQ (canBeBought (record, false), software[license][freeware] == '1') << "software " << what;
            EXPECT_EQ (canBeBought (record, true), bundle[license][freeware] == '1') << "bundle " << what;

            // For sale or not, nobody can buy at a price the program cannot add.
            EXPECT_EQ (isForSale (record, false), canBeBought (record, false)) << "software " << what;
            EXPECT_EQ (isForSale (record, true), canBeBought (record, true)) << "bundle " << what;

            for (const auto& price : { juce::var ("NaN"), juce::var ("1.7e308"), juce::var(), juce::var (-5) })
            {
                object->setProperty ("price", price);
                EXPECT_FALSE (canBeBought (record, false)) << what << price.toString();
                EXPECT_FALSE (canBeBought (record, true)) << what << price.toString();
                EXPECT_EQ (isForSale (record, false), software[license][freeware] == '1') << what;
            }
        }
    }

    // The store's texts and numbers count as its booleans; words count as nothing.
    EXPECT_TRUE (canBeBought (juce::JSON::parse (R"({ "hasLicense": "0", "isFreeware": 0, "price": 1 })"), false));
    EXPECT_FALSE (
        canBeBought (juce::JSON::parse (R"({ "hasLicense": "false", "isFreeware": false, "price": 1 })"), false));
    EXPECT_FALSE (canBeBought (juce::JSON::parse (R"({ "hasLicense": false, "isFreeware": "1", "price": 1 })"), true));
    EXPECT_FALSE (canBeBought (juce::var(), true));
}

TEST (CartRules, ToggleAddsWhatCanBeBoughtRemovesAnythingAndKeepsExclusiveBundlesAlone)
{
    constexpr auto added = Toggled::added, removed = Toggled::removed, nothing = Toggled::nothing;

    struct Case
    {
        const char* cart;
        const char* id;
        const char* after;
        Toggled toggled;
    };

    const Case cases[] = {
        { "", "A", "A", added },
        { "A,B", "A", "B", removed },
        { "A,A,B", "A", "B", removed }, // every occurrence goes
        { "A,B", "X", "X", added },     // an exclusive bundle empties the cart
        { "X", "A", "A", added },       // anything else takes it out
        { "X,A", "B", "A,B", added },
        { "X", "Y", "Y", added },
        { "X", "X", "", removed },
        { "A", "J", "A,J", added },       // a JSON true is not the text "true"
        { "A", "N", "A,N", added },       // no "exclusive" at all
        { "A,,B", "N", "A,,B,N", added }, // empty ids stay for the clean-up
        { "a", "A", "a,A", added },       // ids are compared with case
        // What cannot be bought is not added, and an exclusive one empties nothing.
        { "A", "O", "A", nothing },       // owned
        { "A", "W", "A", nothing },       // an owned exclusive bundle
        { "A", "U", "A", nothing },       // ownership unknown
        { "A", "F", "A", nothing },       // free
        { "A", "K", "A", nothing },       // a bundle whose ownership is unknown (the built-in catalog's)
        { "A,,B", "C", "A,,B", nothing }, // no row has it
        { "O,A", "O", "A", removed },     // taken out all the same
        { "A,C", "C", "A", removed },
    };

    for (auto& c : cases)
    {
        auto cart = splitCart (c.cart);
        EXPECT_EQ (toggle (cart, c.id, shopRows), c.toggled) << c.cart << " + " << c.id;
        EXPECT_EQ (joinCart (cart), c.after) << c.cart << " + " << c.id;
    }
}

TEST (CartRules, CleanUpKeepsEachPurchasableProductOnceInOrder)
{
    const auto records = rows ({ "A:hasLicense=false;isFreeware=false", "B:hasLicense=false;isFreeware=false",
                                 "O:hasLicense=true;isFreeware=false", "F:hasLicense=false;isFreeware=true",
                                 "M:isFreeware=false", "T:hasLicense='0';isFreeware=0", "E:hasLicense=false",
                                 "*X:hasLicense=false", "*K:exclusive='true'", "D:hasLicense=true;isFreeware=false",
                                 "D:hasLicense=false;isFreeware=false", "-:hasLicense=false;isFreeware=false" });

    const std::pair<const char*, const char*> cases[] = {
        { "A,A,B", "A,B" },  { "B,A,B,A", "B,A" }, { "A,O,B", "A,B" }, // owned since it was added
        { "A,Z", "A" },                                                // no longer in the catalog
        { ",A,,B,", "A,B" }, // empty pieces belong to no row, not even to one without an id
        { "F", "" },         // free: nothing to buy
        { "M", "" },         // ownership unknown
        { "E", "" },         // freeness unknown
        { "X", "X" },        // a bundle needs no "isFreeware"
        { "K", "" },         // a bundle whose ownership is unknown
        { "T", "T" },        // "0" is false
        { "D", "" },         // the first row with the id decides
        { "a", "" },         { "", "" },
    };

    for (auto& [cart, kept] : cases)
        EXPECT_EQ (joinCart (cleanUp (splitCart (cart), records)), kept) << cart;
}

TEST (CartRules, APriceTheProgramCannotAddCannotBeBoughtAndTheRestOfTheCatalogStays)
{
    // JUCE's own parser overflows on such prices (9223372036854775808 comes out negative); the
    // largest int64 is more euros than whole cents in an int64 hold; texts of the same amounts, and
    // of no amount at all, count alike.
    const auto answer = SessionRules::readCatalogAnswer (R"({"software": [
        {"productId": "1", "title": "Twenty digits", "price": 99999999999999999999},
        {"productId": "2", "title": "Past int64", "price": 9223372036854775808},
        {"productId": "3", "title": "Below int64", "price": -9223372036854775809},
        {"productId": "4", "title": "Huge exponent", "price": 1e2147483648},
        {"productId": "5", "title": "Infinite", "price": 1e999},
        {"productId": "6", "title": "Largest", "price": 9223372036854775807},
        {"productId": "7", "title": "Past a double's digits", "price": 1.7e308},
        {"productId": "8", "title": "As text", "price": "1.7e308"},
        {"productId": "9", "title": "Not a number", "price": "NaN"},
        {"productId": "10", "title": "Infinity", "price": "Infinity"},
        {"productId": "11", "title": "Plain", "price": 49.9},
        {"productId": "12", "title": "Exponent form", "price": 1500000.5}],
        "bundles": [{"productId": "13", "title": "Bundle", "price": "99999999999999999999"}]})");

    ASSERT_EQ (answer.failure, "");
    Rows records;

    for (auto* list : { answer.catalog["software"].getArray(), answer.catalog["bundles"].getArray() })
    {
        ASSERT_NE (list, nullptr);

        for (auto& record : *list)
        {
            record.getDynamicObject()->setProperty ("hasLicense", false);
            record.getDynamicObject()->setProperty ("isFreeware", false);
            records.push_back ({ record, list == answer.catalog["bundles"].getArray() });
        }
    }

    ASSERT_EQ (records.size(), 13u);

    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto id = records[i].record["productId"].toString();
        const auto buyable = (id == "11" || id == "12");
        EXPECT_EQ (canBeBought (records[i].record, records[i].isBundle), buyable) << id;
        EXPECT_EQ (isForSale (records[i].record, records[i].isBundle), true) << id;
    }

    // The cart keeps only the two, and its total is their exact sum.
    const auto cart = splitCart ("1,2,3,4,5,6,7,8,9,10,11,12,13");
    EXPECT_EQ (joinCart (cleanUp (cart, records)), "11,12");
    EXPECT_EQ (getTotalCents (cart, records), 4990 + 150000050);

    for (auto* id : { "7", "8", "9" })
    {
        auto toggled = splitCart ("11");
        EXPECT_EQ (toggle (toggled, id, records), Toggled::nothing) << id;
        EXPECT_EQ (joinCart (toggled), "11");
    }
}

TEST (CartRules, TotalIsTheExactSumOfEachProductOnceAtItsFirstRowsPrice)
{
    // Each for sale at its price, but for the owned one.
    const auto records =
        rows ({ "B1:price='119';hasLicense=false;isFreeware=false", "A:price='49.90';hasLicense=false;isFreeware=false",
                "B:price='49';hasLicense=false;isFreeware=false", "B1:price='99';hasLicense=false;isFreeware=false",
                "Z:price='x';hasLicense=false;isFreeware=false", "O:price='0.01';hasLicense=false;isFreeware=false",
                "H:price='92233720368547758.07';hasLicense=false;isFreeware=false",
                "G:price='46116860184273879';hasLicense=false;isFreeware=false",
                "K:price='46116860184273880';hasLicense=false;isFreeware=false",
                "M:price='1';hasLicense=true;isFreeware=false" });

    const std::tuple<const char*, juce::int64, const char*> cases[] = {
        { "A,B", 9890, "A,B" },
        { "B1", 11900, "B1" }, // listed as a bundle and as software: bought once, at the first row's price
        { "A,A", 4990, "A" },
        { "Z,Q,M", 0, "" }, // an unreadable price, an unknown id and an owned product count nothing
        { "", 0, "" },
        // Up to the most cents an int64 holds: what would take the total past it, in order, goes.
        { "H", std::numeric_limits<juce::int64>::max(), "H" },
        { "H,O", std::numeric_limits<juce::int64>::max(), "H" },
        { "O,H,A", 4991, "O,A" },
        { "G,G,G", 4611686018427387900, "G" },
        { "G,A,O", 4611686018427387900 + 4991, "G,A,O" },
        { "G,K,A", 4611686018427387900 + 4990, "G,A" },
        { "K,G,A", 4611686018427388000 + 4990, "K,A" },
    };

    for (auto& [cart, total, kept] : cases)
    {
        EXPECT_EQ (getTotalCents (splitCart (cart), records), total) << cart;
        EXPECT_EQ (joinCart (cleanUp (splitCart (cart), records)), kept) << cart;
    }

    // A product whose price would not fit into the total does not go in.
    auto cart = splitCart ("H");
    EXPECT_EQ (toggle (cart, "O", records), Toggled::nothing);
    EXPECT_EQ (joinCart (cart), "H");
    EXPECT_EQ (toggle (cart, "H", records), Toggled::removed);
    EXPECT_EQ (toggle (cart, "O", records), Toggled::added);
    EXPECT_EQ (joinCart (cart), "O");
}

TEST (CartRules, CartTextsAndButtonTexts)
{
    EXPECT_EQ (splitCart ("").size(), 0);
    EXPECT_EQ (splitCart ("A,,B,"), juce::StringArray ("A", "", "B", ""));
    EXPECT_EQ (splitCart (" A"), juce::StringArray (" A")) << "callers trim where they mean to";
    EXPECT_EQ (joinCart (juce::StringArray ("A", "B")), "A,B");

    EXPECT_EQ (makeCartButtonText (0), "0 items in cart");
    EXPECT_EQ (makeCartButtonText (1), "1 item in cart");
    EXPECT_EQ (makeCartButtonText (12), "12 items in cart");
}
