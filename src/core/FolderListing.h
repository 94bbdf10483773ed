#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <memory>

/** The names in one folder as the bytes they are (readdir), "." and ".." left out.

    JUCE's own listing makes text of every name, taking bytes that are no UTF-8 unchecked, and skips
    every name of dots only ("..."), so a folder holding one could never be emptied; this one leaves
    judging a name to its caller. It opens one descriptor of its own for as long as it lives. */
class FolderListing
{
public:
    /** Lists the folder that folderFd is open on, from its start; folderFd stays the caller's. */
    explicit FolderListing (int folderFd);

    /** Lists the folder at folder's path (a link in its place is followed: the path is the caller's
        to choose). */
    explicit FolderListing (const juce::File& folder);

    ~FolderListing();

    /** False when the folder could not be opened for listing (errno says why). */
    bool isOpen() const noexcept { return listing != nullptr; }

    /** The next entry: its d_name and its d_type (DT_DIR, DT_REG, DT_LNK, ..., or DT_UNKNOWN where
        the file system does not say). nullptr at the end of the folder, and when it cannot be read
        on (failed() is then true). The entry stays valid until the next call. */
    const dirent* next();

    /** True when reading the folder stopped at an error before its end. */
    bool failed() const noexcept { return readError; }

private:
    struct Closer
    {
        void operator() (DIR* opened) const noexcept;
    };

    void openFrom (int folderFd, const char* path);

    std::unique_ptr<DIR, Closer> listing;
    bool readError = false;

    JUCE_DECLARE_NON_COPYABLE (FolderListing)
};
