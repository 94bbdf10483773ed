/*
 * Runs the hostile fixture store's reply filters, each chosen by a kind name, over well-formed
 * replies and checks what each filter turns them into. A helper builds one catalog answer from the
 * generated demo catalog and caches it. `alter` runs a freshly made filter over a copy of a reply,
 * for a fake request whose method follows its path. Kinds that step through several forms are
 * tested with one kept filter called repeatedly, and the tests check the order of the forms and
 * that the cycle starts again. Archives and images are saved to a scratch folder and handed to the
 * program's own zip extraction, client-update checks, JSON limits and image decoding, to show
 * which forms the program refuses and which paths stay untouched.
 */
#include "HostileStore.h"
#include "CatalogGenerator.h"
#include "DemoStore.h"

#include "core/ImageDecoding.h"
#include "core/JsonText.h"
#include "installations/ClientUpdate.h"
#include "installations/ZipExtraction.h"
#include "installations/ZipReader.h"
#include "net/AsyncUrl.h"
#include "store/CatalogData.h"
#include "store/SessionRules.h"
#include "support/DamagedZips.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using qvxfixture::LoggedRequest;
using qvxfixture::Reply;
namespace HostileStore = qvxfixture::HostileStore;

namespace
{
/** A well-formed catalog answer of the generated catalog, as the demo store gives it. */
Reply makeCatalogReply()
{
    // The static lambda runs once, and every test shares the resulting text. The file is read
    // inside the lambda while the scratch folder object is still alive. The "{store}" placeholder
    // is filled with an address on port 1, so no link in the catalog reaches a running server.
    static const auto text = [] {
        qvxtest::ScratchFolder scratch;
        const auto folder = scratch / "catalog";
        qvxfixture::CatalogGenerator::makeFolder (folder, qvxfixture::DemoStore::getDefaultFolder(), 30);
        return folder.getChildFile ("catalog.json").loadFileAsString().replace ("{store}", "http://127.0.0.1:1");
    }();

    // The text is parsed and handed to Reply::json. Tests therefore compare against the body
    // Reply::json produces, not against the file's bytes.
    return Reply::json (juce::JSON::parse (text));
}

Reply alter (const juce::String& kind, const juce::String& path, Reply reply)
{
    LoggedRequest request;
    // Paths under "/api/" get POST and all others GET, so a filter that looks at the method sees
    // the same request the store would.
    request.method = path.startsWith ("/api/") ? "POST" : "GET";
    request.path = path;
    // A new filter is made on every call and it edits `reply` in place. Tests that need a kind's
    // later forms keep one filter from makeReplyFilter instead and call it repeatedly.
    HostileStore::makeReplyFilter (kind) (request, reply);
    return reply;
}

juce::var parse (const Reply& reply)
{
    // The body's size is cast to int, so this suits bodies under 2 GB. Text that is not valid JSON
    // parses to a void var, and lookups on that var then find nothing.
    return juce::JSON::parse (juce::String::fromUTF8 (reply.body.data(), (int) reply.body.size()));
}

int countRecords (const juce::var& catalog, const std::function<bool (const juce::var&)>& predicate)
{
    int count = 0;

    // Both lists are counted. A list that is missing or is not an array gives a null from getArray
    // and adds nothing, so a filter that removes a list lowers the count instead of crashing the
    // helper.
    for (auto* list : { "software", "bundles" })
        if (auto* records = catalog[list].getArray())
            for (auto& record : *records)
                count += predicate (record) ? 1 : 0;

    return count;
}
} // namespace

TEST (HostileStore, CatalogKindsBreakWhatTheyNameAndLeaveTheRest)
{
    const auto good = makeCatalogReply();
    const auto image = Reply::bytes ("png bytes", "image/png");

    // An unknown kind gives an empty filter, which the comparison with nullptr detects.
    EXPECT_EQ (HostileStore::makeReplyFilter ("no such kind"), nullptr);
    // "many" only raises the number of products, to 5000. The catalog answer passes through with
    // identical bytes.
    EXPECT_EQ (HostileStore::getNumProducts ("many"), 5000);
    EXPECT_EQ (alter ("many", "/api/library.php", good).body, good.body);

    const auto longTexts = parse (alter ("long-texts", "/api/library.php", good));
    // Exactly 32 records, across both lists, get a title of at least 100 KiB (102,400 characters).
    EXPECT_EQ (countRecords (longTexts,
                             [] (const juce::var& r) { return r["title"].toString().length() >= 100 * 1024; }),
               32);
    EXPECT_EQ (countRecords (longTexts,
                             [] (const juce::var& r) {
                                 // The first entry of versionHistory is lengthened in the same 32
                                 // records.
                                 return r["versionHistory"][0].toString().length() >= 100 * 1024;
                             }),
               32);

    const auto wrong = parse (alter ("wrong-types", "/api/library.php", good));
    // At least 9 list entries are no longer objects (they have no DynamicObject), so code that
    // indexes them as records meets other types.
    EXPECT_GE (countRecords (wrong, [] (const juce::var& r) { return r.getDynamicObject() == nullptr; }), 9)
        << "entries of the lists that are no records";
    EXPECT_GE (countRecords (wrong,
                             [] (const juce::var& r) {
                                 // These are still objects, but their title is something other
                                 // than a string.
                                 return r.getDynamicObject() != nullptr && ! r["title"].isString();
                             }),
               11);
    // At least one record lacks versionHistory entirely, which reads as void rather than as an
    // empty array.
    EXPECT_GE (countRecords (wrong, [] (const juce::var& r) { return r.isObject() && r["versionHistory"].isVoid(); }),
               1);
    // The top-level discount field is changed as well, so it is no longer a string.
    EXPECT_FALSE (wrong["discount"].isString());
    // Images are damaged too, but the Content-Type header still claims a PNG, so the client cannot
    // rely on the header to reject the body.
    EXPECT_NE (alter ("wrong-types", "/images/generated-0001.png", image).body, image.body);
    EXPECT_EQ (alter ("wrong-types", "/images/generated-0001.png", image).headers["Content-Type"], "image/png");

    const auto badBody = alter ("bad-utf8", "/api/library.php", good).body;
    // The whole body must fail UTF-8 validation, not just contain an odd character.
    EXPECT_FALSE (juce::CharPointer_UTF8::isValidString (badBody.data(), (int) badBody.size()));
    EXPECT_NE (badBody.find ("\xc0\xaf"), std::string::npos);
    // The body contains an escaped NUL character in JSON form.
    EXPECT_NE (badBody.find ("\\u0000"), std::string::npos);
    // The last byte opens a multi-byte sequence that never completes.
    EXPECT_EQ (badBody.back(), '\xf0') << "the answer ends inside a sequence";
}

