#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** What the file system says of a path, in one stat (or lstat) call, with the modification time to
    the millisecond: JUCE's file times on Linux have whole seconds only, which would hide a change
    made within the second of the last one. */
struct FileStatus
{
    enum class Kind
    {
        missing, // nothing there, or nothing that can be looked at
        file,    // a regular file
        folder,
        other // a symbolic link (not followed), a device, a pipe, a socket
    };

    /** The path's status; followLinks: a symbolic link counts as what it points to (stat), or as a
        link (lstat, for a name that is not ours to follow). */
    static FileStatus of (const juce::File& file, bool followLinks);

    /** The status of the entry name of the open folder folderFd, the entry itself (a link as a
        link): for a walk relative to open folders. */
    static FileStatus at (int folderFd, const char* name);

    /** True when both paths lead to one and the same file or folder (links followed): the same
        device and inode, however differently the paths are spelt. False when either is missing. */
    static bool isSameFile (const juce::File& a, const juce::File& b);

    Kind kind = Kind::missing;
    uid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;

    /** Milliseconds since 1970; -1 while missing. */
    juce::int64 modifiedMs = -1;
};

/** Deletes what stands at file's path as juce::File::deleteFile does (a folder only when it is
    empty, a symbolic link as the link), but knows a folder by its kind: JUCE takes every mode with
    the folder's bit for a folder, which a socket's and a block device's have too, and so can delete
    neither. True when nothing is there afterwards. */
bool deleteFileEntry (const juce::File& file);
