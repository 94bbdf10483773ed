/*
 * Replaces the program's desktop services for a test and records every address, folder and file
 * chooser request instead of acting on them. The constructor installs the object and the
 * destructor removes it, so it must outlive every call. Launches succeed unless launcherFails is
 * set; failsLate then reports success first and failure later through the message queue. Chooser
 * answers are taken in order from a queue the test fills.
 */
#include "support/RecordingDesktop.h"

#include <juce_events/juce_events.h>

namespace qvxtest
{
RecordingDesktop::RecordingDesktop()
{
    DesktopServices::setInstance (this);
}

RecordingDesktop::~RecordingDesktop()
{
    DesktopServices::setInstance (nullptr);
}

void RecordingDesktop::openWebAddress (const juce::String& address, LaunchResult result)
{
    // An address that cannot be opened is refused at once and never reaches launch, so it appears
    // in neither the opened nor the failed list.
    if (! isOpenableWebAddress (address))
    {
        refusedAddresses.add (address);
        result (false);
        return;
    }

    // Opened lists hold only launches that will succeed; failing ones go to failedLaunches in
    // launch.
    if (! launcherFails)
        openedAddresses.add (address);

    launch (address, std::move (result));
}

void RecordingDesktop::openFolder (const juce::File& folder, LaunchResult result)
{
    if (! folder.isDirectory())
    {
        result (false);
        return;
    }

    if (! launcherFails)
        openedFolders.add (folder);

    launch (folder.getFullPathName(), std::move (result));
}

void RecordingDesktop::launch (const juce::String& what, LaunchResult result)
{
    if (! launcherFails)
    {
        result (true);
        return;
    }

    failedLaunches.add (what);

    if (! failsLate)
    {
        result (false);
        return;
    }

    result (true);
    // The failure arrives only once the message loop runs, so a test can check the state between
    // the early success and the late failure.
    juce::MessageManager::callAsync ([result = std::move (result)] { result (false); });
}

juce::File RecordingDesktop::chooseFolder (const juce::String& title, const juce::File& initialFolder)
{
    return nextChooserAnswer (title, initialFolder);
}

juce::File RecordingDesktop::chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                               const juce::String&)
{
    return nextChooserAnswer (title, initialFile);
}

juce::File RecordingDesktop::nextChooserAnswer (const juce::String& title, const juce::File& start)
{
    chooserTitles.add (title);
    chooserStarts.add (start);

    // When no answer is queued, an empty File is returned, which reads as the user cancelling; the
    // title and start are recorded either way.
    if (chooserAnswers.empty())
        return {};

    auto answer = chooserAnswers.front();
    chooserAnswers.pop_front();
    return answer;
}
} // namespace qvxtest
