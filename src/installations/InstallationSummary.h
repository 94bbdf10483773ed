#pragma once

#include "records/PluginFormatTable.h"

#include <juce_core/juce_core.h>

/** Condenses a product record's per-format installation keys into the four keys the library shows
    and filters by, all written on every call, in this order:

    - "hasAnyInstallation": some examined format is wanted ("<format>_active" exactly "true") and
      installed ("installed_<format>" present);
    - "hasAllInstallations": installed in at least one and in every wanted examined format;
    - "hasConsistentBinaryVersions": every version taken into account equals the highest, as text;
    - "highestBinaryVersion": the highest version of the installed wanted formats, "0.0.0" for none.

    The examined formats are the summary order of PluginFormatTable, without the two 32-bit formats
    when the record's "has32bitComponents" is the bool false. A record that is not an object gets no
    key. Any thread, on a record no other thread uses at the same time.
*/
void summarizeInstallation (const juce::var& record);

/** The "<format>_active" switches of every format of the summary order, read at one moment. */
struct FormatSwitches
{
    /** In the order of PluginFormatTable::summaryOrder. */
    std::array<bool, PluginFormatTable::summaryOrder.size()> on {};

    static FormatSwitches read();
};

/** The same summary with the switches already read: a scan reads them once for all its records. */
void summarizeInstallation (const juce::var& record, const FormatSwitches& switches);
