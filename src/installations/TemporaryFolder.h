#pragma once

#include "core/AtomicFile.h"
#include "core/FileDescriptor.h"

/** A new, empty folder of its own (made with mkdtemp: a fresh name that nobody else can have made,
    readable by its owner only), removed with everything in it when the object goes, on every
    path (removeTree), unless the program is ending: then what is left stays for removeLeftOvers at
    a later start. While the object lives it holds a lock on its folder, which tells
    removeLeftOvers of any process that the folder is in use. */
class TemporaryFolder
{
public:
    /** prefix starts the folder's name, e.g. "qvx-install"; the folder is made in parent, by
        default the system's temporary folder ($TMPDIR or /tmp). */
    explicit TemporaryFolder (const juce::String& prefix,
                              const juce::File& parent = juce::File::getSpecialLocation (juce::File::tempDirectory));
    ~TemporaryFolder();

    /** False when no folder could be made. */
    bool exists() const noexcept { return folder != juce::File(); }

    const juce::File& getFolder() const noexcept { return folder; }

    /** Removes the folders of this kind (prefix + "-" + the six letters or digits of mkdtemp) in
        parent that a program killed in the middle of its work left behind: only real folders of
        this user, only those whose lock nobody holds (a running copy's, whatever its home), and
        only those not changed for olderThanMs (one that is being made has no lock yet). Stops
        between entries when shouldStop says so, leaving the rest for the next start. Returns how
        many were removed whole. */
    static int removeLeftOvers (const juce::String& prefix,
                                const juce::File& parent = juce::File::getSpecialLocation (juce::File::tempDirectory),
                                juce::int64 olderThanMs = staleTemporaryFileAgeMs,
                                const StopCheck& shouldStop = shouldWorkStop);

private:
    juce::File folder;
    FileDescriptor lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemporaryFolder)
};
