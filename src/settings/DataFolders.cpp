/*
 * Builds the program's paths as text by appending fixed parts to the user's application-data
 * folder, with each function extending the one before it; nothing here touches the disk.
 */
#include "settings/DataFolders.h"

#include "settings/ProgramInfo.h"

static juce::String getApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
}

juce::String getMakerFolder()
{
    // A separator is added after the application-data folder, and every folder path returned from
    // here ends in "/".
    return getApplicationDataFolder() + "/" + "Brinmoor Labs" + "/";
}

juce::String getClientDataFolder()
{
    return getMakerFolder() + ProgramInfo::name + "/";
}

juce::String getInstallerCacheFolder()
{
    return getClientDataFolder() + "cache" + "/" + "installers" + "/";
}

juce::String getClientUpdateFolder()
{
    return getInstallerCacheFolder() + ProgramInfo::updateFolderName + "/";
}

juce::String getClientUpdateArchive (const juce::String& version)
{
    // For example, version "2.1" gives the update folder + "2.1/" + the archive name.
    return getClientUpdateFolder() + version + "/" + ProgramInfo::updateArchiveName;
}

juce::String getUserConfigFile()
{
    return getClientDataFolder() + "user.conf";
}

juce::String getLibraryCacheFile()
{
    return getClientDataFolder() + "cache" + "/" + "library.conf";
}
