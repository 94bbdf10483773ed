#pragma once

#include "installations/ClientUpdate.h"

#include <juce_events/juce_events.h>

#include <functional>

/** Installs the program's own update so that the window answers all the while, but for the system
    installer's own run: on a thread of its own ("QVX Update Unpacking") it takes the package out
    of the archive (unpackClientUpdate), however long that takes; then, on the message thread, it
    runs the system installer on it with administrator rights (installClientUpdatePackage, which
    blocks the window as the system's own prompt does) and removes its temporary folder. A failure
    shows its warning as those functions say. */
class ClientUpdateInstaller : private juce::Thread
{
public:
    ClientUpdateInstaller();

    /** Stops an unpacking under way (within one step of the package's bytes) and waits for it; its
        result is never told, nothing is installed, and its folder goes (or stays for the next
        start's clean-up when the program is ending). */
    ~ClientUpdateInstaller() override;

    /** Starts installing archive; onDone is told on the message thread whether the installer
        succeeded. Ignored while an installation is under way. Message thread. */
    void install (const juce::File& archive, std::function<void (bool installed)> onDone);

    /** True from install until onDone was told. Message thread. */
    bool isInstalling() const noexcept { return installing; }

private:
    void run() override;
    void finish();

    juce::File archive;
    UnpackedClientUpdate unpacked; // the thread's until it posts, then the message thread's
    std::function<void (bool)> onDone;
    bool installing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClientUpdateInstaller)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClientUpdateInstaller)
};
