/*
 * Serves a local demo store on a FixtureStore: login, library, keepAlive, download and checkout
 * handlers plus a fallback for images and HTML pages. Accounts are read once from accounts.json
 * when the store is built. catalog.json is re-read when its file stamp changes, with "{store}"
 * replaced by the server origin. Login creates a session keyed by a random token and bound to the
 * caller's "s" value, and the other calls look the account up through it. mutex guards accounts
 * and sessions; catalogMutex guards the cached catalog and signed-out answer. Every reply passes
 * through alterReply and then onRequest.
 */
#include "DemoStore.h"

#include <sys/stat.h>

namespace qvxfixture
{
namespace
{
// Two hours (7,200,000 ms), used for the sessionEnd time reported in library answers.
constexpr juce::int64 sessionLengthMs = 2 * 60 * 60 * 1000;

/** A product code, version or image name that may become one path component here. */
bool isPlainName (const juce::String& name)
{
    // A leading dot rejects ".", ".." and hidden names, and "/" is not allowed, so "1.2.0" passes
    // and "../x" fails.
    return name.isNotEmpty() && ! name.startsWithChar ('.')
        && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._- ");
}

/** A form field, or for requests opened in the browser a query parameter. */
juce::String parameter (const LoggedRequest& request, const juce::String& name)
{
    // Form fields win over the query, and the first of duplicate fields is taken.
    for (auto& field : request.form)
        if (field.first == name)
            return field.second;

    return request.queryParameter (name);
}

juce::var errorAnswer (const juce::String& message)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("error", message);
    return juce::var (object);
}

juce::String contentTypeFor (const juce::File& file)
{
    // Lower-cased first, so ".PNG" is also served as image/png.
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".png")
        return "image/png";

    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";

    return "application/octet-stream";
}

Reply fileReply (const juce::File& file)
{
    juce::MemoryBlock data;

    // The whole file is read into memory; a missing or unreadable file gives 404.
    if (! file.loadFileAsData (data))
        return Reply::notFound();

    return Reply::bytes (std::string (static_cast<const char*> (data.getData()), data.getSize()),
                         contentTypeFor (file));
}

/** Every "{store}" in text replaced by origin, in one pass (juce::String::replace copies the whole
    text at every occurrence, which takes seconds for a catalog of hundreds of products). */
