#include "installations/TemporaryFolder.h"

#include <cstdlib>

TemporaryFolder::TemporaryFolder (const juce::String& prefix, const juce::File& parent)
{
    auto pattern = parent.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

TemporaryFolder::~TemporaryFolder()
{
    if (exists())
        folder.deleteRecursively();
}
