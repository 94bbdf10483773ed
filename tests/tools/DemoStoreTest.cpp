/*
 * Tests the demo store over HTTP the way the program talks to it. A FixtureStore gives the origin,
 * a DemoStore loaded from a folder answers on it, and StoreClient sends each request through one
 * AsyncUrl and waits on a TransferRecorder for that request's result. The tests cover login and
 * keepAlive, anonymous and signed-in catalogs, and pick-up of an edited catalog.json. They also
 * cover downloads allowed or refused by licences, checkout through a GET, and the download of
 * every listed version. The last test runs the qvx-demo-store program as a child process, reads
 * the port it writes, and checks its exit on SIGTERM and its request log.
 */
#include "DemoStore.h"

#include "net/AsyncUrl.h"
#include "support/ChildProgram.h"
#include "support/TestSupport.h"
#include "support/TransferRecorder.h"

#include <gtest/gtest.h>

#include <csignal>

using qvxfixture::DemoStore;
using qvxfixture::FixtureStore;
using qvxtest::TransferRecorder;

namespace
{
/** A client of the demo store that talks to it the way the program does: form posts through one
    AsyncUrl, one request at a time. */
struct StoreClient
{
    explicit StoreClient (const juce::String& storeOrigin)
        : origin (storeOrigin)
    {
        // The recorder is attached once, so every request and download this client makes lands in
        // recorder.results in the order it finishes.
        transfer.addListener (&recorder);
    }

    juce::URL endpoint (const juce::String& name, const juce::StringPairArray& fields) const
    {
        return juce::URL (origin + "/api/" + name).withParameters (fields);
    }

    const TransferRecorder::Result& request (const juce::String& name, const juce::StringPairArray& fields)
    {
        // The count is taken before starting, so the wait ends on this request's own result and
        // not on an earlier one; a timed-out wait is recorded as a test failure.
        const auto count = recorder.results.size();
        transfer.start (endpoint (name, fields));
        EXPECT_TRUE (recorder.waitForResults (count + 1));
        return recorder.last();
    }

    const TransferRecorder::Result& download (const juce::StringPairArray& fields, const juce::File& target)
    {
        // The same wait pattern applies to downloads; the tests read the file actually written
        // through getTargetFile, because it can differ from target.
        const auto count = recorder.results.size();
        transfer.download (endpoint ("download.php", fields), target);
        EXPECT_TRUE (recorder.waitForResults (count + 1));
        return recorder.last();
    }

    juce::String login (const juce::String& machine)
    {
        // Logs in with the demo account for the given machine name; the result is empty when the
        // answer carries no token.
        const auto& result =
            request ("login.php", fields ({ "username", "demo", "password", "stackard", "s", machine }));
        return juce::JSON::parse (result.text)["token"].toString();
    }

    juce::var catalog (const juce::StringPairArray& session)
    {
        // Fields without a token ask for the anonymous catalog; fields with a token and machine
        // ask for that session's catalog.
        return juce::JSON::parse (request ("library.php", session).text);
    }

    static juce::StringPairArray fields (std::initializer_list<juce::String> namesAndValues)
    {
        juce::StringPairArray result;
        const std::vector<juce::String> items (namesAndValues);

        // Items are paired as name and value; an odd last item is dropped by the i + 1 test, so
        // {"a", "1", "b"} gives only a=1, and a repeated name keeps its last value.
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            result.set (items[i], items[i + 1]);

        return result;
    }

    juce::String origin;
    // Declared before transfer, so members are destroyed in reverse order: transfer goes first,
    // while the listener it holds still exists.
    TransferRecorder recorder;
    AsyncUrl transfer;
};

/** A demo folder of the test's own with the demo's catalog and accounts (no folder when a copy
    failed). */
juce::File copyDemoFolder (const qvxtest::ScratchFolder& scratch)
{
    const auto folder = scratch / "demo";

    // Every failing step returns a default File, which the tests catch by asserting isDirectory.
    if (! folder.createDirectory())
        return {};

    // Only these two files are copied; images and installers are not, and the tests that need
    // installers create them.
    for (auto* name : { "catalog.json", "accounts.json" })
        if (! DemoStore::getDefaultFolder().getChildFile (name).copyFileTo (folder.getChildFile (name)))
            return {};

    return folder;
}

juce::var findByCode (const juce::var& catalog, const juce::String& code)
{
    // Searches software before bundles and returns the first product with the code, or a void var;
    // indexing void gives void, so an unknown code reads as no licence.
    for (auto* list : { "software", "bundles" })
        for (auto& product : *catalog[list].getArray())
            if (product["productCode"].toString() == code)
                return product;

    return {};
}
} // namespace

