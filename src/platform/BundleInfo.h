#pragma once

#include <juce_core/juce_core.h>

/** The version a plug-in bundle announces: "CFBundleShortVersionString" from the top-level
    dictionary of the bundle's "Contents/Info.plist", read as an XML property list.

    Anything else gives "": no such file, a file that is not a regular file, a binary or malformed
    property list, a value that is not a string, or the key only inside a nested dictionary. A
    bundle that is a plain file has no information and gives "" too. Safe on any thread.
*/
juce::String getBundleShortVersionString (const juce::File& bundle);
