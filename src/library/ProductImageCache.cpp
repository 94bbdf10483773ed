#include "library/ProductImageCache.h"

#include "core/FileDescriptor.h"
#include "core/FileStatus.h"
#include "core/FolderListing.h"
#include "library/CachedUrlImage.h"
#include "library/ImageWorker.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ProductImageCache
{
namespace
{
constexpr size_t digestLength = 32; // an MD5 in hexadecimal

bool isLowerHex (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

/** The address of the removal's jobs on the worker (a removal stands for itself, not for a view). */
const char removalOwner = 0;
} // namespace

bool isCopyName (const char* name)
{
    if (std::strlen (name) != digestLength + 4 || name[digestLength] != '.')
        return false;

    for (size_t i = 0; i < digestLength; ++i)
        if (! isLowerHex (name[i]))
            return false;

    const auto* extension = name + digestLength + 1;
    return ::strcasecmp (extension, "png") == 0 || ::strcasecmp (extension, "jpg") == 0;
}

std::set<std::string> getCopyNames (const juce::StringArray& imageAddresses)
{
    std::set<std::string> names;

    for (const auto& address : imageAddresses)
        if (const auto name = CachedUrlImage::getCacheFileName (address); name.isNotEmpty())
            names.insert (name.toStdString());

    return names;
}

juce::StringArray getImageAddresses (const juce::var& catalog)
{
    juce::StringArray addresses;

    for (const auto* list : { "software", "bundles" })
        if (const auto* records = catalog[list].getArray())
            for (const auto& record : *records)
                addresses.add (record["productImage"].toString());

    return addresses;
}

int removeCopiesNotNamed (const juce::File& folder, const std::set<std::string>& keptNames)
{
    // Opened without following a link, and every name below taken relative to what was opened: a
    // link in the folder's place, or one swapped in meanwhile, leads out of the data folder.
    const FileDescriptor folderFd (
        ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FolderListing listing (folderFd.get());
    int removed = 0;

    while (! juce::Thread::currentThreadShouldExit())
    {
        const auto* entry = listing.next();

        if (entry == nullptr)
            break;

        const auto* name = entry->d_name;

        if (! isCopyName (name) || keptNames.count (name) > 0)
            continue;

        // A link goes nowhere and stays; unlinkat never removes a folder.
        if (FileStatus::at (folderFd.get(), name).kind == FileStatus::Kind::file
            && ::unlinkat (folderFd.get(), name, 0) == 0)
            ++removed;
    }

    return removed;
}

void keepOnlyImagesOf (const juce::var& catalog)
{
    auto* worker = ImageWorker::getInstance();
    worker->withdraw (&removalOwner);

    // The addresses are read here, where the records are; their names are made on the worker.
    worker->add (&removalOwner, [folder = CachedUrlImage::getCacheFolder(), addresses = getImageAddresses (catalog)] {
        removeCopiesNotNamed (folder, getCopyNames (addresses));
    });
}
} // namespace ProductImageCache
