#include "fuzz/FuzzSupport.h"

#include "platform/BundleInfo.h"

#include <cstdlib>

namespace
{
/** A plug-in bundle of the process's own below its temporary folder, whose information file each
    input replaces. */
const juce::File& bundle()
{
    static const juce::File folder = [] {
        const auto plugin = Fuzzing::makeScratchFolder ("qvx-fuzz-bundles").getChildFile ("Tidewater Reverb.vst3");

        if (! plugin.getChildFile ("Contents").createDirectory())
            std::abort();

        return plugin;
    }();

    return folder;
}

juce::String versionOfInformation (const void* bytes, size_t size)
{
    if (! bundle().getChildFile ("Contents/Info.plist").replaceWithData (bytes, size))
        std::abort();

    return getBundleShortVersionString (bundle());
}

/** Text between tags, as XML writes it. */
juce::String escaped (const juce::String& text)
{
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
}
} // namespace

int fuzzBundles (const uint8_t* data, size_t size)
{
    // The input as the bundle's information file: a version or nothing, never a crash.
    versionOfInformation (data, size);

    // The input as the version a well-formed list announces: read back exactly.
    const auto version = Fuzzing::textOf (data, size);
    const auto list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>CFBundleName</key>\n\t<string>Tidewater Reverb</string>\n"
                      "\t<key>CFBundleShortVersionString</key>\n\t<string>"
        + escaped (version) + "</string>\n</dict>\n</plist>\n";

    FUZZ_EXPECT (versionOfInformation (list.toRawUTF8(), list.getNumBytesAsUTF8()) == version);
    return 0;
}

QVX_FUZZ_ENTRY (fuzzBundles)