TEST (DemoStore, LoginKeepAliveAndCatalogFollowTheSession)
{
    FixtureStore store;
    DemoStore demo (store, DemoStore::getDefaultFolder());
    ASSERT_TRUE (demo.getError().isEmpty()) << demo.getError();
    StoreClient client (store.getOrigin());

    // A refused login ends as "failed" with the status as its text, while the JSON error body is
    // still readable through getResponse.
    const auto& refused =
        client.request ("login.php", StoreClient::fields ({ "username", "demo", "password", "wrong", "s", "m1" }));
    EXPECT_EQ (refused.kind, "failed");
    EXPECT_EQ (refused.text, "401");
    EXPECT_EQ (juce::JSON::parse (client.transfer.getResponse())["error"].toString(),
               "Incorrect username or password.");

    const auto& accepted =
        client.request ("login.php", StoreClient::fields ({ "username", "demo", "password", "stackard", "s", "m1" }));
    ASSERT_EQ (accepted.kind, "finished");
    const auto answer = juce::JSON::parse (accepted.text);
    const auto token = answer["token"].toString();
    // The token handed out is 32 characters long.
    EXPECT_EQ (token.length(), 32);
    EXPECT_EQ (answer["firstname"].toString(), "Dana");
    EXPECT_EQ (answer["lastname"].toString(), "Demo");

    // keepAlive answers "1" only for the token on the machine it was issued for; another machine
    // name or an unknown token gets "0".
    EXPECT_EQ (client.request ("keepAlive.php", StoreClient::fields ({ "t", token, "s", "m1" })).text, "1");
    EXPECT_EQ (client.request ("keepAlive.php", StoreClient::fields ({ "t", token, "s", "other machine" })).text, "0");
    EXPECT_EQ (client.request ("keepAlive.php", StoreClient::fields ({ "t", "made-up", "s", "m1" })).text, "0");

    // Without a token the catalog is marked unauthenticated and no product has a licence,
    // including one the demo account owns.
    const auto anonymous = client.catalog (StoreClient::fields ({ "client_version", "1.0.3", "os", "mac" }));
    ASSERT_TRUE (anonymous.isObject());
    EXPECT_EQ (anonymous["software"].size(), 5);
    EXPECT_EQ (anonymous["bundles"].size(), 2);
    EXPECT_EQ ((int) anonymous["authenticated"], 0);
    EXPECT_FALSE ((bool) findByCode (anonymous, "FRLC")["hasLicense"]);

    // With the session the answer is marked authenticated, and only the products the account owns
    // carry hasLicense.
    const auto signedIn = client.catalog (StoreClient::fields ({ "t", token, "s", "m1", "client_version", "1.0.3" }));
    EXPECT_EQ ((int) signedIn["authenticated"], 1);
    EXPECT_TRUE ((bool) findByCode (signedIn, "FRLC")["hasLicense"]);
    EXPECT_FALSE ((bool) findByCode (signedIn, "TDWR")["hasLicense"]);

    // Every product's image is an address on this store, and it is there.
    for (auto& product : *signedIn["software"].getArray())
    {
        const auto image = product["productImage"].toString();
        SCOPED_TRACE (image);
        EXPECT_TRUE (image.startsWith (store.getOrigin() + "/images/"));

        const auto count = client.recorder.results.size();
        // Each image is fetched by its address, waiting for its own result before the next one.
        client.transfer.loadImage (juce::URL (image));
        ASSERT_TRUE (client.recorder.waitForResults (count + 1));
        EXPECT_TRUE (client.recorder.last().image.isValid());
    }
}

