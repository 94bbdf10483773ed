/*
 * Checks how stale product-image copies are cleared from the image cache folder. A CacheFolder
 * fills a folder with copies of kept and dropped addresses, unfinished writes, a link, a
 * subfolder, a pipe and look-alike names, and records for each entry whether it should survive.
 * removeCopiesNotNamed then runs with the names from getCopyNames, and the folder is checked entry
 * by entry. Other tests pin down the names isCopyName accepts and which catalog entries give
 * addresses. Through the main component harness, they also check when the program queues the
 * removal on the ImageWorker after a store answer, and when it queues none.
 */
#include "library/ProductImageCache.h"

#include "library/CachedUrlImage.h"
#include "library/ImageWorker.h"
#include "settings/DataFolders.h"
#include "support/MainComponentHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProductImageCache;

namespace
{
// Goes through CachedUrlImage so that every fixture name is exactly the one the cache itself would
// write for that address.
juce::String copyNameOf (const juce::String& address)
{
    return CachedUrlImage::getCacheFileName (address);
}

/** A cache folder as the program leaves it, with what no image write of ours makes beside the
    copies: each entry's name, and whether a removal that keeps only kept's images leaves it. */
struct CacheFolder
{
    // Each kept address maps to true and the three old ones to false, so countGoing gives 3 for a
    // fresh folder.
    CacheFolder (const juce::File& imagesFolder, const juce::StringArray& kept)
        : folder (imagesFolder)
    {
        folder.createDirectory();
        outsideFile.replaceWithText ("not the cache's");

        for (const auto& address : kept)
            add (copyNameOf (address), true);

        // Reused below as the base of a temporary name, a file inside the subfolder, an upper-case
        // name and a longer name, so that names derived from a removed copy are shown to stay.
        const auto gone = copyNameOf ("https://old.example/images/reverb.png");
        add (gone, false);
        add (copyNameOf ("https://old.example/images/comp.jpg"), false);
        add (copyNameOf ("https://old.example/images/EQ.PNG"), false);

        // A write under way: its temporary file stays, whatever copy it becomes.
        add ("." + gone + ".tmp-a1B2c3", true);
        add ("." + copyNameOf ("https://old.example/other.png") + ".tmp-Zz9999", true);

        // Named like copies, but no file the program writes: a link out of the folder (not
        // followed, its target untouched), a folder with a file in it, a pipe.
        const auto link = copyNameOf ("https://old.example/link.png");
        // The link's target is outsideFile, whose text getWrongEntries checks afterwards to show
        // that the removal did not write through the link.
        EXPECT_EQ (::symlink (outsideFile.getFullPathName().toRawUTF8(),
                              folder.getChildFile (link).getFullPathName().toRawUTF8()),
                   0);
        // Set directly rather than through add, which would write a regular file over the link;
        // the same holds for the folder and the pipe below.
        expected[link] = true;

        const auto subFolder = copyNameOf ("https://old.example/folder.png");
        folder.getChildFile (subFolder).createDirectory();
        folder.getChildFile (subFolder).getChildFile (gone).replaceWithText ("inside");
        expected[subFolder] = true;

        const auto pipe = copyNameOf ("https://old.example/pipe.jpg");
        EXPECT_EQ (::mkfifo (folder.getChildFile (pipe).getFullPathName().toRawUTF8(), 0600), 0);
        expected[pipe] = true;

        // Not named like a copy.
        add ("notes.txt", true);
        add (gone.toUpperCase(), true);
        add (gone + ".png", true);
    }

    /** For a removal that should not happen. */
    void expectEverythingToStay()
    {
        // Flips every entry to staying, so countGoing drops to 0 and getWrongEntries reports any
        // removal at all.
        for (auto& entry : expected)
            entry.second = true;
    }

    void add (const juce::String& name, bool stays)
    {
        folder.getChildFile (name).replaceWithText ("image bytes");
        expected[name] = stays;
    }

    /** The entries that are where they should not be, or gone where they should stay. */
    juce::StringArray getWrongEntries() const
    {
        juce::StringArray wrong;

        for (const auto& [name, stays] : expected)
        {
            struct stat status;
            // lstat does not follow links, so the link counts as present by itself whatever its
            // target.
            const auto there = ::lstat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &status) == 0;

            if (there != stays)
                wrong.add (name + (there ? " stayed" : " went"));
        }

