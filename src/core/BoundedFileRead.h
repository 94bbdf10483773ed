#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reading a file of the program's own folder that something else may have replaced: a file of
    hundreds of megabytes (or a link to an endless device) read whole would take the memory and hold
    up the start for seconds. Never more than maxBytes + 1 bytes are read, whatever size the file
    claims. */

/** The file's bytes; nothing when it cannot be read or holds more than maxBytes. */
std::optional<juce::MemoryBlock> readFileUpTo (const juce::File& file, size_t maxBytes);

/** The file's text, decoded as juce::File::loadFileAsString decodes it (UTF-8, or UTF-16 after its
    byte-order mark); nothing when it cannot be read or holds more than maxBytes. */
std::optional<juce::String> readTextFileUpTo (const juce::File& file, size_t maxBytes);