TEST (HostileStore, TransferKindsNeverEndOrAreHugeOnlyWhereTheyAim)
{
    const auto good = makeCatalogReply();
    const auto image = Reply::bytes ("png bytes", "image/png");

    // A table of kind, the path it aims at, and what the answer there becomes.
    struct Case
    {
        const char* kind;
        const char* aimed;
        const char* spared;
    };

    // Each kind is listed with the path it changes and a path of the other sort that it must leave
    // alone. The three catalog kinds spare images, and the two image kinds spare the catalog.
    for (auto& c : { Case { "endless", "/api/library.php", "/images/generated-0001.png" },
                     Case { "flood", "/api/library.php", "/images/generated-0001.png" },
                     Case { "huge", "/api/library.php", "/images/generated-0001.png" },
                     Case { "endless-images", "/images/generated-0001.png", "/api/library.php" },
                     Case { "huge-images", "/images/generated-0001.png", "/api/library.php" } })
    {
        SCOPED_TRACE (c.kind);
        const juce::String aimed (c.aimed), spared (c.spared);
        // The starting reply follows the path: the catalog answer for "/api/" paths, the small PNG
        // otherwise.
        const auto original = aimed.startsWith ("/api/") ? good : image;
        const auto changed = alter (c.kind, aimed, original);
        // The spared path gets its own matching original, so "untouched" means its body is
        // unchanged and its transfer fields keep -1, the value an unaltered reply carries here.
        const auto untouched = alter (c.kind, spared, spared.startsWith ("/api/") ? good : image);

        EXPECT_EQ (untouched.body, (spared.startsWith ("/api/") ? good : image).body);
        EXPECT_EQ (untouched.generatedBytes, -1);
        EXPECT_EQ (untouched.stallAfterBytes, -1);

        const juce::String kind (c.kind);

        if (kind.startsWith ("endless"))
        {
            // The start of an answer, then a stall under an announced length that never comes.
            EXPECT_GT (changed.stallAfterBytes, 0);
            // The stall must come after at least one byte and before the last one, so the client
            // has started reading when the answer stops.
            EXPECT_LT (changed.stallAfterBytes, (juce::int64) changed.body.size());
            // An announced length of at least 200 MiB (209,715,200 bytes) makes the client wait
            // for far more than the body ever holds.
            EXPECT_GE (changed.declaredLength, (juce::int64) 200 * 1024 * 1024);
        }
        else
        {
            // Here the body is generated while sending rather than stored. flood declares 1 << 50
            // bytes (1,125,899,906,842,624, a pebibyte), and huge declares 200 MiB.
            EXPECT_EQ (changed.generatedBytes,
                       kind == "flood" ? (juce::int64) 1 << 50 : (juce::int64) 200 * 1024 * 1024);
        }
    }

    // With huge-images the catalog shrinks to 20 products, so each image request is one of a
    // known, small batch.
    EXPECT_EQ (HostileStore::getNumProducts ("huge-images"), 20) << "every row fetches its image at once";
}

TEST (HostileStore, InstallerKindsHandOutArchivesThatOverreach)
{
    const auto good = Reply::bytes ("installer bytes");
    qvxtest::ScratchFolder scratch;

    // Writes the bytes as "<name>.zip" in the scratch folder and extracts them into a folder of
    // the same name. The entry count that extraction reports is not checked.
    const auto unpack = [&] (const std::string& bytes, const juce::String& name) {
        const auto archive = scratch / (name + ".zip");
        archive.replaceWithData (bytes.data(), bytes.size());
        int numEntries = 0;
        return extractZipArchive (archive, scratch / name, numEntries);
    };

    // zip-bombs leaves the catalog alone and acts only on downloads.
    EXPECT_EQ (alter ("zip-bombs", "/api/library.php", makeCatalogReply()).body, makeCatalogReply().body);

    // Each bomb in turn: caught where it aims, an installer's own entries or its package's.
    const auto bombs = HostileStore::makeReplyFilter ("zip-bombs");
    LoggedRequest download;
    download.path = "/api/download.php";

    // The one kept filter hands out a different bomb on each of the four calls. Each arrives with
    // status 200 as if it were a normal installer.
    for (int which = 0; which < 4; ++which)
    {
        SCOPED_TRACE (which);
        auto bomb = good;
        bombs (download, bomb);
        EXPECT_EQ (bomb.status, 200);
        const auto name = "bomb " + juce::String (which);
        auto result = unpack (bomb.body, name);

        // Bomb 1 is a clean outer archive whose Bomb.pkg is itself the bomb. It must unpack, and
        // the refusal is then expected when the package is unpacked.
        if (which == 1)
        {
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            juce::MemoryBlock package;
            (scratch / name).getChildFile ("Bomb.pkg").loadFileAsData (package);
            result = unpack (std::string (static_cast<const char*> (package.getData()), package.getSize()),
                             name + " package");
        }

        EXPECT_TRUE (result.failed());
        // Every bomb must be refused by the extractor's size limit, whose message contains "more
        // than", rather than failing for some other reason.
        EXPECT_TRUE (result.getErrorMessage().contains ("more than")) << result.getErrorMessage();
    }

    // The download is named installer.zip in Content-Disposition, so the client treats it as an
    // ordinary installer.
    const auto over = alter ("file-over-folder", "/api/download.php", good);
    EXPECT_TRUE (over.headers["Content-Disposition"].contains ("installer.zip"));
    ASSERT_TRUE (unpack (over.body, "over").wasOk());
    juce::MemoryBlock package;
    (scratch / "over").getChildFile ("Over.pkg").loadFileAsData (package);
    ASSERT_TRUE (
        unpack (std::string (static_cast<const char*> (package.getData()), package.getSize()), "payload").wasOk());
    // Both levels extract, and the payload must leave Payload/Library/Audio/Plug-Ins/VST as a
    // plain file. existsAsFile is false for a directory.
    EXPECT_TRUE ((scratch / "payload").getChildFile ("Payload/Library/Audio/Plug-Ins/VST").existsAsFile());
}

