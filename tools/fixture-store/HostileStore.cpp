#include "HostileStore.h"

namespace qvxfixture
{
namespace HostileStore
{
namespace
{
constexpr juce::int64 hugeBytes = 200 * 1024 * 1024;
constexpr juce::int64 petabyte = (juce::int64) 1 << 50;
constexpr int longTextBytes = 100 * 1024;

const char* const productTextKeys[] = { "title",
                                        "titleShort",
                                        "productId",
                                        "type",
                                        "miniDesc",
                                        "identifyier",
                                        "changeLog",
                                        "productCode",
                                        "productPage",
                                        "productImage",
                                        "productManual",
                                        "price",
                                        "winInstallerMinVersionForArgSupport",
                                        "exclusive" };
const char* const productOtherKeys[] = { "versionHistory", "additionalInfo", "includes", "isFreeware", "hasLicense" };
const char* const catalogKeys[] = { "apiVersion",       "apiStatus",      "latestClientVersion",
                                    "minClientVersion", "clientDownload", "clientChangelog",
                                    "discount",         "discountTime",   "discountRate",
                                    "discountColour",   "sessionEnd",     "authenticated" };

/** The values put where something else is expected, in a fixed order. */
juce::var makeWrongValue (int which)
{
    switch (which % 11)
    {
        case 0: return 42;
        case 1: return -1.5e308;
        case 2: return juce::var (juce::Array<juce::var>());
        case 3: return juce::var (juce::Array<juce::var> { "a", 1, juce::var() });
        case 4: return juce::var (new juce::DynamicObject());
        case 5:
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("title", juce::Array<juce::var> { 1, 2 });
            return juce::var (object);
        }
        case 6: return juce::var();
        case 7: return true;
        case 8: return juce::String();
        case 9: return (juce::int64) 9007199254740993LL;
        default: return 1e300;
    }
}

/** Replaces the value of key in every product and bundle by what make gives it. */
template <typename Make>
void changeEveryRecord (juce::var& catalog, Make&& make)
{
    int index = 0;

    for (auto* list : { "software", "bundles" })
        if (auto* records = catalog[list].getArray())
            for (auto& record : *records)
                if (auto* object = record.getDynamicObject())
                    make (*object, index++);
}

juce::String makeLongText (const juce::String& start, int index)
{
    auto text = (start + " " + juce::String (index) + " ").toStdString();

    while (text.size() < (size_t) longTextBytes)
        text += "Long text that goes on ";

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::string makeLongTextsCatalog (juce::var catalog)
{
    changeEveryRecord (catalog, [] (juce::DynamicObject& record, int index) {
        for (auto* key : { "title", "titleShort", "miniDesc", "productCode", "productId" })
            record.setProperty (key, makeLongText (key, index));

        record.setProperty ("versionHistory", juce::Array<juce::var> { makeLongText ("1.0", index), "1.0.0" });
    });

    return juce::JSON::toString (catalog, true).toStdString();
}

std::string makeWrongTypesCatalog (juce::var catalog)
{
    const auto numTextKeys = (int) (sizeof (productTextKeys) / sizeof (productTextKeys[0]));

    changeEveryRecord (catalog, [numTextKeys] (juce::DynamicObject& record, int index) {
        // The first records are wrong in every field, the others in every third field.
        for (int key = 0; key < numTextKeys; ++key)
            if (index < 11 || (index + key) % 3 == 0)
                record.setProperty (productTextKeys[key], makeWrongValue (index + key));

        for (auto* key : productOtherKeys)
            if (index < 11 || index % 2 == 0)
                record.setProperty (key, makeWrongValue (index));

        if (index % 5 == 1)
            record.setProperty ("versionHistory",
                                juce::Array<juce::var> { 1, juce::var(), juce::Array<juce::var>(), "2.0" });

        if (index % 5 == 2)
            record.setProperty ("additionalInfo",
                                juce::Array<juce::var> { 1, "text", juce::var(), makeWrongValue (5),
                                                         makeWrongValue (4) });
    });

    auto* object = catalog.getDynamicObject();

    for (int key = 0; key < (int) (sizeof (catalogKeys) / sizeof (catalogKeys[0])); ++key)
        object->setProperty (catalogKeys[key], makeWrongValue (key));

    // Entries of the lists that are no records at all.
    if (auto* products = catalog["software"].getArray())
        for (int which = 0; which < 11; ++which)
            products->insert (which * 7, makeWrongValue (which));

    if (auto* bundles = catalog["bundles"].getArray())
        bundles->add (juce::var (juce::Array<juce::var> { "BMIX" }));

    return juce::JSON::toString (catalog, true).toStdString();
}

std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);

