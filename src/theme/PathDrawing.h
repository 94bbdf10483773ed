#pragma once

#include <juce_graphics/juce_graphics.h>

/** A path built into the program in JUCE's binary path format. */
juce::Path loadBuiltInPath (const void* data, int size);

/** The transform that scales path into area with its proportions kept, centred; no scaling at all
    when the area is less than one pixel wide or high. */
juce::AffineTransform getTransformToFit (const juce::Path& path, juce::Rectangle<float> area);
