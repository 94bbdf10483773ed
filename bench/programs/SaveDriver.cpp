// qvx-save-driver: drives the program's own save paths without a window, for the kill runs
// (bench/kill-during-save), and checks what they left on disk.
//
//   qvx-save-driver write <kind>      saves generation after generation until it is killed
//   qvx-save-driver check <kind>      checks the files of kind (exit 0 whole, 1 damaged)
//   qvx-save-driver check-profile     checks every file the program owns in the profile
//
// Kinds: preferences, catalog, login, images, download. The profile is $HOME (the data folder as
// the program finds it). Every check prints one line: "ok ..." or "DAMAGED ...", and lists
// leftovers (temporary files of atomic writes, ".part" files of downloads) as "litter ...".
//
// Each generation's content is known from its number, so a check can tell a whole file of some
// generation (the old or the new one) from anything else: a file cut short, mixed or empty.

#include "CatalogGenerator.h"
#include "FixtureStore.h"

#include "library/CachedUrlImage.h"
#include "net/AsyncUrl.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "store/CatalogData.h"
#include "store/StoredLogin.h"

#include <cstdio>

namespace
{
constexpr int payloadBytes = 200 * 1024;
constexpr int downloadBytes = 4 * 1024 * 1024;
constexpr int numCatalogProducts = 500;

int result (bool whole, const juce::String& text)
{
    std::printf ("%s %s\n", whole ? "ok" : "DAMAGED", text.toRawUTF8());
    return whole ? 0 : 1;
}

/** A text of about size bytes that only generation can give. */
juce::String makePayload (int generation, int size)
{
    std::string text;
    text.reserve ((size_t) size + 32);
    juce::Random random (generation);

    while (text.size() < (size_t) size)
        text += juce::String::toHexString (random.nextInt64()).toStdString() + " ";

    return juce::String (text);
}

std::string makeDownloadBody (int generation)
{
    std::string body = "generation " + std::to_string (generation) + "\n";
    body.reserve ((size_t) downloadBytes);
    juce::Random random (generation);

    while (body.size() < (size_t) downloadBytes)
        body += (char) ('a' + random.nextInt (26));

    return body;
}

juce::var makeCatalog (int generation)
{
    juce::Array<juce::var> products;

    for (int i = 0; i < numCatalogProducts; ++i)
        products.add (qvxfixture::CatalogGenerator::makeProduct (i));

    auto* catalog = new juce::DynamicObject();
    catalog->setProperty ("software", products);
    catalog->setProperty ("bundles", juce::Array<juce::var>());
    catalog->setProperty ("generation", generation);
    return juce::var (catalog);
}

/** Runs the message loop until done() or timeoutMs. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

struct DownloadWatcher : public AsyncUrl::Listener
{
    void downloadFinished (AsyncUrl*) override { finished = true; }
    void requestFailed (AsyncUrl*, const juce::String&) override { finished = true; }
    bool finished = false;
};

juce::File getDownloadTarget()
{
    return juce::File (getInstallerCacheFolder()).getChildFile ("Driver").getChildFile ("installer.zip");
}

//==============================================================================
[[noreturn]] void writeForever (const juce::String& kind)
{
    PreferenceStore::getInstance()->setPreference ("onlineMode", "true");
    std::unique_ptr<qvxfixture::FixtureStore> store;

    if (kind == "images" || kind == "download")
    {
        store = std::make_unique<qvxfixture::FixtureStore>();

        store->setFallbackHandler ([] (const qvxfixture::LoggedRequest& request) {
            if (request.path.startsWith ("/images/img-"))
            {
                juce::MemoryOutputStream png;
                juce::PNGImageFormat()
                    .writeImageToStream (qvxfixture::CatalogGenerator::makeImage (
                                             request.path.fromFirstOccurrenceOf ("img-", false, false).getIntValue()),
                                         png);
                return qvxfixture::Reply::bytes (std::string ((const char*) png.getData(), png.getDataSize()),
                                                 "image/png");
            }

            return qvxfixture::Reply::bytes (makeDownloadBody (request.field ("g").getIntValue()));
        });
    }

    // The preferences' generations go on from the one on disk (its two keys are saved one after the
    // other, and the check allows the payload to be one ahead); the other files are whole in
    // themselves, and a run starts anywhere.
    auto generation = kind == "preferences"
        ? PreferenceStore::getInstance()->getPreference ("generation").getIntValue() + 1
        : juce::Random::getSystemRandom().nextInt (1 << 20) + 1;

    for (;; ++generation)
    {
        if (kind == "preferences")
        {
            auto& preferences = *PreferenceStore::getInstance();
            preferences.setPreference ("payload", makePayload (generation, payloadBytes));
            preferences.setPreference ("generation", juce::String (generation));
        }
        else if (kind == "catalog")
        {
            writeLibraryCache (makeCatalog (generation));
        }
        else if (kind == "login")
        {
            StoredLogin::write ({ "user-" + juce::String (generation), makePayload (generation, 64) });
        }
        else if (kind == "images")
        {
            CachedUrlImage image;
            image.setSize (200, 120);
            image.lookUpImage (store->getAddress ("/images/img-" + juce::String (generation) + ".png"));
            pumpUntil ([&image] { return image.hasImage(); }, 10000);
        }
        else if (kind == "download")
        {
            AsyncUrl transfer;
            DownloadWatcher watcher;
            transfer.addListener (&watcher);
            transfer
                .download (juce::URL (store->getAddress ("/download")).withParameter ("g", juce::String (generation)),
                           getDownloadTarget());
            pumpUntil ([&watcher] { return watcher.finished; }, 30000);
        }
    }
}

//==============================================================================
/** Hidden temporary files of atomic writes and ".part" files below folder. */
juce::StringArray findLitter (const juce::File& folder)
{
    juce::StringArray litter;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();

        if ((name.startsWithChar ('.') && name.contains (".tmp-")) || name.endsWith (".part"))
            litter.add (entry.getFile().getRelativePathFrom (folder));
    }

