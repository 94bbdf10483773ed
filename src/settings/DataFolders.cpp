#include "settings/DataFolders.h"

static juce::String getApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
}

juce::String getMakerFolder()
{
    return getApplicationDataFolder() + "/" + "Brinmoor Labs" + "/";
}

juce::String getClientDataFolder()
{
    return getMakerFolder() + "QVX Stackard" + "/";
}

juce::String getInstallerCacheFolder()
{
    return getClientDataFolder() + "cache" + "/" + "installers" + "/";
}

juce::String getUserConfigFile()
{
    return getClientDataFolder() + "user.conf";
}

juce::String getLibraryCacheFile()
{
    return getClientDataFolder() + "cache" + "/" + "library.conf";
}
