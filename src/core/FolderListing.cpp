#include "core/FolderListing.h"

#include "core/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

void FolderListing::Closer::operator() (DIR* opened) const noexcept
{
    ::closedir (opened);
}

FolderListing::FolderListing (int folderFd)
{
    // A descriptor of its own ("." again): one made with dup() would share the caller's place in
    // the folder, so a second listing of the same folder would start where the first stopped.
    openFrom (folderFd, ".");
}

FolderListing::FolderListing (const juce::File& folder)
{
    openFrom (AT_FDCWD, folder.getFullPathName().toRawUTF8());
}

FolderListing::~FolderListing() = default;

void FolderListing::openFrom (int folderFd, const char* path)
{
    FileDescriptor fd (::openat (folderFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (! fd.isValid())
        return;

    // closedir() closes the descriptor from here on.
    listing.reset (::fdopendir (fd.get()));

    if (listing != nullptr)
        fd.release();
}

const dirent* FolderListing::next()
{
    if (listing == nullptr || readError)
        return nullptr;

    for (;;)
    {
        // readdir() answers nullptr at the end and after an error alike; only errno tells them apart.
        errno = 0;
        const auto* entry = ::readdir (listing.get());

        if (entry == nullptr)
        {
            readError = errno != 0;
            return nullptr;
        }

        const auto* name = entry->d_name;

        if (std::strcmp (name, ".") != 0 && std::strcmp (name, "..") != 0)
            return entry;
    }
}
