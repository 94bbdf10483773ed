#pragma once

#include <juce_core/juce_core.h>

// Dotted version texts ("1.0.3") compared numerically, component by component; a component that one
// text lacks counts as 0, and each component is read as a leading signed integer (so "1.2b" is 1.2
// and "x1" is 0).

/** The higher of a and b; a when both are equal. */
juce::String compareVersions (const juce::String& a, const juce::String& b);

/** True only when a is strictly higher than b. */
bool compareVersionNumbers (const juce::String& a, const juce::String& b);
