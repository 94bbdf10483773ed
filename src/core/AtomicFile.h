#pragma once

#include "core/ProgramEnding.h"

#include <juce_core/juce_core.h>

#include <string_view>

/** Writes a file that the program owns so that a crash or a full disk never leaves half a file.

    The bytes go to a new temporary file in the target's own folder, are flushed to the disk and
    only then renamed over the target in one step. On any failure the temporary file is removed and
    the previous target (if any) is left exactly as it was. The folder must exist.

    permissions are the mode bits the new file gets (0600 for files only their owner may read).
*/
bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes, int permissions = 0644);

bool writeFileAtomically (const juce::File& target, const juce::String& text, int permissions = 0644);

/** True when name (its bytes, as a folder lists them) is that of a temporary file of
    writeFileAtomically: "." + the target's name + ".tmp-" + the six letters or digits that mkstemp
    puts there. */
bool isAtomicWriteTemporaryName (std::string_view name);

/** How long a temporary file of ours stays untouched before it counts as left behind: a write under
    way keeps its file fresh and renames it within moments. */
constexpr juce::int64 staleTemporaryFileAgeMs = 10 * 60 * 1000;

/** Removes the temporary files that writes of writeFileAtomically left when the program was killed
    in the middle: in folder and every folder below it (symbolic links are not followed), only
    regular files whose name isAtomicWriteTemporaryName, and only those not modified for olderThanMs
    (another write under way, of another thread or another copy of the program, keeps its file
    fresh). Stops between entries when shouldStop says so; the next start finds the rest. Returns
    how many were removed. */
int removeStaleTemporaryFiles (const juce::File& folder, juce::int64 olderThanMs = staleTemporaryFileAgeMs,
                               const StopCheck& shouldStop = shouldWorkStop);

/** Writes all numBytes to the open file fd, again after an interruption or a short write; false
    (with errno telling why) when the disk refuses. */
bool writeFully (int fd, const void* data, size_t numBytes);

/** Moves a finished file over its target in one step (rename(2)); false when that fails. Unlike
    juce::File::moveFileTo this never deletes the target first, so there is no moment without it. */
bool replaceFileAtomically (const juce::File& source, const juce::File& target);
