/*
 * Checks the store session rules through their public helpers: the ordered form fields sent for
 * login, catalog and keep-alive requests, how login and catalog answers are read or refused, the
 * size and nesting limits on those answers, failure and retry texts, the discount badge, the
 * version button, keep-alive timing, client update decisions and allowed download addresses. Most
 * tests walk a table of cases, label each with SCOPED_TRACE and compare the helper's result field
 * by field. The address test changes QVX_STORE_URL and reconfigures the process-wide store origin,
 * then unsets it again so later tests see the default store.
 */
#include "store/SessionRules.h"
#include "net/AsyncUrl.h"
#include "settings/DataFolders.h"
#include "store/CatalogData.h"
#include "store/StoreEndpoints.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace SessionRules;

namespace
{
// Gives a parsed juce::var for helpers that take a catalog object; text that is no JSON gives
// whatever juce::JSON::parse returns for it.
juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// Keys come back in insertion order, so one EXPECT_EQ against a StringArray checks both which
// request fields exist and the order they are sent in.
juce::StringArray namesOf (const juce::StringPairArray& fields)
{
    return fields.getAllKeys();
}
} // namespace

// Login fields are trimmed of outer blanks, tabs and line ends but keep inner ones, so "  ann \t"
// becomes "ann" and " se cret\n" becomes "se cret".
TEST (SessionRules, RequestFieldsInTheirOrder)
{
    const auto login = makeLoginFields ("  ann \t", " se cret\n", "machine-id");
    EXPECT_EQ (namesOf (login), juce::StringArray ("username", "password", "s"));
    EXPECT_EQ (login["username"], "ann");
    EXPECT_EQ (login["password"], "se cret");
    EXPECT_EQ (login["s"], "machine-id");

    // The values fill the catalog fields in the order of catalogNames below, minus the two the
    // program sets itself; the last is a rectangle in Rectangle::toString form, x y width height
    // separated by blanks.
    const MachineDescription machine { "Dec 14 2026, 08:03:12",
                                       "Model",
                                       "2400",
                                       "Vendor",
                                       "8",
                                       "4",
                                       "Box",
                                       "16000",
                                       "Linux Debian GNU/Linux 12 (bookworm)",
                                       "en",
                                       "GB",
                                       "en-GB",
                                       "1",
                                       juce::Rectangle<int> (0, 25, 1440, 875).toString() };

    const juce::StringArray catalogNames { "client_version",   "client_build_date", "cpu_model",     "cpu_Mhz",
                                           "cpu_vendor",       "cpu_amount",        "cpu_cores",     "device",
                                           "memory_megabytes", "operating_system",  "user_language", "user_region",
                                           "display_language", "display_amount",    "display_area",  "os" };

    // Without an account (nullptr) neither token nor machine id is sent, leaving the 16 catalog
    // names starting at client_version.
    const auto signedOut = makeCatalogFields (nullptr, "machine-id", machine);
    EXPECT_EQ (namesOf (signedOut), catalogNames);
    // client_version and os are not in the description: the helper fills them itself, as these
    // expected values show.
    EXPECT_EQ (signedOut["client_version"], "1.0.3");
    EXPECT_EQ (signedOut["client_build_date"], "Dec 14 2026, 08:03:12");
    EXPECT_EQ (signedOut["cpu_Mhz"], "2400");
    EXPECT_EQ (signedOut["operating_system"], "Linux Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ (signedOut["display_area"], "0 25 1440 875");
    EXPECT_EQ (signedOut["os"], "mac");

    AccountRecord account;
    account.token = "tok";
    auto signedInNames = catalogNames;
    // Inserting "s" and then "t" at index 0 gives t, s and the 16 catalog names, 18 fields in all,
    // as checked below.
    signedInNames.insert (0, "s");
    signedInNames.insert (0, "t");
    const auto signedIn = makeCatalogFields (&account, "machine-id", machine);
    EXPECT_EQ (namesOf (signedIn), signedInNames);
    EXPECT_EQ (signedIn.size(), 18);
    EXPECT_EQ (signedIn["t"], "tok");
    EXPECT_EQ (signedIn["s"], "machine-id");

    // A keep-alive carries only the token and then the machine id.
    const auto keepAlive = makeKeepAliveFields ("tok", "machine-id");
    EXPECT_EQ (namesOf (keepAlive), juce::StringArray ("t", "s"));
    EXPECT_EQ (keepAlive["t"], "tok");
}

TEST (SessionRules, BuildDateIsTheCompilersDateAndTime)
{
    // "Dec 14 2026, 08:03:12" (a day below 10 has a blank before it, as the compiler writes it).
    const auto date = getBuildDate();
    // The checks slice the text by position: 0 to 2 a month abbreviation, 3 to 10 a blank, a
    // two-character day, a blank and a four-digit year, 11 and 12 the separator, and from 13 a
    // time as hh:mm:ss; 3 + 8 + 2 + 8 gives the length of 21.
    const juce::StringArray months {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
    };
    EXPECT_TRUE (months.contains (date.substring (0, 3))) << date;
    EXPECT_TRUE (date.substring (3, 11).matchesWildcard (" ?? ????", false)) << date;
    // getIntValue gives 0 for text that is no number, so this also fails a date whose year is
    // missing or sliced wrongly.
    EXPECT_GE (date.substring (7, 11).getIntValue(), 2024) << date;
    EXPECT_EQ (date.length(), 21) << date;
    EXPECT_EQ (date.substring (11, 13), ", ");
    EXPECT_TRUE (date.substring (13).matchesWildcard ("??:??:??", false)) << date;
}

// Each case pairs a raw response with the answer fields it should produce; failure holds the
// store's own "error" text, or "JSON Error" when the response is no JSON object or has neither a
// string token nor an error.
TEST (SessionRules, LoginAnswers)
{
    struct Case
    {
        const char* response;
        bool failed;
        const char* failure;
        bool signedIn;
        const char* token;
        const char* firstname;
    };

    // A string token alone decides signedIn; any "error" key, even an empty one, sets failed,
    // while a token that is a number counts as no token and the response becomes a JSON error.
    const Case cases[] = {
        { R"({"token": "abc", "firstname": "Ann", "lastname": "Lee", "company": "Co"})", false, "", true, "abc",
          "Ann" },
        { R"({"token": "abc"})", false, "", true, "abc", "" },
        // An error beside a token is shown, and the login goes ahead.
        { R"({"error": "Wrong password", "token": "abc", "firstname": "Ann"})", true, "Wrong password", true, "abc",
          "Ann" },
        { R"({"error": "Wrong password"})", true, "Wrong password", false, "", "" },
        { R"({"error": ""})", true, "", false, "", "" },
        { R"({"token": 17})", true, "JSON Error", false, "", "" },
        { R"({"message": "hello"})", true, "JSON Error", false, "", "" },
        { R"([{"token": "abc"}])", true, "JSON Error", false, "", "" },
        { "not json", true, "JSON Error", false, "", "" },
        { "   ", true, "JSON Error", false, "", "" },
    };

    for (auto& c : cases)
    {
        // Puts the response text into any failure message, so a failing row in the loop can be
        // told apart.
        SCOPED_TRACE (c.response);
        const auto answer = readLoginAnswer (c.response);
        EXPECT_EQ (answer.failed, c.failed);
        EXPECT_EQ (answer.failure, c.failure);
        EXPECT_EQ (answer.signedIn, c.signedIn);
        EXPECT_EQ (answer.token, c.token);
        EXPECT_EQ (answer.firstname, c.firstname);
    }
}

// A catalog answer either carries a failure text and a void catalog, or an empty failure and a
// JSON object catalog; hasProducts then tells whether it held product lists.
TEST (SessionRules, CatalogAnswers)
{
    struct Case
    {
        const char* response;
        const char* failure;
    };

    // Only what is no catalog is refused (the store's own text when it sent one).
    const Case refused[] = {
        { "not json", "JSON Error" },
        { "[1, 2]", "JSON Error" },
        { "\"text\"", "JSON Error" },
        { "42", "JSON Error" },
        { " ", "JSON Error" },
        { "{}", "JSON Error" },
        { R"({"software": {"title": "A"}})", "JSON Error" },
        { R"({"error": "Session expired"})", "Session expired" },
        { R"({"error": "", "apiVersion": "1.0.0"})", "JSON Error" },
        { R"({"apiStatus": 1})", "JSON Error" },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.response);
        const auto answer = readCatalogAnswer (c.response);
        EXPECT_EQ (answer.failure, c.failure);
        // A refused answer never leaves a partly read catalog behind: the var stays void.
        EXPECT_TRUE (answer.catalog.isVoid());
    }

    // A catalog of bundles only, or one that also carries an "error" text, is a catalog; the
    // store's state without products is taken too, but replaces no catalog.
    const struct
    {
        const char* response;
        // hasProducts is true when "software" or "bundles" holds an array, even an empty one; a
        // "software" that is a string counts as none.
        bool hasProducts;
    } taken[] = {
        { R"({"bundles": []})", true },
        { R"({"error": "Session expired", "software": []})", true },
        { R"({"apiStatus": "maintenance", "apiVersion": "1.0.0"})", false },
        { R"({"error": "", "apiStatus": "active", "latestClientVersion": "1.0.4"})", false },
        { R"({"apiStatus": "maintenance", "software": "none"})", false },
    };

    for (auto& c : taken)
    {
        SCOPED_TRACE (c.response);
        const auto answer = readCatalogAnswer (c.response);
        EXPECT_EQ (answer.failure, "");
        // An answer taken without products is still an object, so callers can read its apiStatus
        // and version fields.
        EXPECT_TRUE (isJsonObject (answer.catalog));
        EXPECT_EQ (answer.hasProducts, c.hasProducts);
    }

    // Accepted: a copy without the keys that only our own scan may write.
    const auto answer = readCatalogAnswer (R"({"error": "", "ownsAllProducts": true, "software": [
        {"title": "A", "installed_vst3": "/tmp/x.vst3", "cachedInstaller_1.0": "/tmp/i.zip", "price": 5}]})");
    EXPECT_EQ (answer.failure, "");
    ASSERT_TRUE (answer.catalog.isObject());
    // Stripping works at two levels: the top level loses ownsAllProducts, and each record in
    // "software" loses installed_vst3 and cachedInstaller_1.0 while title and price pass through
    // unchanged.
    EXPECT_FALSE (answer.catalog.hasProperty ("ownsAllProducts"));
    const auto record = answer.catalog["software"][0];
    EXPECT_EQ (record["title"].toString(), "A");
    EXPECT_EQ ((int) record["price"], 5);
    EXPECT_FALSE (record.hasProperty ("installed_vst3"));
    EXPECT_FALSE (record.hasProperty ("cachedInstaller_1.0"));

    // Only an apiStatus of exactly "maintenance" marks a maintenance answer.
    EXPECT_TRUE (isMaintenanceAnswer (parse (R"({"apiStatus": "maintenance"})")));
    EXPECT_FALSE (isMaintenanceAnswer (parse (R"({"apiStatus": "active"})")));

    // An active store needs both apiStatus "active" and latestClientVersion as a string; a number,
    // a missing version or another status each fail.
    EXPECT_TRUE (describesActiveStore (parse (R"({"apiStatus": "active", "latestClientVersion": "1.0.3"})")));
    EXPECT_FALSE (describesActiveStore (parse (R"({"apiStatus": "active", "latestClientVersion": 2})")));
    EXPECT_FALSE (describesActiveStore (parse (R"({"apiStatus": "active"})")));
    EXPECT_FALSE (describesActiveStore (parse (R"({"apiStatus": "maintenance", "latestClientVersion": "1.0.3"})")));
    EXPECT_FALSE (describesActiveStore (parse (R"({"latestClientVersion": "1.0.3"})")));
}

