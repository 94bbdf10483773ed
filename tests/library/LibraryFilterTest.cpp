/*
 * Checks the library filters against record flags given as parsed JSON. It covers which of the
 * five filter ids lists a product row or a bundle row, how loosely typed record values count as
 * true or false, the empty-list messages, the filter box names, and how a stored view-filter
 * string becomes an id.
 */
#include "library/LibraryFilter.h"
#include "library/LibraryItemContent.h"

#include <gtest/gtest.h>

using namespace LibraryFilter;

namespace
{
juce::var record (const char* json)
{
    return juce::JSON::parse (json);
}

/** One character per filter 1 to 5: "1" listed, "." not. */
juce::String listedUnderEachFilter (const juce::var& product, bool isBundle)
{
    juce::String listed;

    // Walks the ids from allPlugins to shop in order, so each character's position in the result
    // follows filter ids 1 to 5.
    for (int id = allPlugins; id <= shop; ++id)
        listed << (isListed (product, isBundle, id) ? "1" : ".");

    return listed;
}
} // namespace

TEST (LibraryFilter, WhichFilterListsWhichRow)
{
    struct Case
    {
        const char* what;
        const char* json;
        bool isBundle;
        const char* listed; // filters 1 to 5
    };

    // Bundles are listed under shop, and also under My Plugins - All when owned or free. A product
    // key that is missing counts as neither true nor false, so the product drops out of every
    // filter that tests that key, such as shop when the licence is unknown.
    const Case cases[] = {
        { "bundle for sale", R"({ "hasLicense": false, "isFreeware": false })", true, "....1" },
        { "bundle owned", R"({ "hasLicense": true })", true, ".1..1" },
        { "bundle free", R"({ "isFreeware": true })", true, ".1..1" },
        { "bundle whose products are installed", R"({ "hasLicense": false, "hasAnyInstallation": true })", true,
          "....1" },
        { "bundle without keys", "{}", true, "....1" },
        { "owned and installed", R"({ "hasLicense": true, "isFreeware": false, "hasAnyInstallation": true })", false,
          "111.." },
        { "owned, not installed", R"({ "hasLicense": true, "isFreeware": false, "hasAnyInstallation": false })", false,
          "11.1." },
        { "free, not installed", R"({ "hasLicense": false, "isFreeware": true, "hasAnyInstallation": false })", false,
          "11.1." },
        { "for sale", R"({ "hasLicense": false, "isFreeware": false, "hasAnyInstallation": false })", false, "1...1" },
        { "for sale and installed (a trial)",
          R"({ "hasLicense": false, "isFreeware": false, "hasAnyInstallation": true })", false, "111.1" },
        { "no keys at all", "{}", false, "1...." },
        { "licence unknown, not free, not installed", R"({ "isFreeware": false, "hasAnyInstallation": false })", false,
          "1...." },
        { "owned, installation unknown", R"({ "hasLicense": true, "isFreeware": false })", false, "11..." },
        { "keys as the texts and numbers of the store",
          R"({ "hasLicense": "0", "isFreeware": 0, "hasAnyInstallation": "1" })", false, "111.1" },
        { "words are neither true nor false", R"({ "hasLicense": "false", "isFreeware": "false" })", false, "1...." },
    };

    for (auto& c : cases)
        EXPECT_EQ (listedUnderEachFilter (record (c.json), c.isBundle), c.listed) << c.what;

    // An id that names no filter (the box shows no item) lists nothing.
    for (auto id : { 0, 6, -1 })
    {
        // The bundle record with no keys is listed under shop in the cases above, so its refusal
        // here comes from the id alone.
        EXPECT_FALSE (isListed (record (R"({ "hasLicense": true })"), false, id)) << id;
        EXPECT_FALSE (isListed (record ("{}"), true, id)) << id;
    }
}

TEST (LibraryFilter, TruthOfARecordKeyAsTheFiltersAndRowsReadIt)
{
    struct Case
    {
        juce::var value;
        bool isTrue, isFalse;
    };

    // Only a boolean, the numbers 1 and 0 (int or double) and the exact texts "1" and "0" count.
    // The number 2, the words true and false, padded text, an empty text and a void value are
    // neither true nor false.
    const Case cases[] = {
        { true, true, false }, { false, false, true },        { 1, true, false },        { 0, false, true },
        { 1.0, true, false },  { 0.0, false, true },          { "1", true, false },      { "0", false, true },
        { 2, false, false },   { "true", false, false },      { "false", false, false }, { " 1", false, false },
        { "", false, false },  { juce::var(), false, false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (isRecordTrue (c.value), c.isTrue) << c.value.toString();
        EXPECT_EQ (isRecordFalse (c.value), c.isFalse) << c.value.toString();
    }
}

TEST (LibraryFilter, EmptyListTextsAndTheFilterBoxItems)
{
    EXPECT_EQ (getEmptyListText (myPluginsInstalled), "No plugins installed");
    EXPECT_EQ (getEmptyListText (myPluginsNotInstalled), "All plugins installed");
    EXPECT_EQ (getEmptyListText (shop), "Your collection is complete");

    // The others keep whatever the message said before.
    for (int id : { 0, 1, 2, 6 })
        EXPECT_EQ (getEmptyListText (id), "") << id;

    // The names follow the filter ids in order, the same order that listedUnderEachFilter walks.
    EXPECT_EQ (getFilterNames(),
               juce::StringArray ("All Plugins", "My Plugins - All", "My Plugins - Installed",
                                  "My Plugins - Not installed", "Shop"));
}

TEST (LibraryFilter, StoredViewFilterSelects)
{
    // An empty string selects 1. Otherwise the leading integer is read after spaces and an
    // optional sign, and trailing text is ignored. No digits give 0, a value beyond int range
    // clamps to its maximum, and ids outside 1 to 5, such as 7 or -1, pass through unchanged.
    const std::pair<const char*, int> cases[] = {
        { "", 1 },
        { "5", 5 },
        { "3", 3 },
        { "  4", 4 },
        { "+2", 2 },
        { "-1", -1 },
        { "4th", 4 },
        { "abc", 0 },
        { "0", 0 },
        { "7", 7 },
        { " ", 0 },
        { "+", 0 },
        { "99999999999999", std::numeric_limits<int>::max() },
    };

    for (auto& [stored, id] : cases)
        EXPECT_EQ (parseViewFilter (stored), id) << '"' << stored << '"';
}
