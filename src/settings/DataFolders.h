#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps its files. Each function only builds the path text (folders end in "/");
// nothing is created here.

/** The maker folder: the user's application-data folder + "Brinmoor Labs/". */
juce::String getMakerFolder();

/** The data folder: the maker folder + the program's name ("QVX Stackard/"). */
juce::String getClientDataFolder();

/** Downloaded installers: the data folder + "cache/installers/". */
juce::String getInstallerCacheFolder();

/** The program's own updates: the installer cache + "QVX Stackard/", one folder per version. */
juce::String getClientUpdateFolder();

/** The update archive of a version: the update folder + version + "/QVX Stackard Mac.zip". The
    version is taken as it is: callers check that it is one safe folder name. */
juce::String getClientUpdateArchive (const juce::String& version);

/** The stored login: the data folder + "user.conf". */
juce::String getUserConfigFile();

/** The cached catalog: the data folder + "cache/library.conf". */
juce::String getLibraryCacheFile();
