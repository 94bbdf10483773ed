#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One plug-in format: its key in preferences and record keys, and its bundle's extension. The two
    32-bit formats have no bundle and are never scanned; they exist only for the installation
    summary and the library row's display. */
struct PluginFormat
{
    const char* key;       // "au", "vst", "vst3", "aax", "vst_32", "vst3_32"
    const char* extension; // bundle extension without the dot; "" for the 32-bit formats

    bool isScanned() const noexcept { return extension[0] != 0; }

    /** The preference holding the format's plug-in folder, e.g. "vst3_path". */
    juce::String getPathPreference() const { return juce::String (key) + "_path"; }

    /** The switch preference saying whether the format is wanted, e.g. "vst3_active". */
    juce::String getActivePreference() const { return juce::String (key) + "_active"; }

    /** The record key holding the installed bundle's path, e.g. "installed_vst3". */
    juce::String getInstalledKey() const { return "installed_" + juce::String (key); }

    /** The record key holding the installed bundle's version, e.g. "installed_vst3_version". */
    juce::String getInstalledVersionKey() const { return getInstalledKey() + "_version"; }
};

/** A format's two record keys as identifiers, made once: making an identifier from a text looks it
    up in JUCE's string pool under a lock that every thread shares, and the scan writes these keys
    for every product while the message thread builds the rows. */
struct PluginFormatRecordKeys
{
    juce::Identifier installed;        // e.g. "installed_vst3"
    juce::Identifier installedVersion; // e.g. "installed_vst3_version"
};

namespace PluginFormatTable
{
inline constexpr PluginFormat au { "au", "component" };
inline constexpr PluginFormat vst { "vst", "vst" };
inline constexpr PluginFormat vst3 { "vst3", "vst3" };
inline constexpr PluginFormat aax { "aax", "aaxplugin" };
inline constexpr PluginFormat vst32 { "vst_32", "" };
inline constexpr PluginFormat vst332 { "vst3_32", "" };

/** The four formats with bundles, in the order the scan visits them. */
inline constexpr std::array<PluginFormat, 4> scanOrder { au, vst, vst3, aax };

/** Every format, in the order the installation summary visits them. */
inline constexpr std::array<PluginFormat, 6> summaryOrder { vst32, vst, vst332, vst3, aax, au };

/** The format with this key, or nullptr. */
const PluginFormat* find (const juce::String& key);

/** The record keys of the format with this key, made once for the whole program; nullptr for a
    key of no format. The scan's threads look keys up this way: copies of the same identifiers,
    made and dropped on every thread at once, would fight over their shared reference counts. */
const PluginFormatRecordKeys* findRecordKeys (const juce::String& key);

/** The record keys of the format with this key; for a key of no format, identifiers made now. */
PluginFormatRecordKeys getRecordKeys (const juce::String& key);
} // namespace PluginFormatTable
