#include "HostileStore.h"

#include "HostileContent.h"

#include <array>
#include <atomic>
#include <cstring>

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

/** A generated stream of zeros: gigabytes of them deflate to a few hundred kilobytes. */
class ZerosInputStream final : public juce::InputStream
{
public:
    explicit ZerosInputStream (juce::int64 length)
        : total (length)
    {
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, total, newPosition);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto n = (int) juce::jmin ((juce::int64) maxBytesToRead, total - position);
        std::memset (destBuffer, 0, (size_t) n);
        position += n;
        return n;
    }

private:
    juce::int64 total, position = 0;
};

/** A zip of the given entries (path, then a stream the builder takes), as bytes. */
std::string makeZip (std::initializer_list<std::pair<juce::String, juce::InputStream*>> entries)
{
    juce::ZipFile::Builder builder;

    for (auto& [path, stream] : entries)
        builder.addEntry (stream, 9, path, juce::Time (2026, 0, 1, 0, 0));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A stream of bytes for makeZip. */
juce::InputStream* bytesOf (const std::string& content)
{
    return new juce::MemoryInputStream (content.data(), content.size(), true);
}

/** What a lying entry of a zip bomb inflates to. */
constexpr juce::int64 bombBytes = 256 * 1024 * 1024;

/** The four bombs that the kind "zip-bombs" hands out in turn, with their installers' extensions. */
std::pair<std::string, const char*> makeZipBomb (int which)
{
    const juce::String bundle ("Library/Audio/Plug-Ins/VST3/Bomb.vst3/Contents/MacOS/Bomb");

    switch (which % 4)
    {
        // The installer's own entry lies about its size (the program's extraction).
        case 0:
            return { claimEntrySize (makeZip ({ { "Bomb.pkg", new ZerosInputStream (bombBytes) } }), "Bomb.pkg", 1000),
                     ".zip" };

        // A well-formed installer whose package's payload lies (the package installer's extraction).
        case 1:
        {
            const auto package =
                claimEntrySize (makeZip ({ { "Payload/" + bundle, new ZerosInputStream (bombBytes) } }), "Bomb", 1000);
            return { makeZip ({ { "Bomb.pkg", bytesOf (package) } }), ".zip" };
        }

        // Entries that claim 3.75 GB each, 11 GB together.
        case 2:
        {
            auto zip = makeZip ({ { "a.bin", bytesOf ("a") }, { "b.bin", bytesOf ("b") }, { "c.bin", bytesOf ("c") } });
            return { claimEntrySize (claimEntrySize (claimEntrySize (zip, "a.bin", 0xf0000000u), "b.bin", 0xf0000000u),
                                     "c.bin", 0xf0000000u),
                     ".zip" };
        }

        // A disk image whose volume's bundle lies (the disk-image tool's extraction).
        default:
            return { claimEntrySize (makeZip ({ { "Bomb/Bomb.vst3/Contents/MacOS/Bomb",
                                                  new ZerosInputStream (bombBytes) } }),
                                     "Bomb", 1000),
                     ".dmg" };
    }
}

/** An installer whose package holds files where the install root has folders: the VST folder
    itself, and a folder inside another vendor's bundle; the other formats' bundles come first. */
std::string makeFileOverFolder()
{
    const juce::String plugIns ("Payload/Library/Audio/Plug-Ins/");
    const auto package = makeZip ({ { plugIns + "Components/Over.component/Contents/Info.plist", bytesOf ("plist") },
                                    { plugIns + "VST", bytesOf ("not a folder") },
                                    { plugIns + "VST3/Other.vst3/Contents", bytesOf ("not a folder") } });
    return makeZip ({ { "Over.pkg", bytesOf (package) } });
}

/** The bombs and the package, made once (deflating the bombs' zeros takes a while). */
const std::pair<std::string, const char*>& getZipBomb (int which)
{
    static const auto bombs = [] {
        std::array<std::pair<std::string, const char*>, 4> made;

        for (int i = 0; i < 4; ++i)
            made[(size_t) i] = makeZipBomb (i);

        return made;
    }();

    return bombs[(size_t) (which % 4)];
}

const std::pair<std::string, const char*>& getFileOverFolder()
{
    static const std::pair<std::string, const char*> installer (makeFileOverFolder(), ".zip");
    return installer;
}

/** A million products of about twenty bytes each; made once, as every catalog request gets it. */
const std::string& makeHugeCatalog()
{
    static const auto text = [] {
        std::string catalog = "{\"software\": [";
        catalog.reserve (21 << 20);

        for (int i = 0; i < 1000000; ++i)
            catalog += (i > 0 ? ",{\"title\":\"P" : "{\"title\":\"P") + std::to_string (i) + "\"}";

        return catalog + "], \"bundles\": []}";
    }();

    return text;
}

/** The login failures of "login-statuses", in turn: statuses of servers and proxies between the
    program and the store, with pages that are no JSON, and a captive portal's page. */
Reply getLoginFailure (int which)
{
    static const int statuses[] = { 502, 503, 404, 429, 403 };
    const auto numStatuses = (int) (sizeof (statuses) / sizeof (statuses[0]));
    const auto index = which % (numStatuses + 1);

    if (index == numStatuses)
        return Reply::text ("<html><body>Sign in to the hotel's network</body></html>", 200, "text/html");

    return Reply::text ("<html><body>" + juce::String (statuses[index]) + "</body></html>", statuses[index],
                        "text/html");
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

std::string claimEntrySize (std::string zip, const juce::String& nameEnd, juce::uint32 size)
{
    auto* data = reinterpret_cast<juce::uint8*> (zip.data());

    for (size_t i = 0; i + 46 <= zip.size(); ++i)
    {
        if (juce::ByteOrder::littleEndianInt (data + i) != 0x02014b50)
            continue;

        const auto nameLength = (size_t) juce::ByteOrder::littleEndianShort (data + i + 28);
        const juce::String name (reinterpret_cast<const char*> (data + i + 46),
                                 juce::jmin (nameLength, zip.size() - i - 46));

        if (name.endsWith (nameEnd))
            for (int byte = 0; byte < 4; ++byte)
                data[i + 24 + (size_t) byte] = (juce::uint8) (size >> (8 * byte));
    }

    return zip;
}

juce::StringArray getKinds()
{
    juce::StringArray kinds { "many",
                              "long-texts",
                              "wrong-types",
                              "bad-utf8",
                              "endless",
                              "flood",
                              "huge",
                              "endless-images",
                              "huge-images",
                              "zip-bombs",
                              "file-over-folder",
                              "huge-image-size",
                              "huge-catalog",
                              "login-statuses",
                              "long-changelog",
                              "update-bomb",
                              "cross-origin-307",
                              "drip",
                              "damaged-images",
                              "big-images",
                              "zip-directory",
                              "damaged-zips",
                              "nested-catalog",
                              "costly-images",
                              "dribbling-images" };

    kinds.addArray (getSlowAnswerKinds());
    kinds.add ("zip-names");
    kinds.add ("lying-pngs");
    kinds.addArray ({ "folder-update", "folder-installers", "wrapped-counts", "left-overs" });
    return kinds;
}

int getNumProducts (const juce::String& kind)
{
    if (kind == "many")
        return 5000;

    if (kind == "long-texts")
        return 50;

    // Each row in view fetches its image: 200 MB each stays bounded with a few rows.
    if (kind == "huge-images")
        return 20;

    // The demo's own products, which have installers.
    if (kind == "drip" || kind == "zip-directory" || kind == "damaged-zips" || kind == "zip-names"
        || kind == "folder-update" || kind == "folder-installers" || kind == "wrapped-counts" || kind == "left-overs"
        || getSlowAnswerKinds().contains (kind))
        return 5;

    return 500;
}

std::string makeCatalogBody (const juce::String& kind, const juce::var& catalog)
{
    if (kind == "long-changelog")
        return makeLongChangelogCatalog (catalog.clone());

    if (kind == "huge-catalog")
        return makeHugeCatalog();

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

    if (kind == "long-texts" || kind == "bad-utf8" || kind == "long-changelog")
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

    if (kind == "zip-bombs" || kind == "file-over-folder")
        return [kind, count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            if (request.path != "/api/download.php")
                return;

            // Every download, also of a product that the visitor does not own, is such an installer.
            const auto& [body, extension] = kind == "zip-bombs" ? getZipBomb ((*count)++) : getFileOverFolder();
            reply = Reply::bytes (body);
            reply.headers.set ("Content-Disposition",
                               "attachment; filename=\"installer" + juce::String (extension) + "\"");
        };

    if (kind == "huge-image-size")
        return [] (const LoggedRequest& request, Reply& reply) {
            if (! isImageRequest (request))
                return;

            // Made once, on the first image asked for.
            static const std::string pictures[] { makeBlackPng (20000, 20000), makeBlackPng (60000, 60000) };
            reply = Reply::bytes (pictures[request.path.hashCode() % 2 == 0 ? 0 : 1], "image/png");
        };

    if (kind == "huge-catalog")
        return [] (const LoggedRequest& request, Reply& reply) {
            if (isCatalogRequest (request) && reply.status == 200)
                reply = Reply::bytes (makeHugeCatalog(), "application/json");
        };

    if (kind == "login-statuses")
        return [count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            if (request.path != "/api/login.php")
                return;

            // The first login goes through, so there is a stored login that the others must keep.
            const auto which = (*count)++;

            if (which > 0)
                reply = getLoginFailure (which - 1);
        };

    if (kind == "update-bomb")
        return alterForUpdateBomb;

    if (kind == "cross-origin-307")
        return alterForCrossOrigin307;

    if (kind == "drip")
        return alterForDrip;

    if (kind == "damaged-images")
        return alterForDamagedImages;

    if (kind == "big-images")
        return alterForBigImages;

    if (kind == "costly-images")
        return [count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            alterForCostlyImages (request, reply, *count);
        };

    if (kind == "lying-pngs")
    {
        // Made before the store answers: the costliest PNG takes seconds to make.
        for (int i = 0; i < numLyingPngForms; ++i)
            getLyingPng (i);

        return [count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            alterForLyingPngs (request, reply, *count);
        };
    }

    if (kind == "dribbling-images")
        return alterForDribblingImages;

    if (kind == "zip-directory")
        return alterForZipDirectory;

    if (kind == "damaged-zips")
        return [count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            alterForDamagedZips (request, reply, *count);
        };

    if (kind == "zip-names")
        return [installers = std::make_shared<std::atomic<int>> (0),
                updates = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            alterForZipNames (request, reply, *installers, *updates);
        };

    if (kind == "nested-catalog")
        return makeNestedCatalogFilter();

    if (kind == "folder-update")
        return alterForUpdateFolders;

    if (kind == "folder-installers")
        return [count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            alterForInstallerFolders (request, reply, *count);
        };

    if (kind == "wrapped-counts")
        return [count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
            alterForWrappedCounts (request, reply, *count);
        };

    // Its shape lies in the program's own folders, which the run fills before the start.
    if (kind == "left-overs")
        return [] (const LoggedRequest&, Reply&) {};

    return makeSlowAnswerFilter (kind);
}
} // namespace HostileStore
} // namespace qvxfixture