TEST (DemoStore, AnEditOfTheCatalogShowsAtTheNextRequestAndOneAccountsLicencesStayItsOwn)
{
    qvxtest::ScratchFolder scratch;
    const auto folder = copyDemoFolder (scratch);
    ASSERT_TRUE (folder.isDirectory());

    FixtureStore store;
    DemoStore demo (store, folder);
    ASSERT_TRUE (demo.getError().isEmpty()) << demo.getError();
    StoreClient client (store.getOrigin());
    const auto anonymous = StoreClient::fields ({ "client_version", "1.0.3" });
    // Reads the title of the FRLC product from a catalog answer.
    const auto title = [] (const juce::var& catalog) { return findByCode (catalog, "FRLC")["title"].toString(); };

    // The same answer twice; then the file changes (same size, within the same second).
    const auto first = client.request ("library.php", anonymous).text;
    EXPECT_EQ (client.request ("library.php", anonymous).text, first);
    const auto file = folder.getChildFile ("catalog.json");
    ASSERT_TRUE (file.loadFileAsString().contains ("Ferrule Compressor"));
    // The replacement word has the same length, so the file's size stays the same, and the store
    // has to notice the change some other way.
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("Ferrule Compressor", "Ferrule Compresser")));
    EXPECT_EQ (title (client.catalog (anonymous)), "Ferrule Compresser");

    // A signed-in answer marks the account's licences; the next visitor's answer has none of them.
    const auto token = client.login ("m1");
    const auto signedIn = client.catalog (StoreClient::fields ({ "t", token, "s", "m1" }));
    EXPECT_EQ (title (signedIn), "Ferrule Compresser");
    EXPECT_TRUE ((bool) findByCode (signedIn, "FRLC")["hasLicense"]);
    // The anonymous answer that follows a signed-in one has no licence marked, so marking one
    // account's licences leaves nothing behind for the next request.
    EXPECT_FALSE ((bool) findByCode (client.catalog (anonymous), "FRLC")["hasLicense"]);
    // Asking again with the session marks the licence again.
    EXPECT_TRUE (
        (bool) findByCode (client.catalog (StoreClient::fields ({ "t", token, "s", "m1" })), "FRLC")["hasLicense"]);
}