// maxCatalogEntries caps products and bundles together: maxCatalogEntries - 2 products plus 2
// bundles is read, while one entry more of either kind, or too many of one kind alone, is refused
// with AsyncUrl::answerTooLargeMessage.
TEST (SessionRules, CatalogsOfMoreEntriesThanAnyStoreListsAreRefusedUnread)
{
    // Builds a catalog with numbered product titles and empty bundle objects, so the only thing
    // that varies between calls is the number of entries.
    const auto tinyCatalog = [] (int numProducts, int numBundles) {
        juce::StringArray products, bundles;

        for (int i = 0; i < numProducts; ++i)
            products.add (R"({"title":"P)" + juce::String (i) + "\"}");

        for (int i = 0; i < numBundles; ++i)
            bundles.add ("{}");

        return R"({"software": [)" + products.joinIntoString (",") + R"(], "bundles": [)" + bundles.joinIntoString (",")
            + "]}";
    };

    const auto atTheCap = readCatalogAnswer (tinyCatalog (maxCatalogEntries - 2, 2));
    EXPECT_EQ (atTheCap.failure, "");
    EXPECT_EQ (atTheCap.catalog["software"].size(), maxCatalogEntries - 2);

    // The cap must leave room for a store of 20000 products, and a catalog of exactly that many is
    // read.
    EXPECT_GE (maxCatalogEntries, 20000) << "a large store's catalog";
    EXPECT_EQ (readCatalogAnswer (tinyCatalog (20000, 0)).failure, "");

    for (const auto& response : { tinyCatalog (maxCatalogEntries - 1, 2), tinyCatalog (maxCatalogEntries + 1, 0),
                                  tinyCatalog (0, maxCatalogEntries + 1) })
    {
        const auto answer = readCatalogAnswer (response);
        EXPECT_EQ (answer.failure, AsyncUrl::answerTooLargeMessage);
        EXPECT_TRUE (answer.catalog.isVoid());
    }
}

