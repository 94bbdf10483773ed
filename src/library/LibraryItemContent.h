#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Reading a catalog record the way a library row shows it.

/** A record key's truth: the bool true, the number 1 or the text "1" is true; the bool false, the
    number 0 or the text "0" is false; anything else, and a missing key, is neither. */
bool isRecordTrue (const juce::var& value);
bool isRecordFalse (const juce::var& value);

/** A record's "price" as text: the text of a number or of a text. Anything else (an object, an
    array, a boolean, nothing) is no price the store meant and reads "0", the price a row leaves
    alone and the total counts as nothing; an object's text would be its address. */
juce::String getPriceText (const juce::var& price);

/** A price as the row shows it: "€" and the amount with two decimals ("49.9" and "49.90" both
    give "€49.90", 49 gives "€49.00"), rounded to whole cents. A price that is no plain decimal
    number is shown as the store wrote it, after the euro sign; one that is neither a number nor a
    text as "0" (see getPriceText). */
juce::String formatPriceText (const juce::var& price);

/** The version label's tooltip for a product whose formats disagree or are not all installed: one
    line per installed, wanted format with its version, marked " (!)" where it differs from the
    highest. isFormatWanted answers for a switch preference ("vst_active"). */
juce::String describeInconsistentVersions (const juce::var& record,
                                           const std::function<bool (const juce::String&)>& isFormatWanted);