        if (outsideFile.loadFileAsString() != "not the cache's")
            wrong.add ("the link's target changed");

        return wrong;
    }

    int countGoing() const
    {
        int count = 0;

        for (const auto& entry : expected)
            count += entry.second ? 0 : 1;

        return count;
    }

    juce::File folder;
    juce::File outsideFile { folder.getSiblingFile ("outside.png") };
    std::map<juce::String, bool> expected; // name, and whether it stays
};

// The last entry is a bare file name with no scheme; it still gets a copy name and is kept like
// the full addresses.
const juce::StringArray keptAddresses { "https://store.example/images/tidewater.png",
                                        "https://store.example/images/ferrule.JPG", "quillon.png" };

/** Runs job on the ImageWorker after whatever it was given before, and waits until it has run. */
bool runOnWorkerAfterItsJobs (std::function<void()> job = [] {})
{
    // Shared with the job so the flag outlives this call if pumpUntil gives up before the worker
    // reaches the job.
    auto done = std::make_shared<std::atomic<bool>> (false);
    ImageWorker::getInstance()->add (&done, [job, done] {
        job();
        *done = true;
    });
    // False when the wait times out before the job has run.
    return qvxtest::pumpUntil ([done] { return done->load(); });
}
} // namespace

TEST (ProductImageCache, OnlyCopiesNoProductNamesGoAndNothingElse)
{
    qvxtest::ScratchFolder scratch;
    CacheFolder cache (scratch / "images", keptAddresses);

    // The returned count is the number of entries removed, here the three old copies.
    EXPECT_EQ (removeCopiesNotNamed (cache.folder, getCopyNames (keptAddresses)), cache.countGoing());
    EXPECT_EQ (cache.getWrongEntries().joinIntoString (", "), "");
    EXPECT_EQ (cache.countGoing(), 3);

    // Nothing left to remove, and a folder that is not there removes nothing.
    EXPECT_EQ (removeCopiesNotNamed (cache.folder, getCopyNames (keptAddresses)), 0);
    // A folder that does not exist, with no names kept, still removes nothing.
    EXPECT_EQ (removeCopiesNotNamed (scratch / "missing", {}), 0);
}

