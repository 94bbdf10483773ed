#include "installations/ClientUpdateInstaller.h"

#include "core/WeakCallAsync.h"

ClientUpdateInstaller::ClientUpdateInstaller()
    : juce::Thread ("QVX Update Unpacking")
{
    // The weak reference's shared part is made here, on the owner's thread (see callAsyncWhileAlive).
    juce::WeakReference<ClientUpdateInstaller> self (this);
}

ClientUpdateInstaller::~ClientUpdateInstaller()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ClientUpdateInstaller::install (const juce::File& archiveToInstall, std::function<void (bool)> whenDone)
{
    if (installing)
        return;

    installing = true;
    archive = archiveToInstall;
    onDone = std::move (whenDone);
    unpacked = {};
    startThread();
}

void ClientUpdateInstaller::run()
{
    unpacked = unpackClientUpdate (archive);

    if (! threadShouldExit())
        callAsyncWhileAlive (juce::WeakReference<ClientUpdateInstaller> (this),
                             [] (ClientUpdateInstaller& installer) { installer.finish(); });
}

void ClientUpdateInstaller::finish()
{
    // The thread has posted this as its last act.
    waitForThreadToExit (-1);
    auto done = std::move (onDone);
    auto result = std::move (unpacked);
    unpacked = {};

    const auto installed = result.package.existsAsFile() && installClientUpdatePackage (result.package);

    if (! installed && result.warning.isNotEmpty())
        showClientUpdateWarning (result.warning);

    // The folder goes before anyone hears of the result: a success ends the program.
    result.folder.reset();
    installing = false;

    if (done != nullptr)
        done (installed);
}
