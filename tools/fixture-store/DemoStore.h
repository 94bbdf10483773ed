#pragma once

#include "FixtureStore.h"

#include <map>
#include <mutex>
#include <set>

namespace qvxfixture
{
/** The store's own behaviour, played on a FixtureStore from the files of a demo folder:

    - "catalog.json": the catalog answer; "{store}" in any text becomes the store's origin. Bundle
      records may list the product codes they grant in "includes".
    - "accounts.json": an array of accounts {"username", "password", "firstname", "lastname",
      "company", "owns": [product codes]}.
    - "images/<name>": product images, served as "/images/<name>".
    - "installers/<productCode>/<version>/<file>": the installer served by "download.php" for that
      product and version (the one file in that folder).

    The API under "/api/": "login.php" answers a token and the user's names (401 and an "error"
    otherwise); "library.php" the catalog, with "hasLicense" set for the products the signed-in
    account owns; "keepAlive.php" "1" for a live session of that machine and "0" otherwise;
    "download.php" the installer (403 for a paid product the caller does not own, 404 when there is
    none); "checkout.php" (opened in the browser) a page that confirms the order and, when signed
    in, gives the account the products it names. Other pages of the store are small HTML pages.

    Sessions and purchases live as long as the object.
*/
class DemoStore
{
public:
    DemoStore (FixtureStore& store, const juce::File& demoFolder);

    /** Empty when the demo folder was read; otherwise what is wrong with it. */
    juce::String getError() const { return error; }

    /** Called for every request the store answers, on the store's threads. */
    std::function<void (const LoggedRequest&, const Reply&)> onRequest;

    /** When set, may change every reply before it is sent (a store that misbehaves on purpose);
        called on the store's threads, before onRequest. */
    std::function<void (const LoggedRequest&, Reply&)> alterReply;

    /** The demo folder in the source tree. */
    static juce::File getDefaultFolder();

private:
    struct Account
    {
        juce::String username, password, firstname, lastname, company;
        std::set<juce::String> owned;
    };

    struct Session
    {
        juce::String username, machine;
    };

    Reply login (const LoggedRequest&);
    Reply library (const LoggedRequest&);
    Reply keepAlive (const LoggedRequest&);
    Reply download (const LoggedRequest&);
    Reply checkout (const LoggedRequest&);
    Reply staticContent (const LoggedRequest&);

    /** The account of a live session named by the request's "t" and "s", or nullptr. Call with the
        lock held. */
    Account* findSessionAccount (const juce::String& token, const juce::String& machine);

    juce::var findProduct (const juce::var& catalog, const juce::String& key, const juce::String& value) const;
    /** The catalog file's content with the store's address filled in, parsed once per version of
        the file's text (counted from 1, given in version when asked): an edit shows at the next
        request. Shared: read it, do not change it (library answers change a copy). */
    juce::var loadCatalog (int* version = nullptr);

    /** A copy of catalog with the licences of account (none without one) and its session's end. */
    static juce::var makeLibraryAnswer (const juce::var& catalog, const Account* account);

    /** The answer for a visitor who is not signed in, written once per version of the catalog
        file (a catalog of hundreds of products takes milliseconds to write); catalog and version
        are what loadCatalog answered. */
    juce::String getSignedOutAnswer (const juce::var& catalog, int version);
    static Reply page (const juce::String& title, const juce::String& text, int status = 200);

    FixtureStore& store;
    juce::File folder;
    juce::String error;

    std::mutex mutex;
    std::map<juce::String, Account> accounts;
    std::map<juce::String, Session> sessions;

    /** The catalog file's text that parsedCatalog was made from, and which of the versions of
        it read so far (counted) each of parsedCatalog and signedOutAnswer was made from. */
    /** What stat tells of the catalog file; settled when its last change was at least two seconds
        old when it was taken (a change within the file system's timestamp granularity of the
        last one could leave the same stamp). */
    struct FileStamp
    {
        bool exists = false, settled = false;
        juce::int64 size = 0, seconds = 0, nanoseconds = 0;
    };

    static FileStamp stampOf (const juce::File& file);

    std::mutex catalogMutex;
    FileStamp catalogFileStamp;
    juce::String catalogFileText;
    int catalogVersion = 0, answerVersion = -1;
    juce::var parsedCatalog;
    juce::String signedOutAnswer;
};
} // namespace qvxfixture