TEST (SessionRules, AnswersOfMoreValuesThanAnyCatalogHoldsAreRefusedUnread)
{
    // One product whose links hold what took gigabytes once parsed (20 million "{}" in 57 MB, 18
    // million nested objects, 30 million numbers), here as many as the limit allows and one more.
    const auto withLinks = [] (const juce::String& item, int itemValues, juce::int64 values) {
        // The catalog, its list, the product, its title and token, and "apiStatus": 6 values.
        return R"({"token": "t", "software": [{"title": "Tidewell", "additionalInfo": )"
            + qvxtest::jsonArrayOfValues (item, itemValues, values - 6) + R"(}], "apiStatus": "active"})";
    };

    // Each form repeats one item inside additionalInfo; itemValues is how many JSON values one
    // item counts as, so the filler can reach an exact total of values whatever the item's shape.
    const struct
    {
        const char* name;
        juce::String item;
        int itemValues;
    } forms[] = {
        { "empty objects", "{}", 1 },
        { "empty arrays", "[]", 1 },
        { "numbers", "0", 1 },
        { "objects of one member nested deep", qvxtest::nestedJsonObjects (maxJsonNestingDepth - 5),
          maxJsonNestingDepth - 4 },
    };

    for (auto& form : forms)
    {
        SCOPED_TRACE (form.name);
        // The text holds exactly maxJsonValues values, confirmed by countJsonValues before it is
        // read, so the boundary is exact: at the limit the catalog is read whole, one value more
        // and it is refused with the too-large message and hasProducts false.
        const auto atTheLimit = withLinks (form.item, form.itemValues, maxJsonValues);
        ASSERT_EQ (countJsonValues (atTheLimit), maxJsonValues);
        const auto taken = readCatalogAnswer (atTheLimit);
        EXPECT_EQ (taken.failure, "");
        EXPECT_TRUE (taken.hasProducts);
        EXPECT_EQ (taken.catalog["software"][0]["title"].toString(), "Tidewell");

        const auto overTheLimit = withLinks (form.item, form.itemValues, maxJsonValues + 1);
        const auto refused = readCatalogAnswer (overTheLimit);
        EXPECT_EQ (refused.failure, AsyncUrl::answerTooLargeMessage);
        EXPECT_TRUE (refused.catalog.isVoid());
        EXPECT_FALSE (refused.hasProducts);

        // A login answer is no larger than a catalog.
        const auto login = readLoginAnswer (overTheLimit);
        // The login reader refuses the same oversized text, but reports it as the generic "JSON
        // Error" rather than the too-large message.
        EXPECT_TRUE (login.failed);
        EXPECT_EQ (login.failure, "JSON Error");
        EXPECT_FALSE (login.signedIn);
    }
}

