#include "core/BoundedFileRead.h"

std::optional<juce::MemoryBlock> readFileUpTo (const juce::File& file, size_t maxBytes)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock data;

    // One byte more than allowed tells a file that is too long from one exactly at the limit.
    if (in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1) > maxBytes)
        return std::nullopt;

    return data;
}

std::optional<juce::String> readTextFileUpTo (const juce::File& file, size_t maxBytes)
{
    const auto data = readFileUpTo (file, maxBytes);

    if (! data.has_value())
        return std::nullopt;

    return juce::String::createStringFromData (data->getData(), (int) data->getSize());
}