TEST (HostileStore, HugeImageSizesAreSmallPngsThatDeclareGigabytes)
{
    // A small one decodes as the PNG it claims to be.
    const auto small = HostileStore::makeBlackPng (21, 10);
    const auto decoded = juce::ImageFileFormat::loadFrom (small.data(), small.size());
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getBounds(), juce::Rectangle<int> (21, 10));
    EXPECT_EQ (decoded.getPixelAt (20, 9).getBrightness(), 0.0f);

    const auto image = Reply::bytes ("png bytes", "image/png");
    juce::StringArray sizes;

    // Three generated images show that the declared size varies between requests while the body
    // stays under 1 MiB.
    for (auto* path : { "/images/generated-0001.png", "/images/generated-0002.png", "/images/generated-0003.png" })
    {
        const auto changed = alter ("huge-image-size", path, image);
        const auto size = ImageDecoding::readDeclaredSize (changed.body.data(), changed.body.size());
        // addIfNotAlreadyThere keeps one entry per distinct size, so the joined result also proves
        // there are exactly two sizes.
        sizes.addIfNotAlreadyThere (size.toString());
        EXPECT_LT (changed.body.size(), (size_t) 1024 * 1024) << path;
        EXPECT_EQ (changed.headers["Content-Type"], "image/png");
    }

    // sort(false) sorts ascending, case-sensitively. "0 0 20000 20000" therefore comes first
    // because of its digits.
    sizes.sort (false);
    // 20000 × 20000 is 400 million pixels, which is 1.6 GB at 4 bytes a pixel. 60000 × 60000 is
    // 3.6 billion pixels, which is 14.4 GB.
    EXPECT_EQ (sizes.joinIntoString (" | "), "0 0 20000 20000 | 0 0 60000 60000");

    const auto good = makeCatalogReply();
    EXPECT_EQ (alter ("huge-image-size", "/api/library.php", good).body, good.body);
}

TEST (HostileStore, SessionKindsSendAMillionProductsOrRefuseLoginsWithoutAVerdict)
{
    const auto good = makeCatalogReply();

    // A million tiny products, under the program's limit for an answer.
    const auto huge = alter ("huge-catalog", "/api/library.php", good);
    const auto hugeText = juce::String::fromUTF8 (huge.body.data(), (int) huge.body.size());
    // The body must stay under the program's answer limit, so only the entry count can stop it.
    EXPECT_LT ((juce::int64) huge.body.size(), AsyncUrl::maxAnswerBytes);
    EXPECT_GE (countCatalogEntries (hugeText), 1000000);
    // The entries are the smallest records possible, a title alone, numbered from P0 to P999999,
    // with an empty bundles list after them.
    EXPECT_TRUE (hugeText.startsWith (R"({"software": [{"title":"P0"},{"title":"P1"},)"));
    EXPECT_TRUE (hugeText.endsWith (R"({"title":"P999999"}], "bundles": []})"));
    // Only the catalog is replaced; a login answer keeps its body.
    EXPECT_EQ (alter ("huge-catalog", "/api/login.php", Reply::text ("{}")).body, "{}");

    // The first login goes through; then the failures in turn, and again.
    const auto logins = HostileStore::makeReplyFilter ("login-statuses");
    LoggedRequest login;
    login.path = "/api/login.php";
    const auto passed = Reply::json (juce::JSON::parse (R"({"token": "t"})"));
    std::vector<int> statuses;
    std::vector<bool> json;

    // Eight calls on one kept filter cover the six-step cycle once and then two steps more.
    for (int i = 0; i < 8; ++i)
    {
        auto reply = passed;
        logins (login, reply);
        statuses.push_back (reply.status);
        json.push_back (juce::JSON::parse (juce::String (reply.body)).isObject());
    }

    // The sequence is a pass, then 502, 503, 404, 429 and 403, then 200 and 502 again as the cycle
    // restarts. The steps go by call count, not by anything in the request.
    EXPECT_EQ (statuses, (std::vector<int> { 200, 502, 503, 404, 429, 403, 200, 502 }));
    // Only the first reply keeps its JSON token. The 200 on the seventh call has a body that is
    // not a JSON object, so a success status alone does not mean the login worked.
    EXPECT_EQ (json, (std::vector<bool> { true, false, false, false, false, false, false, false }));
    EXPECT_EQ (alter ("login-statuses", "/api/library.php", good).body, good.body);
}

TEST (HostileStore, LongChangelogAndUpdateBomb)
{
    const auto good = makeCatalogReply();

    // The program's changelog and the first three products' hold 20000 entries of four lines.
    const auto longChangelog = parse (alter ("long-changelog", "/api/library.php", good));
    const auto countLines = [] (const juce::var& text) {
        // Counts the text split on newlines, so 20,000 entries of four lines give the 80,000
        // expected.
        return juce::StringArray::fromTokens (text.toString(), "\n", "").size();
    };
    EXPECT_EQ (countLines (longChangelog["clientChangelog"]), 4 * 20000);
    // More than 70,000 lines marks the three records that were given the long changelog, and no
    // others.
    EXPECT_EQ (countRecords (longChangelog, [&] (const juce::var& r) { return countLines (r["changeLog"]) > 70000; }),
               3);

    // The catalog names a newer client, to be fetched from the store itself.
    LoggedRequest request;
    request.method = "POST";
    request.path = "/api/library.php";
    // The filter builds the update's address from the Host header, so the link points back at
    // whichever port the store was reached on.
    request.headers.set ("Host", "127.0.0.1:4567");
    auto reply = good;
    HostileStore::makeReplyFilter ("update-bomb") (request, reply);
    const auto catalog = parse (reply);
    EXPECT_EQ (catalog["latestClientVersion"], juce::var ("1.0.4"));
    EXPECT_EQ (catalog["minClientVersion"], juce::var ("1.0.0"));
    // The space in the file name is written as %20 in the URL, while the path served below keeps
    // the plain space.
    EXPECT_EQ (catalog["clientDownload"], juce::var ("http://127.0.0.1:4567/files/QVX%20Stackard%20Mac.zip"));

    // There: a zip of some 4 MB whose one entry, the package, unpacks to 4 GB of zeros.
    const auto bomb = alter ("update-bomb", "/files/QVX Stackard Mac.zip", Reply::notFound());
    EXPECT_EQ (bomb.status, 200);
    EXPECT_LT (bomb.body.size(), (size_t) 5 * 1024 * 1024);

    // The stream does not copy the body, so `bomb` must outlive `zip`. Passing true makes the
    // ZipFile delete the stream.
    juce::ZipFile zip (new juce::MemoryInputStream (bomb.body.data(), bomb.body.size(), false), true);
    ASSERT_EQ (zip.getNumEntries(), 1);
    EXPECT_EQ (zip.getEntry (0)->filename, "QVX Stackard.pkg");
    // 4,000,000,009 is below 2^32 (4,294,967,296), so it fits the 32-bit size field, and the cast
    // keeps the comparison exact.
    EXPECT_EQ ((juce::uint32) zip.getEntry (0)->uncompressedSize, 4000000009u);

    std::unique_ptr<juce::InputStream> package (zip.createStreamForEntry (0));
    ASSERT_NE (package, nullptr);
    juce::MemoryBlock start;
    // Only the first MiB is read, enough to show the entry inflates to zeros without producing all
    // 4 GB in the test.
    EXPECT_EQ (package->readIntoMemoryBlock (start, 1 << 20), (size_t) 1 << 20);
    EXPECT_EQ (std::count (start.begin(), start.end(), (char) 0), 1 << 20);
}

