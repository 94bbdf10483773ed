/*
 * Turns a product record and store texts into what a library row's actions need before any work
 * starts: the installer request's fields, the installer cache file, the settings file, the bundles
 * an uninstallation removes, and the installed versions written after an installation. Each path
 * built from a title or version passes two checks: every text must be one safe path component, and
 * the joined file must lie inside its base folder. If either check fails, the caller gets a
 * juce::File with no path and compares it against juce::File(). The functions share no state and
 * may be called in any order.
 */
#include "library/LibraryItemActionRules.h"

#include "core/SafePaths.h"
#include "records/PluginFormatTable.h"
#include "settings/DataFolders.h"
#include "store/AccountRecord.h"

namespace LibraryItemActionRules
{
juce::StringPairArray makeDownloadFields (const AccountRecord* account, const juce::String& machineIdentifier,
                                          const juce::String& productCode, const juce::String& version)
{
    juce::StringPairArray fields;

    // The token and machine identifier go together, and only when there is an account; without one
    // the request holds just productCode, version and os.
    if (account != nullptr)
    {
        fields.set ("t", account->token);
        fields.set ("s", machineIdentifier);
    }

    fields.set ("productCode", productCode);
    fields.set ("version", version);
    fields.set ("os", "mac");
    return fields;
}

juce::File getCachedInstallerFile (const juce::String& title, const juce::String& version)
{
    // Both texts are checked before anything is joined, because title is used twice. For example,
    // title "Foo" with version "1.2" gives <cache>/Foo/1.2/Foo.zip.
    if (! isSafePathComponent (title) || ! isSafePathComponent (version))
        return {};

    const juce::File cache (getInstallerCacheFolder());
    const auto file = getLiteralChildFile (cache, title + "/" + version + "/" + title + ".zip");

    // A file that resolves outside the cache comes back empty, even when both components passed
    // the first check.
    return isPathInsideFolder (file, cache) ? file : juce::File();
}

juce::File getPluginConfigFile (const juce::String& title)
{
    if (! isSafePathComponent (title))
        return {};

    const juce::File makerFolder (getMakerFolder());
    const auto file = getLiteralChildFile (makerFolder, title + ".conf");

    return isPathInsideFolder (file, makerFolder) ? file : juce::File();
}

juce::Array<juce::File> collectInstalledBundles (const juce::var& record)
{
    juce::Array<juce::File> bundles;

    // Only these four formats are listed; the 32-bit entries that stampInstalledVersion covers are
    // left out.
    for (auto& format :
         { PluginFormatTable::vst, PluginFormatTable::vst3, PluginFormatTable::aax, PluginFormatTable::au })
    {
        const auto path = record[format.getInstalledKey().toRawUTF8()].toString();

        // Formats with no installed path add nothing. A relative path still adds an entry, as an
        // empty File.
        if (path.isNotEmpty())
            bundles.add (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    }

    return bundles;
}

void stampInstalledVersion (const juce::var& record, const juce::String& version)
{
    auto* object = record.getDynamicObject();

    // A record that is not an object is left as it is.
    if (object == nullptr)
        return;

    for (auto& format : { PluginFormatTable::vst32, PluginFormatTable::vst, PluginFormatTable::vst332,
                          PluginFormatTable::vst3, PluginFormatTable::aax, PluginFormatTable::au })
    {
        const juce::Identifier key (format.getInstalledVersionKey());

        // Only keys the record already holds are overwritten, so a format that was never installed
        // gets no version.
        if (object->hasProperty (key))
            object->setProperty (key, version);
    }
}

juce::String getFreewareLicenceNotice()
{
    return "This product is free of charge and remains the property of Brinmoor Labs.\n"
           "You may install and use it on any number of your own computers,\n"
           "for private and for commercial work alike.\n\r"
           "You may give copies to others, free of charge and unchanged,\n"
           "together with this notice and with its documentation.\n\r"
           "You may not sell it, rent it out, or offer it as part of a paid product,\n"
           "and you may not modify, decompile or disassemble it.\n\r"
           "The product is provided as it is, without any warranty.\n"
           "Brinmoor Labs is not liable for any damage or loss of data that its use may cause.\n\r"
           "Installing the product means that you accept these terms.\n"
           "If you do not accept them, choose Cancel and nothing will be installed.";
}
} // namespace LibraryItemActionRules
