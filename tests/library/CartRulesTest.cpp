#include "library/CartRules.h"
#include "library/LibraryItemContent.h"
#include "store/SessionRules.h"

#include <gtest/gtest.h>

using namespace CartRules;

namespace
{
/** Rows in order, from "id:key=value;key=value" texts ("-" for no "productId"; a leading "*" makes
    the row a bundle's). */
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

            if (! values[license].isVoid())
                object->setProperty ("hasLicense", values[license]);

            if (! values[freeware].isVoid())
                object->setProperty ("isFreeware", values[freeware]);

            const juce::var record (object);
            const auto what = juce::JSON::toString (record, true);

            EXPECT_EQ (canBeBought (record, false), software[license][freeware] == '1') << "software " << what;
            EXPECT_EQ (canBeBought (record, true), bundle[license][freeware] == '1') << "bundle " << what;
        }
    }

    // The store's texts and numbers count as its booleans; words count as nothing.
    EXPECT_TRUE (canBeBought (juce::JSON::parse (R"({ "hasLicense": "0", "isFreeware": 0 })"), false));
    EXPECT_FALSE (canBeBought (juce::JSON::parse (R"({ "hasLicense": "false", "isFreeware": false })"), false));
    EXPECT_FALSE (canBeBought (juce::JSON::parse (R"({ "hasLicense": false, "isFreeware": "1" })"), true));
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

TEST (CartRules, PricesInCents)
{
    const std::pair<juce::var, juce::int64> cases[] = {
        { 49, 4900 },
        { "49", 4900 },
        { "49.90", 4990 },
        { "49.9", 4990 },
        { 49.9, 4990 },
        { "0.05", 5 },
        { "12.344", 1234 },
        { "12.345", 1235 },
        { "12.999", 1300 },
        { " 12", 1200 },
        { "+3", 300 },
        { "-5", -500 },
        { "7.", 700 },
        { "1e3", 100 },
        { "abc", 0 },
        { juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"
                                                "49")),
          0 },
        { "", 0 },
        // Neither a number nor a text: no price at all (true must not read "1", an array "[Array]").
        { juce::var(), 0 },
        { juce::var::undefined(), 0 },
        { true, 0 },
        { false, 0 },
        { juce::var (juce::Array<juce::var> { 49 }), 0 },
        { juce::JSON::parse (R"({"amount": 49})"), 0 },
        { juce::JSON::parse (R"({"price": [49]})")["price"], 0 },
    };

    for (auto& [price, cents] : cases)
        EXPECT_EQ (parsePriceCents (price), cents) << juce::JSON::toString (price, true);

    const std::pair<juce::int64, const char*> shown[] = {
        { 4900, "49.00" }, { 4990, "49.90" }, { 5, "0.05" }, { 0, "0.00" }, { 123456, "1234.56" }, { -500, "-5.00" },
    };

    for (auto& [cents, text] : shown)
        EXPECT_EQ (formatPrice (cents), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + text) << cents;
}

TEST (CartRules, APriceTheProgramCannotHoldReadsZeroAndTheRestOfTheCatalogStays)
{
    // JUCE's own parser overflows on such prices (9223372036854775808 comes out negative).
    const auto answer = SessionRules::readCatalogAnswer (R"({"software": [
        {"productId": "1", "title": "Twenty digits", "price": 99999999999999999999, "hasLicense": false},
        {"productId": "2", "title": "Past int64", "price": 9223372036854775808, "hasLicense": false},
        {"productId": "3", "title": "Below int64", "price": -9223372036854775809, "hasLicense": false},
        {"productId": "4", "title": "Huge exponent", "price": 1e2147483648, "hasLicense": false},
        {"productId": "5", "title": "Infinite", "price": 1e999, "hasLicense": false},
        {"productId": "6", "title": "Plain", "price": 49.9, "hasLicense": false},
        {"productId": "7", "title": "Largest", "price": 9223372036854775807, "hasLicense": false}],
        "bundles": [{"productId": "8", "title": "Bundle", "price": "99999999999999999999"}]})");

    ASSERT_EQ (answer.failure, "");
    const auto& software = *answer.catalog["software"].getArray();
    ASSERT_EQ (software.size(), 7);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (software[i]["title"].toString());
        EXPECT_EQ (software[i]["productId"], juce::var (juce::String (i + 1)));
        EXPECT_EQ (getPriceText (software[i]["price"]), "0");
        EXPECT_EQ (formatPriceText (software[i]["price"]),
                   juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"
                                                         "0.00")));
        EXPECT_EQ (parsePriceCents (software[i]["price"]), 0);
        EXPECT_TRUE (isRecordFalse (software[i]["hasLicense"]));
    }

    EXPECT_EQ (parsePriceCents (software[5]["price"]), 4990);
    EXPECT_EQ (getPriceText (software[6]["price"]), "9223372036854775807");
    // A text is the store's own: shown as written, its leading number read up to the largest amount.
    EXPECT_EQ (getPriceText (answer.catalog["bundles"][0]["price"]), "99999999999999999999");
    EXPECT_EQ (parsePriceCents (software[6]["price"]), parsePriceCents (answer.catalog["bundles"][0]["price"]));
}

TEST (CartRules, TotalCountsEachProductOnceAtItsFirstRowsPrice)
{
    const auto records = rows ({ "B1:price='119'", "A:price='49.90'", "B:price=49", "B1:price='99'", "Z:price='x'" });

    EXPECT_EQ (getTotalCents (splitCart ("A,B"), records), 9890);
    EXPECT_EQ (getTotalCents (splitCart ("B1"), records), 11900) << "listed as a bundle and as software: bought once";
    EXPECT_EQ (getTotalCents (splitCart ("A,A"), records), 4990);
    EXPECT_EQ (getTotalCents (splitCart ("Z,Q"), records), 0) << "an unreadable price and an unknown id count 0";
    EXPECT_EQ (getTotalCents ({}, records), 0);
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
