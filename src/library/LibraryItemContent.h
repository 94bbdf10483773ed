#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Reading a catalog record the way a library row shows it.

/** A record key's truth: the bool true, the number 1 or the text "1" is true; the bool false, the
    number 0 or the text "0" is false; anything else, and a missing key, is neither. */
bool isRecordTrue (const juce::var& value);
bool isRecordFalse (const juce::var& value);

/** The version label's tooltip for a product whose formats disagree or are not all installed: one
    line per installed, wanted format with its version, marked " (!)" where it differs from the
    highest. isFormatWanted answers for a switch preference ("vst_active"). */
juce::String describeInconsistentVersions (const juce::var& record,
                                           const std::function<bool (const juce::String&)>& isFormatWanted);
