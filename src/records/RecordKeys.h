#pragma once

#include <juce_core/juce_core.h>

/** Keys of a catalog record that are read for every product, as identifiers made once: making an
    identifier from a text looks it up in JUCE's string pool under a lock that every thread shares,
    and the scan reads these while the message thread builds the rows. */
namespace RecordKeys
{
/** "title" */
const juce::Identifier& title();

/** "hasAnyInstallation" (written by the installation summary), "hasLicense" (also read by the
    scan, which counts the products owned) and "isFreeware": read by the library filter for every
    record at every rebuild. */
const juce::Identifier& hasAnyInstallation();
const juce::Identifier& hasLicense();
const juce::Identifier& isFreeware();
} // namespace RecordKeys
