#pragma once

#include <juce_core/juce_core.h>

/** A new, empty folder of its own (made with mkdtemp: a fresh name that nobody else can have made,
    readable by its owner only), removed with everything in it when the object goes, on every
    path. */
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

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemporaryFolder)
};
