/*
 * Builds a scratch set of plug-in folders and fills them with bundles, plain files, cached
 * installers and configuration files for the scan tests. The constructor makes one folder per
 * format under a scratch folder and points that format's path and active preferences at it, so it
 * must run before anything reads those preferences. The other makers write straight into given
 * folders or the program's own data folders, and describeTree snapshots a folder so a test can
 * compare it before and after a run.
 */
#include "support/PluginTree.h"

#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"

namespace qvxtest
{
PluginTree::PluginTree()
{
    // Every format in the scan order gets a folder named by its key, so each of them is scanned
    // and none falls back to an earlier setting.
    for (auto& format : PluginFormatTable::scanOrder)
    {
        const auto path = scratch.getFolder().getChildFile (format.key);
        // The folder must exist, since the preference holds only its path and an empty folder is a
        // valid scan target.
        path.createDirectory();
        PreferenceStore::getInstance()->setPreference (format.getPathPreference(), path.getFullPathName());
        PreferenceStore::getInstance()->setPreference (format.getActivePreference(), "true");
    }
}

PluginTree::~PluginTree()
{
    // The home twins all lie below the home twin of the scratch folder, so deleting the au twin's
    // parent removes the twin of every format at once.
    homeFolder (PluginFormatTable::au).getParentDirectory().deleteRecursively();
}

juce::File PluginTree::folder (const PluginFormat& format) const
{
    return scratch.getFolder().getChildFile (format.key);
}

juce::File PluginTree::homeFolder (const PluginFormat& format) const
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Joins the two paths as plain text rather than as a child file, so the absolute scratch path
    // is nested under HOME: with HOME "/h" and folder "/s/vst3" the result is "/h/s/vst3".
    return juce::File (home.getFullPathName() + folder (format).getFullPathName());
}

juce::String PluginTree::infoPlist (const juce::String& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "\t<key>CFBundleIdentifier</key>\n"
           "\t<string>com.brinmoor.test</string>\n"
           "\t<key>Nested</key>\n"
           "\t<dict>\n"
           "\t\t<key>CFBundleShortVersionString</key>\n"
           "\t\t<string>9.9.9</string>\n"
           "\t</dict>\n"
           "\t<key>CFBundleShortVersionString</key>\n"
           "\t<string>"
        + version
        + "</string>\n"
          "\t<key>CFBundleVersion</key>\n"
          "\t<string>4711</string>\n"
          "</dict>\n"
          "</plist>\n";
}

juce::File PluginTree::makeBundle (const juce::File& folder, const juce::String& title, const PluginFormat& format,
                                   const juce::String& version)
{
    const auto bundle = folder.getChildFile (title + "." + format.extension);
    const auto contents = bundle.getChildFile ("Contents");
    // Creating MacOS also creates the bundle and its Contents folder, so the result is a folder
    // even when no version is given.
    contents.getChildFile ("MacOS").createDirectory();

    // Without a version the bundle has no Info.plist at all, which lets a test cover a bundle
    // whose version cannot be read.
    if (version.isNotEmpty())
        contents.getChildFile ("Info.plist").replaceWithText (infoPlist (version));

    return bundle;
}

juce::File PluginTree::makePlainFile (const juce::File& folder, const juce::String& title, const PluginFormat& format)
{
    const auto file = folder.getChildFile (title + "." + format.extension);
    // The folder is created first because replaceWithText needs an existing parent.
    folder.createDirectory();
    file.replaceWithText ("not a bundle");
    return file;
}

juce::File PluginTree::makeCachedInstaller (const juce::String& title, const juce::String& version,
                                            const juce::String& fileName)
{
    const auto file = juce::File (getInstallerCacheFolder())
                          .getChildFile (title)
                          .getChildFile (version)
                          .getChildFile (fileName.isEmpty() ? title + ".zip" : fileName);
    // The title and version folders are created before the file is written.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("PK");
    return file;
}

juce::File PluginTree::makeConfigFile (const juce::String& title)
{
    const juce::File file (getMakerFolder() + title + ".conf");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("{}");
    return file;
}

juce::String describeTree (const juce::File& root)
{
    juce::StringArray lines;

    // Walks recursively and lists folders as well as files, so a folder that was added or removed
    // also changes the text.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        lines.add (file.getRelativePathFrom (root) + " " + juce::String (file.getSize()) + " "
                   + juce::String (file.getLastModificationTime().toMilliseconds()));
    }

    // The sort is case-sensitive and makes the text independent of the order the directory walk
    // returns.
    lines.sort (false);
    return lines.joinIntoString ("\n");
}
} // namespace qvxtest
