#pragma once

#include "core/ProgramEnding.h"

#include <juce_core/juce_core.h>

/** How a walk over a folder tree ended. */
enum class WalkOutcome
{
    finished, // every entry visited
    stopped,  // shouldStop answered true: the rest was left as it is
    failed    // every entry visited that could be, but a folder could not be read or a visit failed
};

/** What a walk does with the entries it meets. Each comes as the open folder that holds it and its
    name as the bytes it is: a tree is walked relative to open folders, never by paths, so its depth
    is no limit (a path longer than PATH_MAX cannot be opened, one folder at a time can) and a link
    swapped in on the way is never followed. */
class FolderTreeVisitor
{
public:
    virtual ~FolderTreeVisitor() = default;

    /** An entry that is no folder: a file, a link (never followed), a socket, a FIFO, a device.
        False when what the visit does with it failed. */
    virtual bool visitEntry (int folderFd, const char* name) = 0;

    /** A folder in parentFd, after everything in it was visited. */
    virtual bool leaveFolder (int parentFd, const char* name)
    {
        juce::ignoreUnused (parentFd, name);
        return true;
    }
};

/** Walks everything below the open folder folderFd (which stays the caller's), depth first: each
    folder's entries in turn, and a folder's own entries before leaveFolder tells of it. A folder is
    entered only as what it is (O_NOFOLLOW), so a link is an entry, never a way elsewhere.

    shouldStop is asked before each entry, and while a folder is listed; when it answers true the
    walk stops at once and leaves the rest. A folder that cannot be opened or read, and a visit that
    fails, make the outcome failed, and the walk goes on with the rest. Each folder's names are read
    in one go when it is entered; at most a few descriptors are open however deep the tree is
    (macOS gives a program 256), the way back up to a folder whose descriptor was let go checked
    to lead to that very folder. */
WalkOutcome walkFolderTree (int folderFd, FolderTreeVisitor& visitor, const StopCheck& shouldStop = shouldWorkStop);

/** Removes the entry name of the open folder parentFd: a folder with everything in it, anything
    else (a link, a socket, a FIFO) as itself. The one way the program removes a tree: relative to
    open folders, so what one walk made another can remove however long its paths, and stoppable
    between entries. finished when nothing of that name is left (also when there was nothing). */
WalkOutcome removeTreeAt (int parentFd, const char* name, const StopCheck& shouldStop = shouldWorkStop);

/** removeTreeAt for the entry at path; its parent folder is opened by path (a link on the way
    there is followed, as for any path the caller names), the entry itself never. */
WalkOutcome removeTree (const juce::File& path, const StopCheck& shouldStop = shouldWorkStop);
