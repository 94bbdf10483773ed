#pragma once

#include <juce_core/juce_core.h>

// The program's own update: "QVX Stackard Mac.zip" in the installer cache's folder "QVX Stackard",
// one folder per downloaded version, holding the package "QVX Stackard.pkg". Everything here runs
// on the message thread.

/** The name of the temporary folders that installClientUpdate unpacks into starts with this. */
inline constexpr const char* clientUpdateFolderPrefix = "qvx-update";

/** The highest version among the cached update folders that hold exactly one file whose name
    starts with "QVX Stackard"; "0.0.0" when there is none. */
juce::String findNewestCachedClientUpdate();

/** The update archive of that version (it need not exist); the empty file when the update cache
    folder does not exist. */
juce::File getCachedClientUpdateFile();

/** True when archive is an update package: a ".zip" file that opens as a zip and holds the package
    "QVX Stackard.pkg" at its top, whose bytes decompress whole. A download that stopped at a
    "Content-Length" of 0, or at one shorter than what the server sent, ends up complete in its
    transfer's eyes but is no such zip. */
bool isClientUpdatePackage (const juce::File& archive);

/** Deletes a cached update archive that is no package, and its version folder when that is left
    empty, so that it is neither offered nor taken for a finished download. */
void discardClientUpdate (const juce::File& archive);

/** Unpacks the archive into a temporary folder of its own and installs its "QVX Stackard.pkg" with
    administrator rights; the folder is removed afterwards. True when the installer succeeded.
    An archive that is empty or cannot be extracted, and an installer that failed (also a refused
    password), are shown in a warning "QVX Stackard update"; a file that is no ".zip", a missing
    archive and an archive without the package at its top fail without a message. */
bool installClientUpdate (const juce::File& archive);
