#pragma once

#include <juce_core/juce_core.h>

/** What a library row shows: its product record, which refers to the same object as the catalog's
    entry (so what a row writes into it, the catalog holds too). */
class LibraryItemModel
{
public:
    juce::var product;
};
