/*
 * Pairs each format of installOrder with its folder preference, and skips the formats that are
 * switched off when onlyActive is set.
 */
#include "installations/InstallFormatPreferences.h"

#include "settings/PreferenceStore.h"

std::vector<InstallFormat> readInstallFormats (bool onlyActive)
{
    std::vector<InstallFormat> formats;

    // The result keeps installOrder's order.
    for (auto& format : installOrder)
        if (! onlyActive || isPreferenceOn (format.getActivePreference()))
            formats.push_back ({ format, PreferenceStore::getInstance()->getPreference (format.getPathPreference()) });

    return formats;
}
