#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Reads a downloaded update package through on a thread of its own ("QVX Update Check"), once
    per download, so that a package whose bytes are damaged is never offered and the window never
    waits for the read. The verdict reaches the message thread through onChecked. */
class ClientUpdateCheck : private juce::Thread
{
public:
    ClientUpdateCheck();

    /** Asks a check under way to stop and waits for it: it stops within one read. */
    ~ClientUpdateCheck() override;

    /** Checks archive with isClientUpdatePackage. A check under way is stopped first, and its
        verdict never told. Message thread. */
    void check (const juce::File& archive);

    /** True from check until its verdict was told. Message thread. */
    bool isChecking (const juce::File& archive) const noexcept;

    /** Told on the message thread with the archive and whether it is an update package. */
    std::function<void (const juce::File& archive, bool isPackage)> onChecked;

private:
    void run() override;
    void stop();

    juce::File archive;
    bool pending = false;
    int generation = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClientUpdateCheck)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClientUpdateCheck)
};