    return litter;
}

int checkPreferences()
{
    const auto file = PreferenceStore::getPreferencesFile();

    if (! file.existsAsFile())
        return result (true, "preferences: none yet");

    const auto parsed = juce::JSON::parse (file.loadFileAsString());

    if (parsed.getDynamicObject() == nullptr)
        return result (false, "preferences: not a JSON object (" + juce::String (file.getSize()) + " bytes)");

    // The two keys are saved one after the other: a file may hold a payload one generation ahead.
    const auto generation = parsed["generation"].toString().getIntValue();
    const auto payload = parsed["payload"].toString();

    if (payload.isNotEmpty() && payload != makePayload (generation, payloadBytes)
        && payload != makePayload (generation + 1, payloadBytes))
        return result (false, "preferences: the payload is of no generation near " + juce::String (generation));

    return result (true, "preferences: generation " + juce::String (generation));
}

int checkCatalog()
{
    const juce::File file (getLibraryCacheFile());

    if (! file.existsAsFile())
        return result (true, "catalog: none yet");

    const auto text = file.loadFileAsString();
    const auto generation = (int) juce::JSON::parse (text)["generation"];

    if (text != makeLibraryCacheText (makeCatalog (generation)))
        return result (false, "catalog: " + juce::String (text.length()) + " characters that are no whole generation");

    return result (true, "catalog: generation " + juce::String (generation));
}

int checkLogin()
{
    if (! juce::File (getUserConfigFile()).existsAsFile())
        return result (true, "login: none yet");

    StoredLogin::Credentials credentials;

    if (StoredLogin::read (credentials) != StoredLogin::ReadResult::ok)
        return result (false, "login: does not decipher");

    const auto generation = credentials.username.fromFirstOccurrenceOf ("user-", false, false).getIntValue();

    if (credentials.password != makePayload (generation, 64))
        return result (false, "login: user and password of different generations");

    return result (true, "login: generation " + juce::String (generation));
}

bool isWholePng (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < 12)
        return false;

    // Every whole PNG file ends with its IEND chunk.
    static const unsigned char iend[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82 };
    const auto* end = static_cast<const unsigned char*> (data.getData()) + data.getSize() - sizeof (iend);
    const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    return std::memcmp (end, iend, sizeof (iend)) == 0 && image.isValid() && image.getWidth() > 0;
}

int checkImages()
{
    int whole = 0;
    juce::StringArray damaged;

    for (const auto& entry :
         juce::RangedDirectoryIterator (CachedUrlImage::getCacheFolder(), false, "*", juce::File::findFiles))
    {
        if (entry.getFile().getFileName().startsWithChar ('.'))
            continue;

        if (isWholePng (entry.getFile()))
            ++whole;
        else
            damaged.add (entry.getFile().getFileName());
    }

    return result (damaged.isEmpty(),
                   "images: " + juce::String (whole) + " whole"
                       + (damaged.isEmpty() ? juce::String() : ", damaged: " + damaged.joinIntoString (" ")));
}

int checkDownload()
{
    const auto target = getDownloadTarget();

    if (! target.existsAsFile())
        return result (true, "download: none yet");

    juce::MemoryBlock data;
    target.loadFileAsData (data);
    const std::string bytes ((const char*) data.getData(), data.getSize());
    const auto generation = std::atoi (bytes.c_str() + std::min<size_t> (bytes.size(), 11));

    if (bytes != makeDownloadBody (generation))
        return result (false, "download: " + juce::String ((int) bytes.size()) + " bytes that are no whole generation");

    return result (true, "download: generation " + juce::String (generation));
}

int check (const juce::String& kind)
{
    int status = 0;

    if (kind == "preferences" || kind == "profile")
        status |= checkPreferences();

    if (kind == "catalog")
        status |= checkCatalog();

    if (kind == "login")
        status |= checkLogin();

    if (kind == "images" || kind == "profile")
        status |= checkImages();

    if (kind == "download")
        status |= checkDownload();

    if (kind == "profile")
    {
        // The program's own catalog: whatever generation, it must parse to a catalog.
        const juce::File cache (getLibraryCacheFile());
        const auto catalogWhole = ! cache.existsAsFile() || isJsonObject (parseCatalogText (cache.loadFileAsString()));
        status |=
            result (catalogWhole, "catalog cache: " + juce::String (cache.existsAsFile() ? "parses" : "none yet"));
    }

    const auto litter = findLitter (juce::File (getClientDataFolder()));

    if (! litter.isEmpty())
        std::printf ("litter %d: %s\n", litter.size(), litter.joinIntoString (" | ").toRawUTF8());

    return status;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray kinds { "preferences", "catalog", "login", "images", "download" };
    const juce::String mode (argc > 1 ? argv[1] : ""), kind (argc > 2 ? argv[2] : "");

    if (! ((mode == "write" || mode == "check") && kinds.contains (kind)) && mode != "check-profile")
    {
        std::fprintf (stderr, "usage: qvx-save-driver write|check %s | check-profile\n",
                      kinds.joinIntoString ("|").toRawUTF8());
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File (getClientDataFolder()).createDirectory();

    if (mode == "write")
        writeForever (kind);

    const auto status = check (mode == "check-profile" ? "profile" : kind);
    PreferenceStore::deleteInstance();
    return status;
}