juce::String insertStoreOrigin (const juce::String& text, const juce::String& origin)
{
    // Works on UTF-8 bytes; the ASCII placeholder cannot match inside a multi-byte character.
    const auto source = text.toStdString();
    const std::string placeholder = "{store}", replacement = origin.toStdString();
    std::string result;
    result.reserve (source.size());
    size_t start = 0;

    // Each pass copies the text since the last match plus the origin, then resumes after the
    // placeholder: with origin "O", "{store}/images/a.png" becomes "O/images/a.png".
    for (auto at = source.find (placeholder); at != std::string::npos; at = source.find (placeholder, start))
    {
        result.append (source, start, at - start).append (replacement);
        start = at + placeholder.size();
    }

    // Appends what follows the last placeholder, or the whole text when there was none.
    result.append (source, start, std::string::npos);
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

juce::String escapeHtml (const juce::String& text)
{
    // "&" is replaced first so the entities added by the later replacements are not escaped again.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}
} // namespace

DemoStore::DemoStore (FixtureStore& fixtureStore, const juce::File& demoFolder)
    : store (fixtureStore)
    , folder (demoFolder)
{
    // Entries without a username are skipped, and a repeated username replaces the earlier entry.
    const auto accountList = juce::JSON::parse (folder.getChildFile ("accounts.json").loadFileAsString());

    if (auto* list = accountList.getArray())
    {
        for (auto& entry : *list)
        {
            Account account { entry["username"].toString(), entry["password"].toString(), entry["firstname"].toString(),
                              entry["lastname"].toString(), entry["company"].toString(),  {} };

            if (auto* owned = entry["owns"].getArray())
                for (auto& code : *owned)
                    account.owned.insert (code.toString());

            if (account.username.isNotEmpty())
                accounts[account.username] = account;
        }
    }

    // The catalog check also fills the cache; handlers are registered even when error is set.
    if (accounts.empty())
        error = "no accounts in " + folder.getChildFile ("accounts.json").getFullPathName();
    else if (! loadCatalog().isObject())
        error = folder.getChildFile ("catalog.json").getFullPathName() + " is not a JSON object";

    using Operation = Reply (DemoStore::*) (const LoggedRequest&);

    // Wraps a member handler so alterReply runs before onRequest, which thus sees the reply as
    // sent.
    const auto answer = [this] (Operation operation) {
        return [this, operation] (const LoggedRequest& request) {
            auto reply = (this->*operation) (request);

            if (alterReply)
                alterReply (request, reply);

            if (onRequest)
                onRequest (request, reply);

            return reply;
        };
    };

    store.setHandler ("/api/login.php", answer (&DemoStore::login));
    store.setHandler ("/api/library.php", answer (&DemoStore::library));
    store.setHandler ("/api/keepAlive.php", answer (&DemoStore::keepAlive));
    store.setHandler ("/api/download.php", answer (&DemoStore::download));
    store.setHandler ("/api/checkout.php", answer (&DemoStore::checkout));
    store.setFallbackHandler (answer (&DemoStore::staticContent));
}

juce::File DemoStore::getDefaultFolder()
{
    return juce::File (QVX_DEMO_STORE_FOLDER);
}

// Returns an empty stamp when stat fails. A file changed less than 2 seconds ago is not settled,
// since a quick second edit could keep its size and time.
DemoStore::FileStamp DemoStore::stampOf (const juce::File& file)
{
    struct stat info
    {
    };

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    const auto now = juce::Time::currentTimeMillis() / 1000;
    return { true, now - (juce::int64) info.st_mtim.tv_sec >= 2, (juce::int64) info.st_size,
             (juce::int64) info.st_mtim.tv_sec, (juce::int64) info.st_mtim.tv_nsec };
}

juce::var DemoStore::loadCatalog (int* version)
{
    // Looked at for every request, so that an edit of the demo's catalog shows at the next one;
    // read again only when its stamp changed or was not settled (reading and comparing the 400 KB
    // of a generated catalog took milliseconds of every answer).
    const auto file = folder.getChildFile ("catalog.json");
    // Taken before the lock, so stat does not hold catalogMutex.
    const auto stamp = stampOf (file);
    const std::lock_guard<std::mutex> lock (catalogMutex);
    const auto& last = catalogFileStamp;
    // The stamp is trusted only after a first load and when the previous stamp was settled and
    // matches size and modification time to the nanosecond.
    const auto unchanged = catalogVersion > 0 && stamp.exists && last.exists && last.settled && stamp.size == last.size
        && stamp.seconds == last.seconds && stamp.nanoseconds == last.nanoseconds;

    if (! unchanged)
    {
        const auto text = file.loadFileAsString();

        // An unchanged text keeps the parsed catalog and its version, so cached answers survive a
        // mere touch of the file.
        if (text != catalogFileText || catalogVersion == 0)
        {
            parsedCatalog = juce::JSON::parse (insertStoreOrigin (text, store.getOrigin()));
            catalogFileText = text;
            ++catalogVersion;
        }

        // Stored even when the text was the same, so the next request can skip the read.
        catalogFileStamp = stamp;
    }

    if (version != nullptr)
        *version = catalogVersion;

    return parsedCatalog;
}

// Works on a clone so the cached catalog gets no per-account licence flags. Each product in both
// lists gets hasLicense only when the account owns its productCode; a null account gets false
// everywhere.
juce::var DemoStore::makeLibraryAnswer (const juce::var& catalog, const Account* account)
{
    auto answer = catalog.clone();

    for (auto* listName : { "software", "bundles" })
        if (auto* list = answer[listName].getArray())
            for (auto& product : *list)
                if (auto* object = product.getDynamicObject())
                    object->setProperty ("hasLicense",
                                         account != nullptr
                                             && account->owned.count (product["productCode"].toString()) > 0);

    auto* object = answer.getDynamicObject();
    object->setProperty ("authenticated", account != nullptr ? 1 : 0);
    // A signed-out answer gets an empty sessionEnd and authenticated 0.
    object->setProperty ("sessionEnd",
                         account != nullptr
                             ? juce::Time (juce::Time::currentTimeMillis() + sessionLengthMs).toISO8601 (true)
                             : juce::String());
    return answer;
}

// Rebuilds the JSON text only when the catalog version changes; otherwise every signed-out request
// gets the same cached text.
juce::String DemoStore::getSignedOutAnswer (const juce::var& catalog, int version)
{
    const std::lock_guard<std::mutex> lock (catalogMutex);

    if (answerVersion != version)
    {
        signedOutAnswer = juce::JSON::toString (makeLibraryAnswer (catalog, nullptr));
        answerVersion = version;
    }

    return signedOutAnswer;
}

// Compares as text across software then bundles and returns the first match or a void var;
// productId "1005" matches generated index 5.
juce::var DemoStore::findProduct (const juce::var& catalog, const juce::String& key, const juce::String& value) const
{
    for (auto* listName : { "software", "bundles" })
        if (auto* list = catalog[listName].getArray())
            for (auto& product : *list)
                if (product[key.toRawUTF8()].toString() == value)
                    return product;

    return {};
}

// Callers hold mutex; the token must exist and the machine value must equal the one given at
// login. The pointer into accounts is used only under that lock.
DemoStore::Account* DemoStore::findSessionAccount (const juce::String& token, const juce::String& machine)
{
    const auto session = sessions.find (token);

    if (token.isEmpty() || session == sessions.end() || session->second.machine != machine)
        return nullptr;

    const auto account = accounts.find (session->second.username);
    return account != accounts.end() ? &account->second : nullptr;
}

//==============================================================================
Reply DemoStore::login (const LoggedRequest& request)
{
    const auto username = parameter (request, "username");
    const auto password = parameter (request, "password");

    const std::lock_guard<std::mutex> lock (mutex);
    const auto account = accounts.find (username);

    // Unknown user and wrong password get the same 401 message.
    if (username.isEmpty() || account == accounts.end() || account->second.password != password)
        return Reply::json (errorAnswer ("Incorrect username or password."), 401);

    // Each login makes a new token; earlier tokens of the same user stay valid.
    const auto token = juce::Uuid().toString();
    sessions[token] = { username, parameter (request, "s") };

    auto* answer = new juce::DynamicObject();
    answer->setProperty ("token", token);
    answer->setProperty ("firstname", account->second.firstname);
    answer->setProperty ("lastname", account->second.lastname);
    answer->setProperty ("company", account->second.company);
    return Reply::json (juce::var (answer));
}

Reply DemoStore::library (const LoggedRequest& request)
{
    int version = 0;
    const auto catalog = loadCatalog (&version);

    // A broken catalog gives 500 before any session lookup.
    if (! catalog.isObject())
        return Reply::text ("The demo catalog is broken.", 500);

    // Released before getSignedOutAnswer, so mutex and catalogMutex are never held together here.
    std::unique_lock<std::mutex> lock (mutex);

    // Signed-in answers are built fresh per request because licences and sessionEnd differ per
    // account and time.
    if (const auto* account = findSessionAccount (parameter (request, "t"), parameter (request, "s")))
        return Reply::json (makeLibraryAnswer (catalog, account));

    lock.unlock();
    return Reply::text (getSignedOutAnswer (catalog, version), 200, "application/json");
}

Reply DemoStore::keepAlive (const LoggedRequest& request)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Answers "1" for a valid session and "0" otherwise, never an error status.
    return Reply::text (findSessionAccount (parameter (request, "t"), parameter (request, "s")) != nullptr ? "1" : "0");
}

