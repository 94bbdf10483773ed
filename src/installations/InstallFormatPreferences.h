#pragma once

#include "installations/InstallerScripts.h"

/** The formats in install order with their folders as the preferences hold them: only those whose
    switch preference is "true" when onlyActive is set, otherwise all four. Reads the preference
    store, so it may be called from the installer threads. */
std::vector<InstallFormat> readInstallFormats (bool onlyActive);
