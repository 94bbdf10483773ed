/*
 * Prepares a scratch machine for running the built program as a separate process against the demo
 * store. makeMachine writes a JSON preferences file under home that names each format's plug-in
 * folder, then fills tools with an xdg-open script and the installer tools. startStore launches
 * the store as a child process and learns storeOrigin from the port file the store writes.
 * startProgram launches the app with HOME, PATH, the store URL and the roots all pointing into the
 * scratch folder. The environment is built from storeOrigin and the folders at the moment of the
 * call, so makeMachine and startStore must run first.
 */
#include "support/DemoProgram.h"

#include "support/InstallerFixtures.h"

namespace qvxtest
{
namespace
{
// Adds a sh shebang, writes with "\n" line ends and no byte-order mark, then marks the file
// executable. It is false when either step fails, so an ASSERT_TRUE caller stops at the first
// failure.
bool writeScript (const juce::File& file, const juce::String& body)
{
    return file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n") && file.setExecutePermission (true);
}
} // namespace

DemoProgram::DemoProgram (const juce::String& scratchName)
    : scratch (scratchName)
{
}

void DemoProgram::makeMachine (Launch launch, const juce::String& browser, const juce::String& installer)
{
    auto* preferences = new juce::DynamicObject();
    // The var holds a counted reference to the object, so the raw pointer stays usable while this
    // var lives, and the object is freed when it leaves scope.
    const juce::var keepsPreferences (preferences);

    // Both values are stored as the string "true", not as booleans.
    if (launch == Launch::later)
    {
        preferences->setProperty ("firstLaunchCompleted", "true");
        preferences->setProperty ("hideFreewareEula", "true");
    }

    // Each folder is created before its path is recorded, so the program finds every configured
    // folder already on disk.
    for (auto& format : PluginFormatTable::scanOrder)
    {
        ASSERT_TRUE (folderOf (format).createDirectory());
        preferences->setProperty (format.getPathPreference(), folderOf (format).getFullPathName());
    }

    ASSERT_TRUE (volumes.createDirectory());
    ASSERT_TRUE (preferencesFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (preferencesFile().replaceWithText (juce::JSON::toString (keepsPreferences)));

    ASSERT_TRUE (tools.createDirectory());
    // The script appends all its arguments as one line to launches and then runs browser. Because
    // browser comes last, its exit status is the script's. The launches path is quoted so spaces
    // in it survive.
    ASSERT_TRUE (writeScript (tools.getChildFile ("xdg-open"),
                              "printf '%s\\n' \"$*\" >> " + quoted (launches) + "\n" + browser));
    ASSERT_TRUE (
        juce::File (QVX_STANDINS_DIR "/qvx-hdiutil").createSymbolicLink (tools.getChildFile ("qvx-hdiutil"), true));

    // An empty installer links the build's tool; anything else becomes the body of a script under
    // the same name.
    if (installer.isEmpty())
        ASSERT_TRUE (juce::File (QVX_STANDINS_DIR "/qvx-installer")
                         .createSymbolicLink (tools.getChildFile ("qvx-installer"), true));
    else
        ASSERT_TRUE (writeScript (tools.getChildFile ("qvx-installer"), installer));
}

::testing::AssertionResult DemoProgram::startStore (const juce::File& demoFolder)
{
    // Releases any earlier store object before a new one is made.
    store = nullptr;
    // A fresh file name keeps a port file left by an earlier store from being read as the new
    // store's port.
    const auto portFile = scratch.getFolder().getNonexistentChildFile ("store", ".port");
    juce::StringArray arguments { QVX_BINARY_DIR "/tools/fixture-store/qvx-demo-store", "--port-file",
                                  portFile.getFullPathName(), "--log", requestLog.getFullPathName() };

    if (demoFolder != juce::File())
        arguments.addArray ({ "--demo", demoFolder.getFullPathName() });

    store = std::make_unique<ChildProgram> (arguments, juce::StringArray(), logOf ("store"));

    // The port counts as written only once the line ends with '\n', so a half-written number is
    // never read. The wait lasts at most 10000 ms, and on failure the store's log is attached.
    if (! pumpUntil ([&] { return portFile.loadFileAsString().endsWithChar ('\n'); }, 10000))
        return ::testing::AssertionFailure() << "the demo store did not start:\n" << logOf ("store").loadFileAsString();

    storeOrigin = "http://127.0.0.1:" + portFile.loadFileAsString().trim();
    return ::testing::AssertionSuccess();
}

std::unique_ptr<ChildProgram> DemoProgram::startProgram (const juce::String& name, const juce::File& mapFile) const
{
    // tools goes before the inherited PATH so its scripts shadow the system's. XDG_CONFIG_HOME is
    // passed with an empty value.
    return std::make_unique<ChildProgram> (juce::StringArray { QVX_APP_BINARY },
                                           juce::StringArray {
                                               "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=",
                                               "PATH=" + tools.getFullPathName() + ":"
                                                   + juce::SystemStats::getEnvironmentVariable ("PATH", {}),
                                               "QVX_STORE_URL=" + storeOrigin,
                                               "QVX_INSTALL_ROOT=" + installRoot.getFullPathName(),
                                               "QVX_VOLUMES_ROOT=" + volumes.getFullPathName(),
                                               "QVX_STANDINS_DIR=" + tools.getFullPathName(),
                                               "QVX_UI_PROBE=" + mapFile.getFullPathName() },
                                           logOf (name));
}

juce::File DemoProgram::folderOf (const PluginFormat& format) const
{
    return installRoot.getChildFile (ScratchMachine::relativeFolderOf (format));
}

juce::File DemoProgram::preferencesFile() const
{
    return home.getChildFile (".config/Brinmoor Labs/QVX Stackard/preferences.conf");
}

juce::String DemoProgram::preference (const juce::String& key) const
{
    // A missing file or key yields "".
    return juce::JSON::parse (preferencesFile().loadFileAsString())[key.toRawUTF8()].toString();
}

juce::String DemoProgram::quoted (const juce::File& file)
{
    // Each ' becomes '\'' inside single quotes, so /tmp/it's becomes '/tmp/it'\''s'.
    return "'" + file.getFullPathName().replace ("'", "'\\''") + "'";
}
} // namespace qvxtest
