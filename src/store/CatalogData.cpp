#include "store/CatalogData.h"

#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
#include "core/JsonText.h"
#include "records/InstallationKeys.h"
#include "settings/DataFolders.h"

#include <QvxResources.h>

#include <future>
#include <mutex>
#include <utility>

namespace
{
/** Keys of the catalog's top level that describe the store, not the products: the cached copy must
    not make a later offline start believe it knows the store's state. */
const char* const storeStateKeys[] = { "apiVersion", "apiStatus", "minClientVersion", "latestClientVersion" };

/** Collects the cache text up to a limit. JUCE's formatter has no way to stop, so the first write
    past the limit throws TooLong out of it: an overlong text costs no more than the limit, and is
    never held whole. The formatter ends its lines with the stream's new-line text, CR LF. */
class BoundedCacheText final : public juce::OutputStream
{
public:
    struct TooLong
    {
    };

    explicit BoundedCacheText (size_t maxBytes)
        : limit (maxBytes)
    {
        setNewLineString ("\r\n");
    }

    juce::String getText() const { return text.toUTF8(); }

    /** Writes the text to file, from where it was collected: a copy of a catalog's cache text can
        be a hundred megabytes. */
    bool writeTo (const juce::File& file) const
    {
        return writeFileAtomically (file, text.getData(), text.getDataSize());
    }

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) text.getDataSize(); }

    bool write (const void* data, size_t numBytes) override
    {
        reserve (numBytes);
        return text.write (data, numBytes);
    }

    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override
    {
        reserve (numTimesToRepeat);
        return text.writeRepeatedByte (byte, numTimesToRepeat);
    }

private:
    void reserve (size_t numBytes)
    {
        if (numBytes > limit - text.getDataSize())
            throw TooLong();
    }

    juce::MemoryOutputStream text;
    const size_t limit;
};

/** Formats into out the text "library.conf" holds for catalog (see makeLibraryCacheText); false
    when the catalog is no object or the text would pass out's limit. */
bool formatLibraryCache (const juce::var& catalog, BoundedCacheText& out)
{
    auto* source = catalog.getDynamicObject();

    if (source == nullptr)
        return false;

    // Keys go only from the top level and from the records, so only they are copied; what the
    // records hold is shared and only read. A deep copy of a large catalog would take as much
    // memory again while its cache is written.
    auto* object = new juce::DynamicObject (*source);
    const juce::var copy (object);

    for (auto* list : { "software", "bundles" })
    {
        if (auto* records = catalog[list].getArray())
        {
            juce::Array<juce::var> copiedRecords;
            copiedRecords.ensureStorageAllocated (records->size());

            for (auto& record : *records)
                if (auto* recordObject = record.getDynamicObject())
                    copiedRecords.add (juce::var (new juce::DynamicObject (*recordObject)));
                else
                    copiedRecords.add (record);

            object->setProperty (list, copiedRecords);
        }
    }

    for (auto* key : storeStateKeys)
        object->removeProperty (key);

    removeInstallationKeys (copy);
    object->setProperty ("sessionEnd", juce::String());
    object->setProperty ("authenticated", 0);

    try
    {
        juce::JSON::writeToStream (out, copy);
    }
    catch (const BoundedCacheText::TooLong&)
    {
        return false;
    }

    return true;
}
} // namespace

int countCatalogEntries (const juce::String& text)
{
    int count = 0;
    int depth = 0;
    bool inList = false; // the value being read at depth 2 is a list

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        // A string is skipped whole, with its escapes; JSON as we read it may quote with either mark.
        if (c == '"' || c == '\'')
        {
            while (*++p != c)
                if (*p == 0 || (*p == '\\' && *++p == 0))
                    return count;

            continue;
        }

        if (c == '[' || c == '{')
        {
            if (++depth == 2)
            {
                inList = c == '[';
                count += inList ? 1 : 0;
            }
        }
        else if (c == ']' || c == '}')
        {
            // The reader ignores whatever follows the top value.
            if (--depth <= 0)
                break;
        }
        else if (c == ',' && depth == 2 && inList)
        {
            ++count;
        }
    }

    return count;
}