    return text;
}

std::string makeBadUtf8Catalog (juce::var catalog)
{
    // Each text gets a marker that is replaced by raw bytes once the catalog is text: JUCE's JSON
    // writer would escape or refuse them.
    static const char* const sequences[] = {
        "\xff\xfe",         // bytes that never occur in UTF-8
        "\xc0\xaf",         // an overlong "/"
        "\xe0\x80\xaf",     // another overlong form
        "\xed\xa0\x80",     // a UTF-16 surrogate written as UTF-8
        "\xf4\x90\x80\x80", // beyond U+10FFFF
        "\x80\x80\x80",     // continuation bytes without a start
        "\xc3 ",            // a two-byte sequence cut after one
        "\xe2\x82",         // a three-byte sequence cut after two
        "\xf0\x9f\x98",     // a four-byte sequence cut after three, before the closing quote
        "\\u0000",          // an escaped NUL
        "\\ud800",          // an escaped lone surrogate
        "\\udfff\\ud800",   // escaped surrogates in the wrong order
    };
    constexpr int numSequences = (int) (sizeof (sequences) / sizeof (sequences[0]));

    changeEveryRecord (catalog, [] (juce::DynamicObject& record, int index) {
        const auto marker = [index] (int slot) {
            return "@@BAD" + juce::String ((index + slot) % numSequences) + "@@";
        };
        record.setProperty ("title", "Bad " + marker (0) + " title " + juce::String (index) + marker (1));
        record.setProperty ("miniDesc", marker (2) + "description");
        record.setProperty ("versionHistory", juce::Array<juce::var> { "1." + marker (3), "1.0.0" });
        record.setProperty ("changeLog", "1.0 " + marker (4) + "\n\n# " + marker (5));
    });

    auto text = juce::JSON::toString (catalog, true).toStdString();

    for (int which = 0; which < numSequences; ++which)
        text = replaceAll (text, "@@BAD" + std::to_string (which) + "@@", sequences[which]);

    // The answer ends in the middle of a sequence, after the catalog (JUCE's parser stops at the
    // catalog's closing brace; the decoder of the answer's bytes sees all of them).
    return text + "\n\xf0";
}

bool isImageRequest (const LoggedRequest& request)
{
    return request.path.startsWith ("/images/");
}

bool isCatalogRequest (const LoggedRequest& request)
{
    return request.path == "/api/library.php";
}
} // namespace

juce::StringArray getKinds()
{
    return { "many",  "long-texts", "wrong-types",    "bad-utf8",   "endless",
             "flood", "huge",       "endless-images", "huge-images" };
}

int getNumProducts (const juce::String& kind)
{
    if (kind == "many")
        return 5000;

    if (kind == "long-texts")
        return 50;

    // Every row fetches its image at once: 200 MB each stays bounded with a few rows.
    if (kind == "huge-images")
        return 20;

    return 500;
}

std::string makeCatalogBody (const juce::String& kind, const juce::var& catalog)
{
    if (kind == "long-texts")
        return makeLongTextsCatalog (catalog.clone());

    if (kind == "wrong-types")
        return makeWrongTypesCatalog (catalog.clone());

    if (kind == "bad-utf8")
        return makeBadUtf8Catalog (catalog.clone());

    return juce::JSON::toString (catalog, true).toStdString();
}

std::function<void (const LoggedRequest&, Reply&)> makeReplyFilter (const juce::String& kind)
{
    if (kind == "many")
        return [] (const LoggedRequest&, Reply&) {};

    if (kind == "long-texts" || kind == "bad-utf8")
        return [kind] (const LoggedRequest& request, Reply& reply) {
            if (isCatalogRequest (request) && reply.status == 200)
                reply.body = makeCatalogBody (kind,
                                              juce::JSON::parse (
                                                  juce::String::fromUTF8 (reply.body.data(), (int) reply.body.size())));
        };

    if (kind == "wrong-types")
        return [kind] (const LoggedRequest& request, Reply& reply) {
            if (isCatalogRequest (request) && reply.status == 200)
                reply.body = makeCatalogBody (kind,
                                              juce::JSON::parse (
                                                  juce::String::fromUTF8 (reply.body.data(), (int) reply.body.size())));
            else if (request.path == "/api/keepAlive.php")
                reply = Reply::text ("[1, null, {}]", 200, "application/json");
            else if (isImageRequest (request))
                reply = Reply::text (request.path.hashCode() % 2 == 0 ? "null" : "[\"not\", \"an\", \"image\"]", 200,
                                     "image/png");
        };

    if (kind == "endless" || kind == "flood" || kind == "huge")
        return [kind] (const LoggedRequest& request, Reply& reply) {
            if (! isCatalogRequest (request))
                return;

            if (kind == "endless")
            {
                // The start of a catalog, then silence under an announced length that never comes.
                const std::string start = "{\"software\": [";
                reply.body = start + std::string (1024, ' ');
                reply.stallAfterBytes = (juce::int64) start.size();
                reply.declaredLength = hugeBytes;
            }
            else
            {
                reply.generatedBytes = kind == "flood" ? petabyte : hugeBytes;
            }
        };

    if (kind == "endless-images" || kind == "huge-images")
        return [kind] (const LoggedRequest& request, Reply& reply) {
            if (! isImageRequest (request))
                return;

            reply.headers.set ("Content-Type", "image/png");

            if (kind == "endless-images")
            {
                // A real PNG signature first, so the answer looks like the start of an image.
                reply.body = std::string ("\x89PNG\r\n\x1a\n", 8) + std::string (1024, '\0');
                reply.stallAfterBytes = 8;
                reply.declaredLength = hugeBytes;
            }
            else
            {
                reply.generatedBytes = hugeBytes;
            }
        };

    return nullptr;
}
} // namespace HostileStore
} // namespace qvxfixture