namespace
{
/** A reply's body as the store sends it, written to file: the gap of filler a hole in the file, so
    a gigabyte takes no room on the disk. */
void writeAsSent (const juce::File& file, const Reply& reply)
{
    // A negative gapAt is taken as 0, so the whole body is then written after the gap.
    const auto gapAt = (size_t) juce::jmax ((juce::int64) 0, reply.gapAt);
    qvxtest::saveBytes (file, reply.body.substr (0, gapAt));
    // truncate extends the file to where the gap ends. The added length reads as zeros and takes
    // no disk blocks on file systems with sparse files.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (gapAt + (size_t) reply.gapBytes)), 0);
    // A juce FileOutputStream on an existing file writes from its end, so the rest of the body
    // lands after the gap.
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.write (reply.body.data() + gapAt, reply.body.size() - gapAt));
}

/** The demo's installer of each kind, ".zip" and ".dmg", as the store hands it out. */
std::vector<Reply> demoInstallers()
{
    std::vector<Reply> replies;
    // The installers are found under the source tree, whose path comes from the QVX_SOURCE_DIR
    // build definition. Each pattern needs at least one match, or the [0] has nothing to index.
    const auto folder = juce::File (QVX_SOURCE_DIR).getChildFile ("tools/fixture-store/demo/installers");

    for (auto* pattern : { "*.zip", "*.dmg" })
        replies.push_back (
            Reply::bytes (qvxtest::loadBytes (folder.findChildFiles (juce::File::findFiles, true, pattern)[0])));

    return replies;
}
} // namespace

TEST (HostileStore, ZipKindsHandOutArchivesOnlyAStrictReaderRefuses)
{
    qvxtest::ScratchFolder scratch;
    int numEntries = 0;

    // Each of these kinds also rewrites the catalog to offer version 1.0.4 from this store and
    // cuts it to the five demo products. Their installers are then what the downloads below stand
    // for.
    for (auto* kind : { "zip-directory", "damaged-zips", "zip-names" })
    {
        SCOPED_TRACE (kind);
        LoggedRequest request;
        request.path = "/api/library.php";
        request.headers.set ("Host", "127.0.0.1:4567");
        auto catalog = makeCatalogReply();
        HostileStore::makeReplyFilter (kind) (request, catalog);
        EXPECT_EQ (parse (catalog)["latestClientVersion"], juce::var ("1.0.4"));
        EXPECT_EQ (parse (catalog)["clientDownload"],
                   juce::var ("http://127.0.0.1:4567/files/QVX%20Stackard%20Mac.zip"));
        EXPECT_EQ (HostileStore::getNumProducts (kind), 5) << "the demo's products, which have installers";
    }

    // "zip-directory": the update and every installer 1 GB, their end record pointing at offset 0.
    const auto update = scratch / "1.0.4/QVX Stackard Mac.zip";
    const auto spreadUpdate = alter ("zip-directory", HostileStore::clientUpdatePath, Reply::notFound());
    // Body plus gap is exactly 1 GiB (1,073,741,824 bytes), so a reader that scans or loads the
    // whole file pays for all of it.
    EXPECT_EQ ((juce::int64) spreadUpdate.body.size() + spreadUpdate.gapBytes, (juce::int64) 1 << 30);
    writeAsSent (update, spreadUpdate);
    EXPECT_EQ (update.getSize(), (juce::int64) 1 << 30);
    // The program's check turns the update down even though the file really holds the package.
    EXPECT_FALSE (holdsClientUpdatePackage (update));

    // A reader that takes the end record at its word finds the package at the start (here with a
    // kilobyte of filler for the gigabyte).
    const auto small = spreadUpdate.body.substr (0, (size_t) spreadUpdate.gapAt) + std::string (1024, 'f')
        + spreadUpdate.body.substr ((size_t) spreadUpdate.gapAt);
    juce::ZipFile trusting (new juce::MemoryInputStream (small.data(), small.size(), false), true);
    ASSERT_EQ (trusting.getNumEntries(), 1);
    EXPECT_EQ (trusting.getEntry (0)->filename, "QVX Stackard.pkg");

    for (auto& installer : demoInstallers())
    {
        const auto spread = alter ("zip-directory", "/api/download.php", installer);
        EXPECT_EQ ((juce::int64) spread.body.size() + spread.gapBytes, (juce::int64) 1 << 30);
        writeAsSent (scratch / "installer.zip", spread);
        // Each demo installer, zip or disk image, is spread to 1 GiB the same way. Extraction must
        // fail on where the directory lies, not on size or on running out of time.
        const auto result = extractZipArchive (scratch / "installer.zip", scratch / "spread", numEntries);
        EXPECT_TRUE (result.getErrorMessage().contains ("does not lie where its end record says"))
            << result.getErrorMessage();
    }

    // "damaged-zips": the update's package with its sizes right (a trusting reader reads all of it),
    // and its checksum wrong.
    qvxtest::saveBytes (update, alter ("damaged-zips", HostileStore::clientUpdatePath, Reply::notFound()).body);
    juce::ZipFile damagedUpdate (update);
    std::unique_ptr<juce::InputStream> package (damagedUpdate.createStreamForEntry (0));
    ASSERT_NE (package, nullptr);
    juce::MemoryBlock packageBytes;
    // The stream gives the full uncompressed size, so the sizes are consistent and nothing but the
    // checksum is wrong.
    EXPECT_EQ ((juce::int64) package->readIntoMemoryBlock (packageBytes), damagedUpdate.getEntry (0)->uncompressedSize);
    EXPECT_TRUE (holdsClientUpdatePackage (update));
    // The two checks disagree here: holdsClientUpdatePackage accepts the file, and
    // isClientUpdatePackage refuses it.
    EXPECT_FALSE (isClientUpdatePackage (update));

    // Its installers in turn: the package damaged, the payload inside a whole package damaged, and
    // a disk image's file damaged.
    const auto damage = HostileStore::makeReplyFilter ("damaged-zips");
    LoggedRequest download;
    download.path = "/api/download.php";
    const auto installers = demoInstallers();

    // One kept filter hands out three forms in turn: the zip installer with its package damaged,
    // the zip installer with the payload inside an intact package damaged, and the disk image with
    // its file damaged.
    for (auto& [installer, insidePackage] :
         { std::pair (installers[0], false), std::pair (installers[0], true), std::pair (installers[1], false) })
    {
        auto damaged = installer;
        damage (download, damaged);
        const auto folder = scratch / ("damaged " + juce::String (insidePackage ? "payload" : "installer"));
        qvxtest::saveBytes (scratch / "damaged.zip", damaged.body);
        auto result = extractZipArchive (scratch / "damaged.zip", folder, numEntries);

        // In the second form the outer archive is sound, so the package found in it is unpacked as
        // well, and the error is expected from that second step.
        if (insidePackage)
        {
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            const auto packages = folder.findChildFiles (juce::File::findFiles, false, "*.pkg");
            ASSERT_EQ (packages.size(), 1);
            result = extractZipArchive (packages[0], folder.getChildFile ("payload"), numEntries);
        }

        // Every form must be refused on its checksum. A failure for any other reason would mean
        // the damage landed somewhere else.
        EXPECT_TRUE (result.getErrorMessage().contains ("does not match its checksum")) << result.getErrorMessage();
    }
}