TEST (ProductImageCache, AFolderThatIsALinkAndAThreadThatEndsRemoveNothing)
{
    qvxtest::ScratchFolder scratch;
    CacheFolder elsewhere (scratch / "elsewhere", {});
    const auto link = scratch / "images";
    ASSERT_EQ (::symlink (elsewhere.folder.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    // The link itself is given as the folder, and even with no names kept, the old copy in its
    // target stays.
    EXPECT_EQ (removeCopiesNotNamed (link, {}), 0);
    EXPECT_TRUE (link.getChildFile (copyNameOf ("https://old.example/images/reverb.png")).existsAsFile());

    // The program's end stops the removal between two files.
    struct Ending final : juce::Thread
    {
        explicit Ending (const juce::File& f)
            : juce::Thread ("ending")
            , folder (f)
        {
        }

        void run() override
        {
            // Exit is asked for before the call, so the check between files stops it at once;
            // removed starts at -1, so 0 shows the call returned.
            signalThreadShouldExit();
            removed = removeCopiesNotNamed (folder, {});
        }

        juce::File folder;
        std::atomic<int> removed { -1 };
    } ending (elsewhere.folder);

    ASSERT_TRUE (ending.startThread());
    ASSERT_TRUE (ending.waitForThreadToExit (5000));
    EXPECT_EQ (ending.removed, 0);
    EXPECT_TRUE (link.getChildFile (copyNameOf ("https://old.example/images/reverb.png")).existsAsFile());
}

TEST (ProductImageCache, CopyNamesAndTheAddressesOfACatalog)
{
    // 32 lower-case hex digits plus a png or jpg extension, the extension in any case.
    for (const auto* name : { "0123456789abcdef0123456789abcdef.png", "0123456789abcdef0123456789abcdef.JPG",
                              "0123456789abcdef0123456789abcdef.Png" })
        EXPECT_TRUE (isCopyName (name)) << name;

    // Rejected in turn: upper-case hex, 31 digits, gif, a temporary suffix, the dotted temporary
    // form, a missing dot, and the empty and dot names.
    for (const auto* name :
         { "0123456789ABCDEF0123456789abcdef.png", "0123456789abcdef0123456789abcde.png",
           "0123456789abcdef0123456789abcdef.gif", "0123456789abcdef0123456789abcdef.png.tmp",
           ".0123456789abcdef0123456789abcdef.png.tmp-abcdef", "0123456789abcdef0123456789abcdefxpng", "", "." })
        EXPECT_FALSE (isCopyName (name)) << name;

    const auto catalog = juce::JSON::parse (R"({
        "software": [ { "productImage": "https://a.example/a.png" }, { "title": "no image" }, 7 ],
        "bundles": [ { "productImage": "https://a.example/b.jpg" }, { "productImage": "https://a.example/c.gif" } ],
        "other": [ { "productImage": "https://a.example/d.png" } ] })");

    // Only software and bundles count, and each entry in them yields a string: the titled entry
    // and the 7 each give an empty one, hence three spaces between a.png and b.jpg; "other" gives
    // nothing.
    EXPECT_EQ (getImageAddresses (catalog).joinIntoString (" "),
               "https://a.example/a.png   https://a.example/b.jpg https://a.example/c.gif");

    // Of those five strings, the empty ones and the gif give no copy name, leaving 2.
    const auto names = getCopyNames (getImageAddresses (catalog));
    EXPECT_EQ (names.size(), 2u);
    EXPECT_EQ (names.count (copyNameOf ("https://a.example/b.jpg").toStdString()), 1u);
    EXPECT_EQ (getImageAddresses (juce::var()).size(), 0);
}

//==============================================================================
namespace
{
class ProductImageCacheGui : public qvxtest::MainComponentHarness
{
protected:
    static juce::StringArray builtInAddresses() { return getImageAddresses (catalog()); }
};
} // namespace

TEST_F (ProductImageCacheGui, ACatalogAnswerKeepsTheCopiesOfItsImagesAlone)
{
    // The catalog must be large enough that its images fill a realistic folder.
    ASSERT_GE (builtInAddresses().size(), 13);
    CacheFolder cache (CachedUrlImage::getCacheFolder(), builtInAddresses());

    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));
    // One request to the library endpoint shows the answer arrived and was handled.
    ASSERT_EQ (requestsTo ("/api/library.php").size(), 1u);

    // The removal was queued with the answer, ahead of this.
    ASSERT_TRUE (runOnWorkerAfterItsJobs());
    EXPECT_EQ (cache.getWrongEntries().joinIntoString (", "), "");
}

TEST_F (ProductImageCacheGui, NoStoreAnswerWithProductsRemovesAnything)
{
    struct Case
    {
        const char* what;
        bool online;
        bool cachedCatalog;
    };

    const Case cases[] = {
        { "offline, the built-in catalog", false, false },
        { "offline, the cached catalog", false, true },
        { "an answer that lists no products", true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts without a cached catalog or image folder, so nothing carries over from
        // the last one.
        juce::File (getLibraryCacheFile()).deleteFile();
        CachedUrlImage::getCacheFolder().deleteRecursively();
        preferences().setPreference ("onlineMode", c.online ? "true" : "false");

        // The catalog answers so far named nothing of what the folder holds.
        if (c.cachedCatalog)
        {
            auto cached = catalog();
            // The cached catalog names one new image, so none of the folder's entries is among its
            // copies.
            cached["software"][0].getDynamicObject()->setProperty ("productImage", "https://new.example/new.png");
            const juce::File cacheFile (getLibraryCacheFile());
            ASSERT_TRUE (cacheFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (cacheFile.replaceWithText (juce::JSON::toString (cached)));
        }

        // An active answer with no products, which must not count as a catalog that drops
        // everything.
        store.setReply ("/api/library.php", qvxfixture::Reply::json (juce::JSON::parse (R"({"apiStatus":"active"})")));
        CacheFolder cache (CachedUrlImage::getCacheFolder(), {});
        cache.expectEverythingToStay();

        auto& m = start();
        ASSERT_TRUE (waitForIdle (m));
        EXPECT_EQ (requestsTo ("/api/library.php").size(), c.online ? 1u : 0u);
        ASSERT_TRUE (runOnWorkerAfterItsJobs());
        EXPECT_EQ (cache.getWrongEntries().joinIntoString (", "), "");

        // Dropping the main component lets the next case call start() afresh, and clearing the
        // requests restarts the count checked above.
        main = nullptr;
        store.clearRequests();
    }
}
