/*
 * Provides the file-system and process conditions that installer tests need. These include zips
 * and bundles built from folders, scoped environment variables, an rm that always fails, a logger
 * that captures lines, and tmpfs or read-only bind mounts. ScratchMachine builds a private install
 * root with the plug-in folders, redirects TMPDIR, and points InstallerPlatform and the preference
 * store at them. Each scoped class undoes its change in its destructor, so its effect lasts
 * exactly as long as the object.
 */
#include "support/InstallerFixtures.h"

#include "platform/InstallerPlatform.h"
#include "settings/PreferenceStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace qvxtest
{
void writeZip (const juce::File& zip, const juce::File& folder, const juce::String& prefix)
{
    juce::ZipFile::Builder builder;

    for (auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        builder.addFile (file, 6, prefix + file.getRelativePathFrom (folder));

    // FileOutputStream writes at the end of an existing file, so the old zip is deleted first to
    // avoid appending to it.
    zip.deleteFile();
    zip.getParentDirectory().createDirectory();
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
}

void writeTextFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, "\n");
}

void makeBundle (const juce::File& bundle, const juce::String& version)
{
    // version is inserted as is, without XML escaping.
    writeTextFile (bundle.getChildFile ("Contents/Info.plist"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                   "  <key>CFBundleShortVersionString</key>\n  <string>"
                       + version + "</string>\n</dict>\n</plist>\n");
}

bool isExecutable (const juce::File& file)
{
    struct stat info
    {
    };
    // Checks only the owner's execute bit, following links. A missing file gives false.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

bool isProcessRunning (int pid)
{
    // A killed process whose parent is gone may stay a zombie for a while; it runs no more.
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    // The state letter follows the last ')' because the command name in parentheses may itself
    // contain ')'. For example, "123 (sh) Z 1 ..." leaves "Z 1 ...", a zombie, so false. A
    // vanished process leaves an empty read, also false.
    return stat.isNotEmpty() && stat.fromLastOccurrenceOf (")", false, false).trim()[0] != 'Z';
}

ScopedEnvironment::ScopedEnvironment (const char* variable, const juce::String& value)
    : name (variable)
{
    // The value is copied into a juce::String because setenv may invalidate the pointer getenv
    // returned.
    if (auto* current = std::getenv (name))
    {
        hadValue = true;
        previous = current;
    }

    ::setenv (name, value.toRawUTF8(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadValue)
        ::setenv (name, previous.toRawUTF8(), 1);
    else
        ::unsetenv (name);
}

FailingRemoveOnPath::FailingRemoveOnPath (const juce::File& folder)
    : path ("PATH", makeTool (folder) + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
}

juce::String FailingRemoveOnPath::makeTool (const juce::File& folder)
{
    const auto rm = folder.getChildFile ("rm");
    // The script prints its second argument in an error to stderr and exits with status 1,
    // removing nothing.
    writeTextFile (rm, "#!/bin/sh\necho \"rm: $2: Read-only file system\" >&2\nexit 1\n");
    rm.setExecutePermission (true);
    return folder.getFullPathName();
}

RecordingLogger::RecordingLogger()
    : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

RecordingLogger::~RecordingLogger()
{
    juce::Logger::setCurrentLogger (previous);
}

bool RecordingLogger::contains (const juce::String& text) const
{
    // logMessage may run on other threads, so reads take the same lock as writes.
    const juce::ScopedLock sl (lock);

    for (auto& line : lines)
        if (line.contains (text))
            return true;

    return false;
}

void RecordingLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);
    lines.add (message);
}

ScratchMount::ScratchMount (const juce::File& f)
    : folder (f)
{
    folder.createDirectory();
}

std::unique_ptr<ScratchMount> ScratchMount::smallDisk (const juce::File& folder, int sizeKb)
{
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<ScratchMount> disk (new ScratchMount (folder));
    const auto options = "size=" + juce::String (sizeKb) + "k";
    // For example, sizeKb 64 gives the option "size=64k". The source name is only a label.
    disk->mounted = ::mount ("qvx-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0;

    if (! disk->mounted)
        disk->error = "cannot mount a small disk for the test (" + juce::String (std::strerror (errno)) + ")";

    return disk;
}

std::unique_ptr<ScratchMount> ScratchMount::readOnly (const juce::File& folder)
{
    std::unique_ptr<ScratchMount> disk (new ScratchMount (folder));
    const auto* path = folder.getFullPathName().toRawUTF8();
    // Linux ignores MS_RDONLY on the first bind, so the folder is bound to itself first and then
    // remounted read-only.
    disk->mounted = ::mount (path, path, nullptr, MS_BIND, nullptr) == 0;

    // If the remount fails, mounted stays true so the destructor still unmounts, while the error
    // makes isMounted() false.
    if (disk->mounted && ::mount (nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        disk->error = "cannot make a folder read-only for the test (" + juce::String (std::strerror (errno)) + ")";
    else if (! disk->mounted)
        disk->error = "cannot mount a folder for the test (" + juce::String (std::strerror (errno)) + ")";

    return disk;
}

ScratchMount::~ScratchMount()
{
    // MNT_DETACH detaches at once even if files below the folder are still open.
    if (mounted)
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

juce::String ScratchMachine::relativeFolderOf (const PluginFormat& format)
{
    // Any key other than au, vst or vst3 falls through to the AAX folder.
    const juce::String key (format.key);

    if (key == "au")
        return "Library/Audio/Plug-Ins/Components";

    if (key == "vst")
        return "Library/Audio/Plug-Ins/VST";

    if (key == "vst3")
        return "Library/Audio/Plug-Ins/VST3";

    return "Library/Application Support/Avid/Audio/Plug-Ins";
}

ScratchMachine::ScratchMachine()
    : installRoot (scratch / "root")
    , volumesRoot (scratch / "Volumes")
    , temporary (scratch / "tmp")
    , home (juce::File::getSpecialLocation (juce::File::userHomeDirectory))
{
    resetProgramData();

    for (auto& format : PluginFormatTable::scanOrder)
        folderOf (format).createDirectory();

    volumesRoot.createDirectory();
    temporary.createDirectory();

    // The old TMPDIR is kept so the destructor can put it back, or unset it if there was none.
    if (auto* value = std::getenv ("TMPDIR"))
    {
        hadTmpDir = true;
        previousTmpDir = value;
    }

    ::setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);

    // The installer code uses the build's tools, this machine's roots, and granted elevation until
    // resetToDefaults.
    InstallerPlatform::setStandInToolsFolder (juce::File (QVX_STANDINS_DIR));
    InstallerPlatform::setVolumesRoot (volumesRoot);
    InstallerPlatform::setInstallRoot (installRoot);
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);

    auto* store = PreferenceStore::getInstance();

    // Every format gets its folder recorded and is marked active.
    for (auto& format : PluginFormatTable::scanOrder)
    {
        store->setPreference (format.getPathPreference(), folderOf (format).getFullPathName());
        store->setPreference (format.getActivePreference(), "true");
    }
}

ScratchMachine::~ScratchMachine()
{
    if (hadTmpDir)
        ::setenv ("TMPDIR", previousTmpDir.toRawUTF8(), 1);
    else
        ::unsetenv ("TMPDIR");

    InstallerPlatform::resetToDefaults();
    resetProgramData();

    // Home-folder twins live below the real (test) home folder, outside the scratch folder.
    home.getChildFile (installRoot.getFullPathName().substring (1)).deleteRecursively();
}

juce::File ScratchMachine::folderOf (const PluginFormat& format) const
{
    return installRoot.getChildFile (relativeFolderOf (format));
}

juce::File ScratchMachine::homeTwinOf (const PluginFormat& format) const
{
    // Joins the home path with the folder's absolute path. For example, home /h and folder
    // /s/root/Library/... give /h/s/root/Library/..., the tree the destructor deletes.
    return juce::File (home.getFullPathName() + folderOf (format).getFullPathName());
}

void ScratchMachine::setActiveFormats (std::initializer_list<PluginFormat> formats)
{
    for (auto& format : PluginFormatTable::scanOrder)
    {
        // A format is active only if its key appears in formats; all the others are set to
        // "false".
        bool active = false;

        for (auto& f : formats)
            active = active || juce::String (f.key) == format.key;

        PreferenceStore::getInstance()->setPreference (format.getActivePreference(), active ? "true" : "false");
    }
}

juce::Array<juce::File> ScratchMachine::leftInTemporaryFolder() const
{
    // Lists only the top level, not recursively.
    return temporary.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
}
} // namespace qvxtest