TEST (HostileStore, FolderAndCountKindsHandOutTheShapesThatCostAWholeUnpackingMinutes)
{
    qvxtest::ScratchFolder scratch;
    int numEntries = 0;
    const auto refused = [] (const juce::Result& result) {
        // Matches the extractor's message about too many folders, the refusal these kinds are
        // meant to provoke.
        return result.getErrorMessage().contains ("folders, more than the");
    };

    // "folder-update": a whole package beside 8,128 more entries, of which only it is taken out.
    const auto update = scratch / "1.0.4/QVX Stackard Mac.zip";
    qvxtest::saveBytes (update, alter ("folder-update", HostileStore::clientUpdatePath, Reply::notFound()).body);
    EXPECT_TRUE (isClientUpdatePackage (update));
    // 1 + 8000 + 128 = 8,129 entries: the package and the extra entries beside it.
    EXPECT_EQ (ZipReader (update).getNumEntries(), 1 + 8000 + 128);
    EXPECT_TRUE (refused (extractZipArchive (update, scratch / "whole update", numEntries)));
    // Unpacking the update takes out only the package, so the extra entries do not stop the update
    // even though extracting the whole archive is refused.
    EXPECT_TRUE (unpackClientUpdate (update).package.existsAsFile());

    // "folder-installers": in turn the package beside 3,128 more entries (no installer), and a
    // package whose bundle holds chains of folders within the bounds.
    const auto folders = HostileStore::makeReplyFilter ("folder-installers");
    LoggedRequest download;
    download.path = "/api/download.php";
    const auto installers = demoInstallers();
    auto beside = installers[0], within = installers[0];
    folders (download, beside);
    // Two calls on the same filter give its two forms in order: the first call the crowded
    // archive, the second the nested folder chains.
    folders (download, within);

    qvxtest::saveBytes (scratch / "beside.zip", beside.body);
    // 1 + 3000 + 128 = 3,129 entries, enough to be refused as a whole.
    EXPECT_EQ (ZipReader (scratch / "beside.zip").getNumEntries(), 1 + 3000 + 128);
    EXPECT_TRUE (refused (extractZipArchive (scratch / "beside.zip", scratch / "beside", numEntries)));

    qvxtest::saveBytes (scratch / "within.zip", within.body);
    ASSERT_TRUE (extractZipArchive (scratch / "within.zip", scratch / "within", numEntries).wasOk());
    const auto packages = (scratch / "within").findChildFiles (juce::File::findFiles, false, "*.pkg");
    ASSERT_EQ (packages.size(), 1);
    const auto payload = scratch / "payload";
    const auto unpacked = extractZipArchive (packages[0], payload, numEntries);
    ASSERT_TRUE (unpacked.wasOk()) << unpacked.getErrorMessage();
    // More than 1,600 files and folders come out of the nested bundle, so extraction within the
    // limits still does real work.
    EXPECT_GT (payload.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1600);

    // "wrapped-counts": 65,536 entries counted as 0, then 70,000 counted as 4,464, every archive.
    const auto wrapped = HostileStore::makeReplyFilter ("wrapped-counts");

    // The end record's entry count is a 16-bit field, so 65,536 entries wrap to 0 and 70,000 wrap
    // to 70,000 − 65,536 = 4,464. The reader must notice that the directory holds more entries
    // than the count says.
    for (auto* count : { "0", "4464" })
    {
        auto installer = installers[0];
        wrapped (download, installer);
        qvxtest::saveBytes (scratch / "wrapped.zip", installer.body);
        EXPECT_TRUE (ZipReader (scratch / "wrapped.zip")
                         .getStatus()
                         .getErrorMessage()
                         .contains ("where its end record counts " + juce::String (count) + ":"));
    }

    qvxtest::saveBytes (update, alter ("wrapped-counts", HostileStore::clientUpdatePath, Reply::notFound()).body);
    // The update with a wrapped count is turned down as well.
    EXPECT_FALSE (holdsClientUpdatePackage (update));
}