TEST (DemoStore, DownloadsAndPurchasesFollowTheLicences)
{
    // A demo folder of its own, with stand-in installers in it.
    qvxtest::ScratchFolder scratch;
    const auto folder = copyDemoFolder (scratch);
    ASSERT_TRUE (folder.isDirectory());

    // Installers sit under installers/<productCode>/<version>/ with their own file names and
    // extensions.
    const auto freeInstaller = folder.getChildFile ("installers/MRWS/1.0.5/Marrow Saturator.pkg");
    const auto paidInstaller = folder.getChildFile ("installers/QLNE/1.2.0/Quillon EQ.dmg");
    ASSERT_TRUE (freeInstaller.create() && freeInstaller.replaceWithText ("free package"));
    ASSERT_TRUE (paidInstaller.create() && paidInstaller.replaceWithText ("paid image"));

    FixtureStore store;
    DemoStore demo (store, folder);
    ASSERT_TRUE (demo.getError().isEmpty()) << demo.getError();
    StoreClient client (store.getOrigin());

    const auto cache = scratch / "cache";
    const auto token = client.login ("m1");
    ASSERT_TRUE (token.isNotEmpty());

    // A free product needs no account; the stored file takes the installer's own extension.
    const auto& free =
        client.download (StoreClient::fields ({ "productCode", "MRWS", "version", "1.0.5", "os", "mac" }),
                         cache.getChildFile ("Marrow Saturator/1.0.5/Marrow Saturator.zip"));
    // The target was given a .zip name, but the stored file takes the .pkg extension of the
    // installer the store holds.
    EXPECT_EQ (free.kind, "downloaded");
    EXPECT_EQ (client.transfer.getTargetFile(), cache.getChildFile ("Marrow Saturator/1.0.5/Marrow Saturator.pkg"));
    EXPECT_EQ (client.transfer.getTargetFile().loadFileAsString(), "free package");

    // A version without an installer, and a paid product the account does not own yet.
    const auto quillon = cache.getChildFile ("Quillon EQ/1.2.0/Quillon EQ.zip");
    // Version 1.0.4 has no installer in the folder, and the client sees AsyncUrl's network error
    // message as the result text.
    EXPECT_EQ (client
                   .download (StoreClient::fields ({ "productCode", "MRWS", "version", "1.0.4", "os", "mac" }),
                              cache.getChildFile ("Marrow Saturator/1.0.4/Marrow Saturator.zip"))
                   .text,
               AsyncUrl::networkErrorMessage);
    // The account does not own QLNE yet, so the download fails and the status code below is 403.
    EXPECT_EQ (client
                   .download (StoreClient::fields (
                                  { "t", token, "s", "m1", "productCode", "QLNE", "version", "1.2.0", "os", "mac" }),
                              quillon)
                   .kind,
               "failed");
    EXPECT_EQ (client.transfer.getStatusCode(), 403);

    // The checkout opens in the browser (a GET): the Dynamics Duo bundle brings Quillon EQ along.
    const auto page = juce::URL (store.getOrigin() + "/api/checkout.php")
                          .withParameter ("t", token)
                          .withParameter ("s", "m1")
                          .withParameter ("i", "202")
                          .readEntireTextStream (false);
    // Item 202 is the bundle; the confirmation page names it, and the recorded request shows the
    // page was fetched with GET.
    EXPECT_TRUE (page.contains ("Dynamics Duo Bundle")) << page;
    EXPECT_EQ (store.getRequests().back().method, "GET");

    // After checkout both the bundle and the product it contains are licensed, while a product not
    // bought stays unlicensed.
    const auto catalog = client.catalog (StoreClient::fields ({ "t", token, "s", "m1" }));
    EXPECT_TRUE ((bool) findByCode (catalog, "QLNE")["hasLicense"]);
    EXPECT_TRUE ((bool) findByCode (catalog, "BDUO")["hasLicense"]);
    EXPECT_FALSE ((bool) findByCode (catalog, "TDWR")["hasLicense"]);

    const auto& paid = client.download (StoreClient::fields ({ "t", token, "s", "m1", "productCode", "QLNE", "version",
                                                               "1.2.0", "os", "mac" }),
                                        quillon);
    // The same request that was refused before now downloads, stored under the installer's .dmg
    // name.
    EXPECT_EQ (paid.kind, "downloaded");
    EXPECT_EQ (client.transfer.getTargetFile().getFileName(), "Quillon EQ.dmg");
}

TEST (DemoStore, EveryVersionTheCatalogListsDownloads)
{
    // The demo's own folder: "Install previous version" offers every version of the catalog's
    // "versionHistory", so each must have an installer for the account that owns the product.
    qvxtest::ScratchFolder scratch;
    FixtureStore store;
    DemoStore demo (store, DemoStore::getDefaultFolder());
    ASSERT_TRUE (demo.getError().isEmpty()) << demo.getError();
    StoreClient client (store.getOrigin());
    const auto token = client.login ("m1");
    ASSERT_TRUE (token.isNotEmpty());

    const auto catalog = client.catalog (StoreClient::fields ({ "t", token, "s", "m1" }));
    ASSERT_EQ (catalog["software"].size(), 5);
    juce::StringArray ids;

    // Collects every product's productId so that one checkout, with the ids joined by commas, buys
    // them all.
    for (auto& product : *catalog["software"].getArray())
        ids.add (product["productId"].toString());

    // Buying everything in the demo store is free.
    EXPECT_TRUE (juce::URL (store.getOrigin() + "/api/checkout.php")
                     .withParameter ("t", token)
                     .withParameter ("s", "m1")
                     .withParameter ("i", ids.joinIntoString (","))
                     .readEntireTextStream (false)
                     .contains ("Order confirmed"));

    for (auto& product : *catalog["software"].getArray())
    {
        const auto title = product["title"].toString();
        const auto* versions = product["versionHistory"].getArray();
        ASSERT_NE (versions, nullptr) << title;
        // Each product must list at least two versions, so the loop below also reaches versions
        // other than the newest.
        EXPECT_GE (versions->size(), 2) << title;

        for (auto& version : *versions)
        {
            SCOPED_TRACE (title + " " + version.toString());
            // The target is always named .zip; the store may swap in the installer's own
            // extension, which is why either zip or dmg is accepted.
            const auto target = scratch / (title + "/" + version.toString() + "/" + title + ".zip");
            const auto& result = client.download (StoreClient::fields ({ "t", token, "s", "m1", "productCode",
                                                                         product["productCode"].toString(), "version",
                                                                         version.toString(), "os", "mac" }),
                                                  target);
            EXPECT_EQ (result.kind, "downloaded") << result.text;
            EXPECT_GT (client.transfer.getTargetFile().getSize(), 0);
            EXPECT_TRUE (client.transfer.getTargetFile().hasFileExtension ("zip;dmg"));
        }
    }
}

