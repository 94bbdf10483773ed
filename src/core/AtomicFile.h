#pragma once

#include <juce_core/juce_core.h>

/** Writes a file that the program owns so that a crash or a full disk never leaves half a file.

    The bytes go to a new temporary file in the target's own folder, are flushed to the disk and
    only then renamed over the target in one step. On any failure the temporary file is removed and
    the previous target (if any) is left exactly as it was. The folder must exist.

    permissions are the mode bits the new file gets (0600 for files only their owner may read).

    A write that was cut off (the program killed or crashed in the middle) leaves its temporary file
    behind; after each successful write the leftovers of earlier writes of the same target go
    (removeLeftoverTemporaryFiles).
*/
bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes, int permissions = 0644);

bool writeFileAtomically (const juce::File& target, const juce::String& text, int permissions = 0644);

/** Removes the temporary files that interrupted writes of target left in its folder (hidden
    siblings ".<name>.tmp-XXXXXX"), of those last changed at least minimumAgeMs ago: a younger one
    may belong to a write still in progress. Nothing else in the folder is touched. */
void removeLeftoverTemporaryFiles (const juce::File& target, int minimumAgeMs = 10000);

/** Moves a finished file over its target in one step (rename(2)); false when that fails. Unlike
    juce::File::moveFileTo this never deletes the target first, so there is no moment without it. */
bool replaceFileAtomically (const juce::File& source, const juce::File& target);
