/*
 * Runs isClientUpdatePackage on a worker thread and posts the verdict to the message thread.
 * There, a generation number drops any verdict from a run that was stopped or replaced.
 */
#include "installations/ClientUpdateCheck.h"

#include "core/WeakCallAsync.h"
#include "installations/ClientUpdate.h"

ClientUpdateCheck::ClientUpdateCheck()
    : juce::Thread ("QVX Update Check")
{
    // The weak reference's shared part is made here, on the owner's thread (see callAsyncWhileAlive).
    juce::WeakReference<ClientUpdateCheck> self (this);
}

ClientUpdateCheck::~ClientUpdateCheck()
{
    stop();
}

void ClientUpdateCheck::stop()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ClientUpdateCheck::check (const juce::File& archiveToCheck)
{
    stop();
    archive = archiveToCheck;
    // These change only after stop() has joined the old thread; a verdict that thread already
    // posted carries the old generation number, so it is dropped.
    pending = true;
    ++generation;
    startThread();
}

bool ClientUpdateCheck::isChecking (const juce::File& file) const noexcept
{
    return pending && archive == file;
}

void ClientUpdateCheck::run()
{
    const auto isPackage = isClientUpdatePackage (archive);

    // A stopped run posts nothing.
    if (threadShouldExit())
        return;

    callAsyncWhileAlive (
        juce::WeakReference<ClientUpdateCheck> (this),
        [checked = archive, isPackage] (ClientUpdateCheck& owner) {
            owner.pending = false;

            if (owner.onChecked != nullptr)
                owner.onChecked (checked, isPackage);
        },
        [runOf = generation] (const ClientUpdateCheck& owner) { return owner.generation == runOf; });
}