TEST (SessionRules, AnswersNestedTooDeeplyAreJsonErrors)
{
    // 80 KB that overflowed the parser's stack: now a bad answer like any other.
    const auto deep = qvxtest::nestedJsonArrays (40000);
    // The same deep array under a valid token checks that a well-formed start does not let the
    // deep part through to the parser.
    const auto deepInObject = R"({"token": "abc", "software": )" + deep + "}";

    for (const auto& response : { deep, deepInObject })
    {
        const auto login = readLoginAnswer (response);
        EXPECT_TRUE (login.failed);
        EXPECT_EQ (login.failure, "JSON Error");

        const auto catalog = readCatalogAnswer (response);
        EXPECT_EQ (catalog.failure, "JSON Error");
        EXPECT_TRUE (catalog.catalog.isVoid());

        // With no readable "error" text in the response, the refusal text falls back to the status
        // it was given.
        EXPECT_EQ (getLoginRefusalText ("401", response), "401");
    }
}

TEST (SessionRules, FailureTexts)
{
    // These are failures where the store gave no judgement of the credentials: no connection
    // ("0"), 400, 500, a timeout or an oversized answer; a 401, 403 or 503, a JSON error, a
    // store's own text and an empty text are not.
    for (auto* message : { "0", "400", "500", AsyncUrl::timedOutMessage, AsyncUrl::answerTooLargeMessage })
        EXPECT_TRUE (isLoginFailureWithoutVerdict (message)) << message;

    for (auto* message : { "401", "403", "503", "JSON Error", "Wrong password", "" })
        EXPECT_FALSE (isLoginFailureWithoutVerdict (message)) << message;

    // Only the store's own "error" text, with a status of a store that judged the login, refuses
    // it; a status or a page of something between, or a busy or failing store's own error, says
    // nothing about the credentials.
    const struct
    {
        int status;
        const char* response;
        bool refusal;
    } logins[] = {
        { 200, R"({"error": "Wrong password"})", true },
        { 201, R"({"error": "Wrong password", "token": "abc"})", true },
        { 401, R"({"error": "Wrong password"})", true },
        { 403, R"({"error": "Account locked"})", true },
        { 200, R"({"error": ""})", false },
        { 401, R"({"error": ""})", false },
        { 401, "Unauthorized", false },
        { 403, "<html>Forbidden</html>", false },
        { 404, "<html>Not found</html>", false },
        { 404, R"({"error": "No such page"})", false },
        { 429, R"({"message": "slow down"})", false },
        { 429, R"({"error": "Too many requests"})", false },
        { 502, "<html>Bad gateway</html>", false },
        { 502, R"({"error": "Bad gateway"})", false },
        { 503, R"({"error": 503})", false },
        { 503, R"({"error": "Down for maintenance"})", false },
        { 200, "<html>Sign in to the hotel's network</html>", false },
        { 200, "[{\"error\": \"x\"}]", false },
        { 400, R"({"error": "Bad request"})", false },
        { 500, R"({"error": "Wrong password"})", false },
        { 0, "", false },
    };

    // Reading the table: a refusal needs a status of 200, 201, 401 or 403 and a JSON object with a
    // non-empty string "error"; 400, 404, 429, 500, 502 and 503, or a body that is no JSON object,
    // never refuse, even with the same error text.
    for (auto& login : logins)
        EXPECT_EQ (isLoginRefusal (login.status, login.response), login.refusal)
            << login.status << " " << login.response;

    // The store's "error" string wins when there is one; a numeric error, a page that is no JSON
    // or an empty body fall back to the status text passed in.
    EXPECT_EQ (getLoginRefusalText ("401", R"({"error": "Wrong password"})"), "Wrong password");
    EXPECT_EQ (getLoginRefusalText ("401", R"({"error": 3})"), "401");
    EXPECT_EQ (getLoginRefusalText ("JSON Error", "<html>"), "JSON Error");
    EXPECT_EQ (getLoginRefusalText ("403", ""), "403");

    // No connection and a timeout get connection advice, the too-large message gets its own text,
    // and any other text, "JSON Error" included, is appended to "Server error, HTTP status ".
    EXPECT_EQ (getCatalogFailureText ("0"), "No connection to network. Please verify your internet connection.");
    EXPECT_EQ (getCatalogFailureText ("503"), "Server error, HTTP status 503");
    EXPECT_EQ (getCatalogFailureText ("JSON Error"), "Server error, HTTP status JSON Error");
    EXPECT_EQ (getCatalogFailureText (AsyncUrl::timedOutMessage),
               "The store stopped answering. Please verify your internet connection.");
    EXPECT_EQ (getCatalogFailureText (AsyncUrl::answerTooLargeMessage),
               "Server error, the store's answer is too large.");

    // Login retries reuse the connection texts for "0" and a timeout, but turn every other failure
    // tested here, an oversized answer included, into one generic server error.
    const juce::String serverError ("Server Error. If this issue persists, please contact customer support.");
    EXPECT_EQ (getLoginRetryText ("0"), getCatalogFailureText ("0"));
    EXPECT_EQ (getLoginRetryText (AsyncUrl::timedOutMessage), getCatalogFailureText (AsyncUrl::timedOutMessage));
    EXPECT_EQ (getLoginRetryText ("400"), serverError);
    EXPECT_EQ (getLoginRetryText ("500"), serverError);
    EXPECT_EQ (getLoginRetryText (AsyncUrl::answerTooLargeMessage), serverError);
}

