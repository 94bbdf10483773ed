#pragma once

#include "records/PluginFormatTable.h"
#include "support/TestSupport.h"

namespace qvxtest
{
/** A scratch machine for the plug-in scan: one plug-in folder per format in a scratch folder, set as
    the "<format>_path" preferences with every format switched on. The user's own folder of a format
    (its home twin) is the test's HOME followed by that path. */
class PluginTree
{
public:
    PluginTree();
    ~PluginTree();

    /** The configured plug-in folder of a format. */
    juce::File folder (const PluginFormat& format) const;

    /** The format's folder in the user's home: HOME + the configured path. */
    juce::File homeFolder (const PluginFormat& format) const;

    /** A bundle folder title.<extension> in folder; with a version, its Contents/Info.plist
        announces it (next to a nested dictionary holding another version, which must not count). */
    static juce::File makeBundle (const juce::File& folder, const juce::String& title, const PluginFormat& format,
                                  const juce::String& version = {});

    /** A plain file named like the bundle. */
    static juce::File makePlainFile (const juce::File& folder, const juce::String& title, const PluginFormat& format);

    /** A cached installer: <installer cache>/<title>/<version>/<fileName, default title + ".zip">. */
    static juce::File makeCachedInstaller (const juce::String& title, const juce::String& version,
                                           const juce::String& fileName = {});

    /** The product's configuration file in the maker folder (title + ".conf"). */
    static juce::File makeConfigFile (const juce::String& title);

    /** An Info.plist text announcing version at the top level. */
    static juce::String infoPlist (const juce::String& version);

    const juce::File& getRoot() const noexcept { return scratch.getFolder(); }

private:
    ScratchFolder scratch { "plugins" };
};

/** Every file and folder below root with its size and modification time, one per line, to show
    that something touched nothing. */
juce::String describeTree (const juce::File& root);
} // namespace qvxtest