TEST (HostileStore, ZipNamesHandsOutEveryHostileEntryNameInTurn)
{
    qvxtest::ScratchFolder scratch;
    const auto filter = HostileStore::makeReplyFilter ("zip-names");
    constexpr auto numNames = HostileStore::numHostileEntryNames;
    LoggedRequest request;

    // The update is never one the program would offer: its package renamed (to a name in code page
    // 437), or a name the reader refuses.
    const auto update = scratch / "1.0.4/QVX Stackard Mac.zip";
    request.path = HostileStore::clientUpdatePath;

    // The update cycles through every hostile name. Only name 0 leaves an archive the reader
    // opens, and even that one is not accepted as the update.
    for (int i = 0; i < numNames; ++i)
    {
        auto reply = Reply::notFound();
        filter (request, reply);
        qvxtest::saveBytes (update, reply.body);
        EXPECT_FALSE (holdsClientUpdatePackage (update)) << i;
        EXPECT_EQ (ZipReader (update).getStatus().wasOk(), i == 0) << i;
    }

    // A ".zip" installer twice round (the installer itself, then the package inside it), then a
    // disk image: the first name reads as text, the others are refused.
    request.path = "/api/download.php";
    const auto installers = demoInstallers();

    // Three rounds of the names: the zip installer's own entries, then the package inside the zip
    // installer, then the disk image.
    for (int i = 0; i < 3 * numNames; ++i)
    {
        SCOPED_TRACE (i);
        auto reply = installers[i < 2 * numNames ? 0 : 1];
        filter (request, reply);
        const auto folder = scratch / ("download " + juce::String (i));
        qvxtest::saveBytes (scratch / "installer.zip", reply.body);
        int numEntries = 0;
        auto result = extractZipArchive (scratch / "installer.zip", folder, numEntries);

        // In the second round the outer archive is clean, and the hostile name sits inside its
        // package, so the package is unpacked too.
        if (i >= numNames && i < 2 * numNames)
        {
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            const auto packages = folder.findChildFiles (juce::File::findFiles, false, "*.pkg");
            ASSERT_EQ (packages.size(), 1);
            result = extractZipArchive (packages[0], folder.getChildFile ("payload"), numEntries);
        }

        // Within each round, name 0 must be accepted, the last name must be refused for its form,
        // and every name between must be refused as escaping the target folder.
        if (i % numNames == 0)
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        else
            EXPECT_TRUE (result.getErrorMessage().contains (
                i % numNames == numNames - 1 ? "a path may have" : "could lead outside its folder"))
                << result.getErrorMessage();
    }
}

TEST (HostileStore, DamagedImagesAreDamagedFormsOfPngsAndProgressiveJpegs)
{
    juce::MemoryOutputStream png;
    // The source is a real, detailed PNG rather than placeholder bytes, so the damaged forms start
    // from data a decoder would take.
    juce::PNGImageFormat().writeImageToStream (HostileStore::makeDetailedPicture (200, 120), png);
    const auto image =
        Reply::bytes (std::string (static_cast<const char*> (png.getData()), png.getDataSize()), "image/png");
    int pngs = 0, jpegs = 0, decoded = 0;

    for (int i = 0; i < 30; ++i)
    {
        const auto path = juce::String::formatted ("/images/generated-%04d.png", i);
        const auto changed = alter ("damaged-images", path, image).body;
        EXPECT_NE (changed, image.body) << path;
        (changed.rfind ("\x89PNG", 0) == 0 ? pngs : jpegs)++;
        decoded += ImageDecoding::decode (changed.data(), changed.size()).isValid() ? 1 : 0;
    }

    EXPECT_GE (pngs, 5);
    EXPECT_GE (jpegs, 5);
    // Fewer than 10 of the 30 may still decode. Damage that leaves an image decodable is allowed
    // only now and then.
    EXPECT_LT (decoded, 10) << "a damaged form decodes only where the damage cannot be told";

    const auto good = makeCatalogReply();
    EXPECT_EQ (alter ("damaged-images", "/api/library.php", good).body, good.body);
}

TEST (HostileStore, BigImagesAreProgressiveJpegsOfTheLargestSizeTheProgramDecodes)
{
    const auto image = Reply::bytes ("png bytes", "image/png");
    const auto changed = alter ("big-images", "/images/generated-0001.png", image);
    const auto& bytes = changed.body;

    EXPECT_EQ (changed.headers["Content-Type"], "image/jpeg");
    // The declared size is exactly the largest side the program decodes, on both axes, so the size
    // check lets it through.
    EXPECT_EQ (ImageDecoding::readDeclaredSize (bytes.data(), bytes.size()),
               juce::Rectangle<int> (ImageDecoding::maxSide, ImageDecoding::maxSide));
    // The test's message names this byte pair as the marker of a progressive frame.
    EXPECT_NE (bytes.find ("\xff\xc2"), std::string::npos) << "a progressive frame";
    EXPECT_GT (bytes.size(), (size_t) 1 << 20);
    // Between 1 MiB and 8 MiB: large enough to be costly, small enough not to trip the answer
    // limit.
    EXPECT_LT (bytes.size(), (size_t) 8 << 20);
    // The program must still decode it in full. This kind costs time, not a refusal.
    EXPECT_TRUE (ImageDecoding::decode (bytes.data(), bytes.size()).isValid());

    const auto good = makeCatalogReply();
    EXPECT_EQ (alter ("big-images", "/api/library.php", good).body, good.body);
}