TEST (SessionRules, DiscountBadge)
{
    // Builds a sale catalog whose extra text is spliced in before the closing brace, so each check
    // varies only ownsAllProducts.
    const auto sale = [] (const juce::String& extra) {
        return parse (R"({"discount": "Winter", "discountTime": "until Sunday", "discountRate": "0.8",
                          "discountColour": "ffe8533a")"
                      + extra + "}");
    };

    // A badge is wanted only on the library page, for a non-empty discount name with a usable
    // rate, and only when ownsAllProducts is present and false; an empty var gives no badge.
    EXPECT_TRUE (isDiscountBadgeWanted (sale (R"(, "ownsAllProducts": false)"), true));
    EXPECT_FALSE (isDiscountBadgeWanted (sale (R"(, "ownsAllProducts": false)"), false)) << "only on the library page";
    EXPECT_FALSE (isDiscountBadgeWanted (sale (R"(, "ownsAllProducts": true)"), true)) << "owns everything";
    EXPECT_FALSE (isDiscountBadgeWanted (sale (""), true)) << "before the first scan";
    EXPECT_FALSE (isDiscountBadgeWanted (parse (R"({"discount": "", "ownsAllProducts": false})"), true));
    EXPECT_FALSE (isDiscountBadgeWanted (parse (R"({"ownsAllProducts": false})"), true));
    EXPECT_FALSE (isDiscountBadgeWanted (juce::var(), true));

    // The lower text is 100 * (1 - rate), so a rate of "0.8" gives "20% OFF"; discountColour is
    // read as ARGB hex, and the tooltip joins the discount name and discountTime.
    const auto content = makeDiscountBadgeContent (sale (""));
    EXPECT_EQ (content.tooltip, "It's Winter SALE, until Sunday!");
    EXPECT_EQ (content.upperText, "Winter");
    EXPECT_EQ (content.lowerText, "20% OFF");
    EXPECT_EQ (content.colour, juce::Colour (0xffe8533a));

    const auto other = makeDiscountBadgeContent (
        parse (R"({"discount": "Spring", "discountRate": 0.75, "discountColour": "e8533a"})"));
    EXPECT_EQ (other.lowerText, "25% OFF");
    EXPECT_EQ (other.colour.getAlpha(), 0) << "six digits leave the alpha at 0";
    // A missing discountTime leaves its slot in the tooltip empty rather than dropping the
    // sentence.
    EXPECT_EQ (other.tooltip, "It's Spring SALE, !");

    // The percentage of a rate as the store sends it; "" when it cannot be shown as one (no number,
    // one whose reading JUCE overflows, one no float holds), and then there is no badge.
    const std::pair<const char*, const char*> rates[] = {
        { "0.8", "20% OFF" },
        { "\" 0.8 \"", "20% OFF" },
        { "0", "100% OFF" },
        { "1", "0% OFF" },
        { "\".5\"", "50% OFF" },
        { "\"7.5e-1\"", "25% OFF" },
        { "-1", "200% OFF" },
        { "0.875", "12.5% OFF" },
        { "-9998", "999900% OFF" },
        { "-9999", "" },     // 1e+06
        { "0.9999999", "" }, // 1.19209e-05
        { "3e38", "" },
        { "1e300", "" },
        { "-1e300", "" },
        { "\"1e300\"", "" },
        { "3.5e38", "" },
        { "\"abc\"", "" },
        { "\"0.8abc\"", "" },
        { "\"\"", "" },
        { "\"1e2147483648\"", "" },
        { "\"1e999\"", "" },
        { "\"-inf\"", "" },
        { "\"nan\"", "" },
        { "\"Infinity\"", "" },
        { "1e999", "" }, // beyond a double: JSON reading makes it null
        { "null", "" },
        { "true", "" },
        { "[0.8]", "" },
    };

    // Each row goes through both helpers, and the badge is wanted exactly when a text results;
    // worked: 0.875 gives 12.5, -9998 gives 999900, while -9999 and 0.9999999 give percentages
    // printed with an exponent, as their notes show, and so no text; strings with blanks around a
    // number are read, strings with trailing letters, infinities and NaN are not.
    for (auto& [rate, shown] : rates)
    {
        const auto catalog =
            parse (juce::String (R"({"discount": "Sale", "ownsAllProducts": false, "discountRate": )") + rate + "}");
        EXPECT_EQ (makeDiscountText (catalog["discountRate"]).value_or ("").toStdString(), shown) << rate;
        EXPECT_EQ (isDiscountBadgeWanted (catalog, true), juce::String (shown).isNotEmpty()) << rate;
    }

    EXPECT_FALSE (isDiscountBadgeWanted (parse (R"({"discount": "Sale", "ownsAllProducts": false})"), true))
        << "a sale without a rate";

    // Only the hex digits of "#ff-00-80-00" are kept, ff008000, read as alpha ff, red 00, green
    // 80, blue 00.
    EXPECT_EQ (makeDiscountBadgeContent (parse (R"({"discountColour": "#ff-00-80-00"})")).colour,
               juce::Colour (0xff008000))
        << "characters that are no hex digits are skipped";
}

TEST (SessionRules, VersionButtonAndKeepAlive)
{
    // The percentage is received over total times 100 with one decimal: 512 of 2048 gives 25.0 and
    // 1 of 3 gives 33.3; a total of 0 or below shows the plain downloading text.
    EXPECT_EQ (makeVersionButtonText (false, 512, 2048), "Version 1.0.3");
    EXPECT_EQ (makeVersionButtonText (true, 512, 2048), "Downloading QVX Stackard update: 25.0 %");
    EXPECT_EQ (makeVersionButtonText (true, 1, 3), "Downloading QVX Stackard update: 33.3 %");
    EXPECT_EQ (makeVersionButtonText (true, 100, 0), "Downloading QVX Stackard update...");
    EXPECT_EQ (makeVersionButtonText (true, 100, -1), "Downloading QVX Stackard update...");

    // A keep-alive is due only when signed in, online, a due time other than 0 has been strictly
    // passed (1001 after 1000, not 1000) and none is already running.
    EXPECT_TRUE (isKeepAliveDue (true, true, 1000, 1001, false));
    EXPECT_FALSE (isKeepAliveDue (true, true, 1000, 1000, false)) << "not before the time has passed";
    EXPECT_FALSE (isKeepAliveDue (false, true, 1000, 2000, false)) << "nobody signed in";
    EXPECT_FALSE (isKeepAliveDue (true, false, 1000, 2000, false)) << "offline";
    EXPECT_FALSE (isKeepAliveDue (true, true, 0, 2000, false)) << "none due";
    EXPECT_FALSE (isKeepAliveDue (true, true, 1000, 2000, true)) << "one under way";
}

// Version texts compare as dotted numbers, so 1.0.10 is newer than 1.0.9; updateAvailable when
// latestVersion is newer than the program's own 1.0.3, and required when minVersion is above it.
TEST (SessionRules, ClientUpdateDecisions)
{
    using Step = ClientUpdateDecision::Step;

    struct Case
    {
        const char* what;
        const char *minVersion, *latestVersion, *cachedVersion;
        bool offerAnswered, muted, online, targetExists, downloading;
        bool required, updateAvailable;
        Step step;
    };

    // A download starts only when online, the cached version is not the latest, the target file is
    // absent and none runs; a cached latest is offered unless answered or muted; a required cached
    // one is insisted on even when muted; a required one not cached asks to download even offline;
    // cached must equal latest as text, so 1.0.4 does not match 1.0.4.0.
    const Case cases[] = {
        { "up to date", "1.0.0", "1.0.3", "0.0.0", false, false, true, false, false, false, false, Step::nothing },
        { "newer, nothing cached", "1.0.0", "1.0.4", "0.0.0", false, false, true, false, false, false, true,
          Step::download },
        { "newer, offline", "1.0.0", "1.0.4", "0.0.0", false, false, false, false, false, false, true, Step::nothing },
        { "newer, already there", "1.0.0", "1.0.4", "0.0.0", false, false, true, true, false, false, true,
          Step::nothing },
        { "newer, downloading", "1.0.0", "1.0.4", "0.0.0", false, false, true, false, true, false, true,
          Step::nothing },
        { "newer, cached", "1.0.0", "1.0.4", "1.0.4", false, false, true, true, false, false, true,
          Step::offerCachedUpdate },
        { "cached, answered", "1.0.0", "1.0.4", "1.0.4", true, false, true, true, false, false, true, Step::nothing },
        { "cached, muted", "1.0.0", "1.0.4", "1.0.4", false, true, true, true, false, false, true, Step::nothing },
        { "cached 1.0.4, latest 1.0.5", "1.0.0", "1.0.5", "1.0.4", false, false, true, false, false, false, true,
          Step::download },
        { "dotted numbers", "1.0.0", "1.0.10", "1.0.9", false, false, true, false, false, false, true, Step::download },
        { "required, cached", "1.1.0", "1.1.0", "1.1.0", false, false, true, true, false, true, true,
          Step::insistOnCachedUpdate },
        { "required, cached, muted", "1.1.0", "1.1.0", "1.1.0", false, true, true, true, false, true, true,
          Step::insistOnCachedUpdate },
        { "required, cached, answered", "1.1.0", "1.1.0", "1.1.0", true, false, true, true, false, true, true,
          Step::nothing },
        { "required, not cached", "1.1.0", "1.1.0", "0.0.0", false, false, true, false, false, true, true,
          Step::askToDownloadRequired },
        { "required, not cached, offline", "1.1.0", "1.1.0", "0.0.0", false, false, false, false, false, true, true,
          Step::askToDownloadRequired },
        { "cached text differs from latest", "1.0.0", "1.0.4.0", "1.0.4", false, false, true, false, false, false, true,
          Step::download },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClientUpdateState state;
        state.minVersion = c.minVersion;
        state.latestVersion = c.latestVersion;
        state.cachedVersion = c.cachedVersion;
        state.offerAnswered = c.offerAnswered;
        state.notificationsMuted = c.muted;
        state.online = c.online;
        state.targetExists = c.targetExists;
        state.downloading = c.downloading;

        const auto decision = decideClientUpdate (state);
        EXPECT_EQ (decision.required, c.required);
        EXPECT_EQ (decision.updateAvailable, c.updateAvailable);
        EXPECT_EQ ((int) decision.step, (int) c.step);
    }

    // A version whose download in this run was no update package is not fetched again in the
    // background; the question of a required one still offers it.
    ClientUpdateState discarded;
    discarded.minVersion = "1.0.0";
    discarded.latestVersion = "1.0.4";
    discarded.cachedVersion = "0.0.0";
    discarded.online = true;
    discarded.latestGivenUp = true;
    // Being given up stops only the background download; updateAvailable still reports that a
    // newer version exists.
    EXPECT_EQ ((int) decideClientUpdate (discarded).step, (int) Step::nothing);
    EXPECT_TRUE (decideClientUpdate (discarded).updateAvailable);

    discarded.minVersion = "1.0.4";
    EXPECT_EQ ((int) decideClientUpdate (discarded).step, (int) Step::askToDownloadRequired);
}

TEST (SessionRules, ClientUpdateTargetAndAddresses)
{
    // The package lands in the installer cache folder as a name folder, then a version folder,
    // then the zip file.
    EXPECT_EQ (getClientUpdateTarget ("1.0.4"),
               juce::File (getInstallerCacheFolder() + "QVX Stackard/1.0.4/QVX Stackard Mac.zip"));

    // A version that is empty, only dots, holds a slash or starts with "-" gives an empty File
    // instead of a path.
    for (auto* version : { "", ".", "..", "../1.0.4", "1.0/4", "-1.0.4" })
        EXPECT_EQ (getClientUpdateTarget (version), juce::File()) << version;

    ::unsetenv ("QVX_STORE_URL");
    // Reconfigures with no override, so the allowed addresses are checked against the default
    // origin.
    configureStoreOriginFromEnvironment();

    // Without an override any https address is allowed, in either letter case, and so is one on
    // the store origin; plain http, file, ftp, an address without a scheme and one holding a blank
    // are refused.
    EXPECT_TRUE (isAllowedClientDownloadAddress ("https://cdn.example/update.zip"));
    EXPECT_TRUE (isAllowedClientDownloadAddress ("HTTPS://cdn.example/update.zip"));
    EXPECT_TRUE (isAllowedClientDownloadAddress (getStoreOrigin() + "/files/update.zip"));

    for (auto* address :
         { "http://cdn.example/update.zip", "http://127.0.0.1:8080/update.zip", "file:///tmp/update.zip",
           "ftp://cdn.example/update.zip", "cdn.example/update.zip", "https://cdn.example/a b.zip" })
        EXPECT_FALSE (isAllowedClientDownloadAddress (address)) << address;

    // A local store set for a test or the demo may serve it over plain http, and only that store.
    ::setenv ("QVX_STORE_URL", "http://127.0.0.1:8080", 1);
    // With a local http store, http is allowed only on that exact host and port; another port, or
    // a host that merely begins with the same text, is refused.
    configureStoreOriginFromEnvironment();
    EXPECT_TRUE (isAllowedClientDownloadAddress ("http://127.0.0.1:8080/files/update.zip"));
    EXPECT_FALSE (isAllowedClientDownloadAddress ("http://127.0.0.1:8081/files/update.zip"));
    EXPECT_FALSE (isAllowedClientDownloadAddress ("http://127.0.0.1:8080.evil.example/update.zip"));

    ::unsetenv ("QVX_STORE_URL");
    // The origin is process-wide state, so the default is restored for the tests that follow.
    configureStoreOriginFromEnvironment();
}
