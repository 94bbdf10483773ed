/*
 * Loads the program's built-in paths and fits them into areas.
 */
#include "theme/PathDrawing.h"

juce::Path loadBuiltInPath (const void* data, int size)
{
    juce::Path path;
    path.loadPathFromData (data, (size_t) size);
    return path;
}

juce::AffineTransform getTransformToFit (const juce::Path& path, juce::Rectangle<float> area)
{
    // The empty transform is the identity, so the path draws unscaled.
    if (area.getWidth() < 1.0f || area.getHeight() < 1.0f)
        return {};

    return path.getTransformToScaleToFit (area, true, juce::Justification::centred);
}
