#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps its files. Each function only builds the path text (folders end in "/");
// nothing is created here.

/** The maker folder: the user's application-data folder + "Brinmoor Labs/". */
juce::String getMakerFolder();

/** The data folder: the maker folder + "QVX Stackard/". */
juce::String getClientDataFolder();

/** Downloaded installers: the data folder + "cache/installers/". */
juce::String getInstallerCacheFolder();

/** The stored login: the data folder + "user.conf". */
juce::String getUserConfigFile();

/** The cached catalog: the data folder + "cache/library.conf". */
juce::String getLibraryCacheFile();