bool isJsonObject (const juce::var& value)
{
    // An array is an "object" to juce::var too; a catalog must be a real JSON object.
    return value.getDynamicObject() != nullptr;
}

juce::var parseBuiltInCatalog()
{
    const auto text = juce::String::fromUTF8 (QvxResources::BuiltInCatalog_json, QvxResources::BuiltInCatalog_jsonSize);
    return parseCatalogText (text);
}

juce::var parseCatalogText (const juce::String& text)
{
    if (countCatalogEntries (text) > maxCatalogEntries)
        return {};

    juce::var parsed;

    if (parseJsonText (text, parsed).failed() || ! isJsonObject (parsed))
        return {};

    // Freshly parsed, so nothing else shares its objects: no copy is needed.
    removeInstallationKeys (parsed);
    return parsed;
}

juce::var loadCatalog()
{
    const juce::File cacheFile (getLibraryCacheFile());

    // A cache longer than the program writes comes from elsewhere (an older version, an edit):
    // reading and parsing hundreds of megabytes would hold up every start, for a copy that the
    // next catalog answer replaces anyway. Such a file, or anything but a regular file, is not
    // read at all.
    if (const auto text = readTextFileUpTo (cacheFile, maxLibraryCacheBytes); text.wasRead())
    {
        auto cached = parseCatalogText (text.content);

        if (isJsonObject (cached))
            return cached;
    }

    // The built-in catalog is parsed only when there is no cache to start from.
    return parseBuiltInCatalog();
}

namespace
{
struct StartCatalog
{
    std::mutex lock;
    std::future<juce::var> loading;
    bool loaded = false;
    std::function<void()> onLoaded;
};

StartCatalog& getStartCatalog()
{
    static StartCatalog startCatalog;
    return startCatalog;
}
} // namespace

void startLoadingStartCatalog (std::function<juce::var()> load)
{
    auto& start = getStartCatalog();
    const std::lock_guard<std::mutex> lock (start.lock);

    if (start.loading.valid())
        return;

    start.loaded = false;
    start.loading = std::async (std::launch::async, [&start, load = std::move (load)] {
        auto catalog = load();
        std::function<void()> onLoaded;

        {
            const std::lock_guard<std::mutex> loadedLock (start.lock);
            start.loaded = true;
            onLoaded = std::exchange (start.onLoaded, nullptr);
        }

        if (onLoaded != nullptr)
            onLoaded();

        return catalog;
    });
}

bool whenStartCatalogLoaded (std::function<void()> onLoaded)
{
    auto& start = getStartCatalog();
    const std::lock_guard<std::mutex> lock (start.lock);

    if (! start.loading.valid() || start.loaded)
        return false;

    start.onLoaded = std::move (onLoaded);
    return true;
}

juce::var takeStartCatalog()
{
    std::future<juce::var> loading;

    {
        auto& start = getStartCatalog();
        const std::lock_guard<std::mutex> lock (start.lock);
        loading = std::move (start.loading);
    }

    return loading.valid() ? loading.get() : loadCatalog();
}

juce::String makeLibraryCacheText (const juce::var& catalog, size_t maxBytes)
{
    BoundedCacheText out (maxBytes);
    return formatLibraryCache (catalog, out) ? out.getText() : juce::String();
}

bool writeLibraryCache (const juce::var& catalog, size_t maxBytes)
{
    if (! isJsonObject (catalog))
        return false;

    const juce::File cacheFile (getLibraryCacheFile());

    if (! cacheFile.getParentDirectory().createDirectory())
        return false;

    // Too long to cache: the previous cache stays, as after any write that fails.
    BoundedCacheText out (maxBytes);
    return formatLibraryCache (catalog, out) && out.writeTo (cacheFile);
}