Reply DemoStore::download (const LoggedRequest& request)
{
    const auto code = parameter (request, "productCode");
    const auto version = parameter (request, "version");
    const auto product = findProduct (loadCatalog(), "productCode", code);

    // Code and version must be plain names because both become path components below.
    if (! product.isObject() || ! isPlainName (code) || ! isPlainName (version))
        return Reply::json (errorAnswer ("No such product or version."), 404);

    // Free products download without a session; others need an account that owns the code.
    if (! (bool) product["isFreeware"])
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto* account = findSessionAccount (parameter (request, "t"), parameter (request, "s"));

        if (account == nullptr || account->owned.count (code) == 0)
            return Reply::json (errorAnswer ("You do not own a licence for this product."), 403);
    }

    // Only files directly inside installers/code/version are listed, without following symbolic
    // links.
    auto installers = folder.getChildFile ("installers")
                          .getChildFile (code)
                          .getChildFile (version)
                          .findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    // Sorted so the same installer, the first by name, is always chosen.
    installers.sort();

    if (installers.isEmpty())
        return Reply::json (errorAnswer ("No installer for this version."), 404);

    auto reply = fileReply (installers.getFirst());
    reply.headers.set ("Content-Disposition", "attachment; filename=\"" + installers.getFirst().getFileName() + "\"");
    return reply;
}