TEST (HostileStore, CostlyAndDribblingImagesAreTheFirstRowsImagesOnly)
{
    // The demo's own products come first in the catalog; the generated ones follow.
    const auto image = Reply::bytes ("png bytes", "image/png");
    const auto good = makeCatalogReply();

    for (auto* kind : { "costly-images", "dribbling-images" })
    {
        SCOPED_TRACE (kind);
        // A generated product's image and the catalog pass through untouched. Only the first rows'
        // images, such as the one below, are changed.
        EXPECT_EQ (alter (kind, "/images/generated-0001.png", image).body, image.body);
        EXPECT_EQ (alter (kind, "/api/library.php", good).body, good.body);
    }

    // Costly: in turn, a 4096 x 4096 JPEG of thousands of scans of a few bytes, PNGs of 999 texts
    // of 8 MB each (zTXt, then iTXt), and a PNG whose image data runs on for gigabytes; then again.
    const auto costly = HostileStore::makeReplyFilter ("costly-images");
    LoggedRequest request;
    request.path = "/images/quillon-eq.png";
    std::vector<std::string> forms;

    // One extra call shows that the forms start again from the first.
    for (int i = 0; i < HostileStore::numCostlyForms + 1; ++i)
    {
        auto reply = image;
        costly (request, reply);
        forms.push_back (reply.body);
    }

    const auto count = [] (const std::string& bytes, const std::string& what) {
        int found = 0;

        // Each search starts one byte past the last hit, so overlapping matches are counted too.
        for (auto at = bytes.find (what); at != std::string::npos; at = bytes.find (what, at + 1))
            ++found;

        return found;
    };

    EXPECT_EQ (ImageDecoding::readDeclaredSize (forms[0].data(), forms[0].size()),
               juce::Rectangle<int> (ImageDecoding::maxSide, ImageDecoding::maxSide));
    // The byte pair must occur exactly once per scan, manyScans times in all.
    EXPECT_EQ (count (forms[0], "\xff\xda"), HostileStore::manyScans);
    // Many scans, yet under 200 KiB, so the cost comes from decoding rather than from the
    // download.
    EXPECT_LT (forms[0].size(), (size_t) 200 * 1024);

    for (const auto& [form, type] : { std::pair<size_t, const char*> { 1, "zTXt" }, { 2, "iTXt" } })
    {
        const auto& png = forms[form];
        EXPECT_EQ (ImageDecoding::readDeclaredSize (png.data(), png.size()), juce::Rectangle<int> (64, 64));
        EXPECT_EQ (count (png, type), 999) << type;
        // The texts come before IDAT, so a decoder meets them before any pixels.
        EXPECT_LT (png.find (type), png.find ("IDAT")) << "before the image data";

        // Each text inflates to 8 MB, all of which libpng keeps.
        const auto start = png.find (type) + 4 + (form == 1 ? 9 : 12);
        // In a PNG chunk the 4-byte big-endian length comes just before the type. That length
        // covers the header skipped above, so the same amount is taken off it.
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (png.data() + png.find (type) - 4);
        juce::MemoryInputStream compressed (png.data() + start, length - (form == 1 ? 9 : 12), false);
        juce::GZIPDecompressorInputStream text (compressed);
        juce::MemoryBlock inflated;
        // One text alone inflates to costlyTextBytes, so 999 of them demand that many times as
        // much.
        EXPECT_EQ (text.readIntoMemoryBlock (inflated), (size_t) HostileStore::costlyTextBytes) << type;
    }

    EXPECT_EQ (ImageDecoding::readDeclaredSize (forms[3].data(), forms[3].size()), juce::Rectangle<int> (64, 64));
    // About a megabyte is sent for every gigabyte the image data claims, so more than 7 MiB means
    // gigabytes are claimed.
    EXPECT_GT (forms[3].size(), (size_t) 7 << 20) << "a megabyte for each gigabyte of image data";
    EXPECT_EQ (forms[4], forms[0]);

    // Dribbling: a PNG's signature at once, then a byte every 10 s, never silent for the floor's
    // time.
    const auto dribbling = alter ("dribbling-images", "/images/quillon-eq.png", image);
    EXPECT_EQ (dribbling.body.substr (0, 8), std::string ("\x89PNG\r\n\x1a\n", 8));
    // The first 8 bytes are sent at once, and after that one byte every 10,000 ms.
    EXPECT_EQ (dribbling.dripAfterBytes, 8);
    EXPECT_EQ (dribbling.dripIntervalMs, 10000);
    // The interval stays below the program's floor, so the connection never goes quiet long enough
    // to be dropped.
    EXPECT_LT (dribbling.dripIntervalMs, AsyncUrl::floorSeconds * 1000);
    // At a byte every 10 s, 1,000 bytes take 10,000 s, nearly three hours.
    EXPECT_GE (dribbling.body.size(), (size_t) 1000) << "hours of dribbling";
}

TEST (HostileStore, LyingPngsAreTheFirstRowsImagesInTurn)
{
    // In turn: 47-byte PNGs whose text or palette chunk declares 2 GB, the 8 GB PNG whose image
    // data runs a byte past its end, a header of 255 bits a sample, PNGs cut in their header, and
    // the costliest PNG of 4096 x 4096 (16-bit RGBA, interlaced, a gamma chunk). Only the first
    // rows' images; the rest of the store as it is.
    const auto image = Reply::bytes ("png bytes", "image/png");
    const auto lying = HostileStore::makeReplyFilter ("lying-pngs");
    LoggedRequest request;
    request.path = "/images/generated-0001.png";
    auto other = image;
    lying (request, other);
    // A generated product's image is left alone; only the first rows' images lie.
    EXPECT_EQ (other.body, image.body);

    request.path = "/images/quillon-eq.png";
    std::vector<std::string> forms;

    for (int i = 0; i < HostileStore::numLyingPngForms + 1; ++i)
    {
        auto reply = image;
        lying (request, reply);
        EXPECT_EQ (reply.headers["Content-Type"], "image/png");
        forms.push_back (reply.body);
    }

    // The call after the last form returns the first one again.
    EXPECT_EQ (forms.back(), forms.front());

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (forms[(size_t) i].size(), 47u);
        // 8 bytes of signature and the 25-byte IHDR chunk put the next chunk's length at offset
        // 33. 0x7fffffff is 2,147,483,647, the most a PNG chunk length may be.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (forms[(size_t) i].data() + 33), 0x7fffffffu);
    }

    const auto& tooLong = forms[4];
    const auto idat = tooLong.find ("IDAT") - 4;
    // The chunk start, plus 12 bytes for length, type and CRC, plus the declared length comes to
    // one byte past the end of the file.
    EXPECT_EQ (idat + 12 + juce::ByteOrder::bigEndianInt (tooLong.data() + idat), tooLong.size() + 1);
    // Offset 24 is the bit depth in IHDR, here 255.
    EXPECT_EQ ((int) (juce::uint8) forms[5][24], 255);

    // Forms 6 to 10 are cut after 24 to 28 bytes, inside the header.
    for (size_t cut = 24; cut <= 28; ++cut)
        EXPECT_EQ (forms[cut - 18].size(), cut);

    const auto& costliest = forms[11];
    EXPECT_EQ (ImageDecoding::readDeclaredSize (costliest.data(), costliest.size()),
               juce::Rectangle<int> (ImageDecoding::maxSide, ImageDecoding::maxSide));
    EXPECT_EQ (costliest.substr (24, 5), std::string ("\x10\x06\0\0\x01", 5)) << "16-bit RGBA, interlaced";
    EXPECT_NE (costliest.find ("gAMA"), std::string::npos);
    // The costliest form still fits under the answer limit, so the only defence is at decoding.
    EXPECT_LT (costliest.size(), (size_t) AsyncUrl::maxAnswerBytes);

    // A legal PNG, which decoders other than ours take (at a size that decodes here).
    const auto small = HostileStore::makeCostlyPng (64, 16, true);
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (small.data(), small.size()).isValid());
    EXPECT_TRUE (ImageDecoding::decode (small.data(), small.size()).isValid());
}

