#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <string>

/** Keeps the image cache (CachedUrlImage::getCacheFolder) to the images of the catalog in use. A
    copy is named after its image's address, so a catalog whose addresses changed (a new host, a
    new image) would add all its images to those of the catalogs before it, start after start; its
    old copies are never read again.

    The copies that no product or bundle of a catalog answer names go after that answer, and only
    then: the catalog a start reads from its cache or from the program is the store's last answer
    or none, and offline (no answer) the copies are all the images the rows will have. */
namespace ProductImageCache
{
/** True when name (the bytes of a file name) is that of a cache copy: 32 lower-case hexadecimal
    digits, ".", and "png" or "jpg" in any case. The temporary files of a write under way
    (AtomicFile.h) are named otherwise. */
bool isCopyName (const char* name);

/** The names of the cache copies of catalog's images: those of the "productImage" addresses of its
    products and bundles. */
std::set<std::string> getCopyNames (const juce::StringArray& imageAddresses);

/** The "productImage" addresses of catalog's products ("software") and bundles. Message thread (the
    rows share the records). */
juce::StringArray getImageAddresses (const juce::var& catalog);

/** Deletes from folder the cache copies (isCopyName) whose name is not among keptNames, and returns
    how many went. Only regular files directly in folder go: links (never followed), folders and
    anything else stay, as do files of any other name. A folder that is itself a link is left
    alone. Stops between two files when the calling thread is asked to end. Any thread. */
int removeCopiesNotNamed (const juce::File& folder, const std::set<std::string>& keptNames);

/** After a catalog answer of the store: deletes the copies in the cache folder that catalog does
    not name, on the ImageWorker's thread, after the images queued there before (a folder of
    thousands of copies takes a while; the program's end stops it between two files). A removal that
    is still waiting for its turn gives way to this one. Message thread. */
void keepOnlyImagesOf (const juce::var& catalog);
} // namespace ProductImageCache