Reply DemoStore::checkout (const LoggedRequest& request)
{
    const auto catalog = loadCatalog();
    // "i" is a comma list of product ids, e.g. "1003, 1005"; each id is trimmed before lookup.
    const auto ids = juce::StringArray::fromTokens (parameter (request, "i"), ",", "");

    const std::lock_guard<std::mutex> lock (mutex);
    auto* account = findSessionAccount (parameter (request, "t"), parameter (request, "s"));

    juce::StringArray titles;

    for (auto& id : ids)
    {
        // Unknown ids are skipped, and only known products reach the title list.
        const auto product = findProduct (catalog, "productId", id.trim());

        if (! product.isObject())
            continue;

        titles.add (product["title"].toString());

        if (account != nullptr)
        {
            account->owned.insert (product["productCode"].toString());

            // A bundle also grants every product code in its includes list. Ownership lives only
            // in the in-memory accounts; accounts.json is not written.
            if (auto* included = product["includes"].getArray())
                for (auto& code : *included)
                    account->owned.insert (code.toString());
        }
    }

    // Without a session the titles are listed but nothing is granted.
    if (titles.isEmpty())
        return page ("Checkout", "Your cart is empty.");

    if (account == nullptr)
        return page ("Checkout", "Please sign in to the program before you buy: " + titles.joinIntoString (", ") + ".");

    return page ("Order confirmed",
                 "Thank you, " + account->firstname + ". This demo store charged nothing; your account now owns: "
                     + titles.joinIntoString (", ") + ". Return to QVX Stackard and rescan your library.");
}

Reply DemoStore::staticContent (const LoggedRequest& request)
{
    if (request.path.startsWith ("/images/"))
    {
        // "/images/a/b.png" yields "a/b.png", which fails isPlainName and gets 404.
        const auto name = request.path.fromFirstOccurrenceOf ("/images/", false, false);

        if (! isPlainName (name))
            return Reply::notFound();

        return fileReply (folder.getChildFile ("images").getChildFile (name));
    }

    // Images are served for any method; all other non-GET requests and unknown /api/ paths get
    // 404.
    if (request.method != "GET" || request.path.startsWith ("/api/"))
        return Reply::notFound();

    return page ("Brinmoor Labs demo store", "This page (" + request.path + ") belongs to the local demo store.");
}

Reply DemoStore::page (const juce::String& title, const juce::String& text, int status)
{
    // Title and text are escaped, so a request path echoed into the page cannot add markup.
    const auto html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml (title)
        + "</title></head>\n<body><h1>" + escapeHtml (title) + "</h1>\n<p>" + escapeHtml (text)
        + "</p></body></html>\n";
    return Reply::text (html, status, "text/html; charset=utf-8");
}
} // namespace qvxfixture