TEST (HostileStore, NestedCatalogSendsItsFormsInTurnEachUnderTheLimitsForAnAnswer)
{
    const auto good = makeCatalogReply();
    const auto filter = HostileStore::makeReplyFilter ("nested-catalog");
    LoggedRequest request;
    request.method = "POST";
    request.path = "/api/library.php";

    const auto next = [&] {
        auto reply = good;
        filter (request, reply);
        return reply.body;
    };

    // Each turn gives its form and the range its JSON value count must fall into. The last range
    // is set against the program's own maxJsonValues.
    const struct
    {
        const char* form;
        juce::int64 minValues, maxValues;
    } turns[] = {
        { "20 million empty objects", 20000000, 20100000 },
        { "20 million empty arrays", 20000000, 20100000 },
        { "objects of one member nested deep", 9000000, 9300000 },
        { "30 million numbers", 30000000, 30100000 },
        { "just under every limit", maxJsonValues * 9 / 10, maxJsonValues },
    };

    std::vector<size_t> sizes;
    juce::String last;

    for (auto& turn : turns)
    {
        SCOPED_TRACE (turn.form);
        const auto body = next();
        sizes.push_back (body.size());
        last = juce::String::fromUTF8 (body.data(), (int) body.size());

        // Under the program's limits for an answer and its nesting (as the last one's reading below
        // shows): only the values are too many.
        EXPECT_GT ((juce::int64) body.size(), (juce::int64) 50 << 20);
        EXPECT_LT ((juce::int64) body.size(), AsyncUrl::maxAnswerBytes);

        // Both sides point at the same string literal, so comparing the pointers picks the third
        // turn.
        if (turn.form == turns[2].form)
        {
            // The deep-nesting form has to pass the nesting check, so only its value count can
            // stop it.
            EXPECT_TRUE (isJsonNestingWithin (last));
        }

        const auto values = countJsonValues (last);
        EXPECT_GE (values, turn.minValues);
        EXPECT_LE (values, turn.maxValues);
    }

    // Then the forms again, from the first.
    EXPECT_EQ (next().size(), sizes.front());

    // The last is the one catalog of the kind that the program takes: the demo's products, the
    // first with the nested objects among its links.
    const auto answer = SessionRules::readCatalogAnswer (last);
    // The last form is read by the program without error, since it stays just under each limit.
    ASSERT_EQ (answer.failure, "");
    EXPECT_EQ (answer.catalog["software"].size(), parse (good)["software"].size());
    EXPECT_EQ (answer.catalog["software"][1]["title"], parse (good)["software"][1]["title"]);
    // The first product's additionalInfo holds more than 4,000 entries, where the nested objects
    // were put.
    EXPECT_GT (answer.catalog["software"][0]["additionalInfo"].size(), 4000);

    // Other answers stay as they are.
    EXPECT_EQ (alter ("nested-catalog", "/api/login.php", Reply::text ("{}")).body, "{}");
}

TEST (HostileStore, SlowAnswerKindsLetTheFirstAnswerThroughThenDripTrickleOrStall)
{
    const auto good = makeCatalogReply();
    const auto login = Reply::json (juce::JSON::parse (R"({"token": "t"})"));

    const struct
    {
        const char* kind;
        const char* path;
        Reply reply;
        int dripIntervalMs, dripBytes;
    } kinds[] = {
        { "catalog-drip", "/api/library.php", good, HostileStore::dripIntervalMs, 1 },
        { "catalog-trickle", "/api/library.php", good, HostileStore::trickleIntervalMs, HostileStore::trickleBytes },
        { "login-drip", "/api/login.php", login, HostileStore::dripIntervalMs, 1 },
        { "login-trickle", "/api/login.php", login, HostileStore::trickleIntervalMs, HostileStore::trickleBytes },
    };

    for (auto& k : kinds)
    {
        SCOPED_TRACE (k.kind);
        const auto filter = HostileStore::makeReplyFilter (k.kind);
        LoggedRequest request;
        request.method = "POST";
        request.path = k.path;

        // The first answer goes through, every later one comes slowly, the same answer underneath
        // (blanks after it).
        Reply slow;

        // Three calls on one filter: the first answer goes through at full speed, the second and
        // third come slowly.
        for (int i = 0; i < 3; ++i)
        {
            slow = k.reply;
            filter (request, slow);
            EXPECT_EQ (slow.dripIntervalMs, i == 0 ? 0 : k.dripIntervalMs) << i;
            // The first answer goes out with dripIntervalMs 0 and dripBytes 1; later ones use the
            // kind's pace.
            EXPECT_EQ (slow.dripBytes, i == 0 ? 1 : k.dripBytes) << i;
            // The reparsed JSON is compared rather than the raw bytes, because the slow answers
            // add blanks after the same content.
            EXPECT_EQ (juce::JSON::toString (parse (slow)), juce::JSON::toString (parse (k.reply))) << i;
        }

        // Under the program's floor, and lasting the floor's time many times over.
        EXPECT_LT (k.dripBytes * 1000 / k.dripIntervalMs, AsyncUrl::floorBytesPerSecond);
        // Sending the whole body at this pace takes more than 30 times the floor's duration, so a
        // client that only checks for silence waits far too long.
        EXPECT_GT ((juce::int64) slow.body.size() * k.dripIntervalMs / k.dripBytes,
                   (juce::int64) AsyncUrl::floorSeconds * 1000 * 30);

        // The other requests stay as they are.
        const auto other = juce::String (k.path) == "/api/login.php" ? "/api/library.php" : "/api/login.php";
        EXPECT_EQ (alter (k.kind, other, good).body, good.body);
    }

    // The updates: named by the catalog, and an archive that drips or stops.
    for (auto* kind : { "update-drip", "update-stall" })
    {
        SCOPED_TRACE (kind);
        EXPECT_EQ (parse (alter (kind, "/api/library.php", good))["latestClientVersion"].toString(), "1.0.4");
        const auto archive = alter (kind, HostileStore::clientUpdatePath, Reply::notFound());
        EXPECT_EQ (archive.status, 200);
        // Both archives are generated while sending, updateArchiveBytes long; one drips its bytes
        // and the other stops after updateStallAfterBytes.
        EXPECT_EQ (archive.generatedBytes, HostileStore::updateArchiveBytes);
        EXPECT_EQ (archive.dripIntervalMs, juce::String (kind) == "update-drip" ? HostileStore::dripIntervalMs : 0);
        EXPECT_EQ (archive.stallAfterBytes,
                   juce::String (kind) == "update-stall" ? HostileStore::updateStallAfterBytes : -1);
    }
}