TEST (DemoStoreProgram, WritesItsPortFileServesTheCatalogLogsTheRequestsAndEndsOnTerm)
{
    qvxtest::ScratchFolder scratch;
    const auto portFile = scratch / "store.port";
    const auto requestLog = scratch / "requests.jsonl";

    const juce::StringArray arguments (juce::String (QVX_BINARY_DIR "/tools/fixture-store/qvx-demo-store"),
                                       juce::String ("--port-file"), portFile.getFullPathName(), juce::String ("--log"),
                                       requestLog.getFullPathName());
    // Runs the store program with its output going to store.log, which the assertions print when
    // something fails.
    qvxtest::ChildProgram program (arguments, {}, scratch / "store.log");

    // A trailing newline means the port line has been fully written; the wait gives up after 10000
    // ms.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return portFile.loadFileAsString().endsWithChar ('\n'); }, 10000))
        << (scratch / "store.log").loadFileAsString();

    const auto port = portFile.loadFileAsString().trim().getIntValue();
    // A port file that does not hold a number parses as 0 and fails here.
    ASSERT_GT (port, 0);

    StoreClient client ("http://127.0.0.1:" + juce::String (port));
    const auto catalog = client.catalog (StoreClient::fields ({ "client_version", "1.0.3", "os", "mac" }));
    EXPECT_EQ (catalog["software"].size(), 5);
    EXPECT_EQ (catalog["apiStatus"].toString(), "active");
    EXPECT_TRUE (client.login ("m1").isNotEmpty());

    ::kill (program.getPid(), SIGTERM);
    // The program has to exit with code 0 within 10000 ms of SIGTERM.
    EXPECT_EQ (program.waitForExit (10000), 0);
    EXPECT_TRUE ((scratch / "store.log").loadFileAsString().contains ("POST /api/library.php -> 200"));

    // One JSON line per request, the form in order, the password's value left out.
    juce::StringArray lines;
    // Two lines are expected, one for the catalog request and one for the login, in that order.
    requestLog.readLines (lines);
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2) << requestLog.loadFileAsString();

    const auto library = juce::JSON::parse (lines[0]);
    EXPECT_EQ (library["method"].toString(), "POST");
    EXPECT_EQ (library["path"].toString(), "/api/library.php");
    EXPECT_EQ ((int) library["status"], 200);
    const juce::String libraryForm (R"([["client_version", "1.0.3"], ["os", "mac"]])");
    // The form is logged as an array of name and value pairs, in the order they were sent.
    EXPECT_EQ (juce::JSON::toString (library["form"], true), libraryForm);

    const auto login = juce::JSON::parse (lines[1]);
    EXPECT_EQ (login["path"].toString(), "/api/login.php");
    // The password field stays in the log, but its value is replaced with "(hidden)", and the
    // check below confirms the real value appears nowhere in the file.
    const juce::String loginForm (R"json([["username", "demo"], ["password", "(hidden)"], ["s", "m1"]])json");
    EXPECT_EQ (juce::JSON::toString (login["form"], true), loginForm);
    EXPECT_FALSE (requestLog.loadFileAsString().contains ("stackard"));
}
