#pragma once

#include "installations/DeInstallationManager.h"
#include "installations/InstallationManager.h"
#include "records/PluginFormatTable.h"
#include "support/TestSupport.h"

#include <initializer_list>

namespace qvxtest
{
/** Records what the installer and uninstaller threads report: "finished" or the failure text. */
struct RecordingListener : InstallationManager::Listener, DeInstallationManager::Listener
{
    void installationFinished (InstallationManager*) override { results.add ("finished"); }
    void installationFailed (InstallationManager*, const juce::String& message) override { results.add (message); }
    void deinstallationFinished (DeInstallationManager*) override { results.add ("finished"); }
    void deinstallationFailed (DeInstallationManager*, const juce::String& message) override { results.add (message); }

    juce::StringArray results;
};

/** Writes a zip of every file below folder, each stored as prefix + its path relative to folder.
    Symbolic links are stored as links. */
void writeZip (const juce::File& zip, const juce::File& folder, const juce::String& prefix = {});

/** Writes text (with "\n" line ends) to file, creating its folders. */
void writeTextFile (const juce::File& file, const juce::String& text);

/** A bundle folder with Contents/Info.plist giving version as CFBundleShortVersionString. */
void makeBundle (const juce::File& bundle, const juce::String& version);

/** True when the file's owner may execute it. */
bool isExecutable (const juce::File& file);

/** True while the process runs (a zombie does not). */
bool isProcessRunning (int pid);

/** Sets an environment variable for the object's lifetime, then puts back what was there. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value);
    ~ScopedEnvironment();

private:
    const char* name;
    juce::String previous;
    bool hadValue = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

/** For the object's lifetime, an rm first on PATH that removes nothing and fails as on a home
    folder that cannot be written. Its script lives in folder. */
class FailingRemoveOnPath
{
public:
    explicit FailingRemoveOnPath (const juce::File& folder);

private:
    static juce::String makeTool (const juce::File& folder);

    ScopedEnvironment path;

    JUCE_DECLARE_NON_COPYABLE (FailingRemoveOnPath)
};

/** Records what the program writes to the log (from any thread) for the object's lifetime. */
class RecordingLogger final : public juce::Logger
{
public:
    RecordingLogger();
    ~RecordingLogger() override;

    /** True when a line written so far contains text. */
    bool contains (const juce::String& text) const;

    void logMessage (const juce::String& message) override;

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** A file system of its own at a folder for the object's lifetime, to show what a full or a
    read-only disk does: a small tmpfs of sizeKb mounted on the folder, or the folder mounted again
    on itself read-only (which stops root too, unlike permissions). Mounting needs root
    (CAP_SYS_ADMIN); where it cannot be made, isMounted() is false and whyNot() says why, for
    GTEST_SKIP. The folder is made when it is missing; the mount goes with the object. */
class ScratchMount
{
public:
    static std::unique_ptr<ScratchMount> smallDisk (const juce::File& folder, int sizeKb);
    static std::unique_ptr<ScratchMount> readOnly (const juce::File& folder);
    ~ScratchMount();

    bool isMounted() const noexcept { return mounted && error.isEmpty(); }
    const juce::String& whyNot() const noexcept { return error; }

private:
    explicit ScratchMount (const juce::File& folder);

    juce::File folder;
    bool mounted = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (ScratchMount)
};

/** A small machine of its own for installations: an install root with the four plug-in folders
    below it (the AAX one with its blanks), a volumes root, and a temporary folder that the program
    uses for the object's lifetime (TMPDIR), so a test can see what was left behind. The stand-in
    tools are the build's, administrator rights are granted, every format is active.

    The folders follow the macOS layout below the install root, so a stand-in package whose
    payload holds Library/Audio/Plug-Ins/VST3/<bundle> lands in the VST3 folder. */
class ScratchMachine
{
public:
    ScratchMachine();
    ~ScratchMachine();

    /** The plug-in folder of a format, and its twin below the home folder. */
    juce::File folderOf (const PluginFormat& format) const;
    juce::File homeTwinOf (const PluginFormat& format) const;

    /** Only these formats are active. */
    void setActiveFormats (std::initializer_list<PluginFormat> formats);

    /** The path of a format's folder relative to the install root ("Library/Audio/Plug-Ins/VST3"). */
    static juce::String relativeFolderOf (const PluginFormat& format);

    /** What the program left in the temporary folder. */
    juce::Array<juce::File> leftInTemporaryFolder() const;

    ScratchFolder scratch { "machine" };
    juce::File installRoot, volumesRoot, temporary, home;

private:
    juce::String previousTmpDir;
    bool hadTmpDir = false;
};
} // namespace qvxtest
