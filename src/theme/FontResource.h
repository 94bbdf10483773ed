#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's own fonts. Created lazily under its creation lock; the application deletes it at
    shutdown, after the window and the texts. */
class FontResource
{
public:
    FontResource() = default;
    ~FontResource();

    JUCE_DECLARE_SINGLETON (FontResource, false)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontResource)
};
