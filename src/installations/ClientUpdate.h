#pragma once

#include <juce_core/juce_core.h>

// The program's own update: "QVX Stackard Mac.zip" in the installer cache's folder "QVX Stackard",
// one folder per downloaded version, holding the package "QVX Stackard.pkg". Everything here runs
// on the message thread.

/** The highest version among the cached update folders that hold exactly one file whose name
    starts with "QVX Stackard"; "0.0.0" when there is none. */
juce::String findNewestCachedClientUpdate();

/** The update archive of that version (it need not exist); the empty file when the update cache
    folder does not exist. */
juce::File getCachedClientUpdateFile();

/** Unpacks the archive into a temporary folder of its own and installs its "QVX Stackard.pkg" with
    administrator rights; the folder is removed afterwards. True when the installer succeeded.
    An archive that is empty or cannot be extracted, and an installer that failed (also a refused
    password), are shown in a warning "QVX Stackard update"; a file that is no ".zip", a missing
    archive and an archive without the package at its top fail without a message. */
bool installClientUpdate (const juce::File& archive);
