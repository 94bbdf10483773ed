#include "support/RecordingDesktop.h"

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

bool RecordingDesktop::openWebAddress (const juce::String& address)
{
    if (! isOpenableWebAddress (address))
    {
        refusedAddresses.add (address);
        return false;
    }

    openedAddresses.add (address);
    return true;
}

bool RecordingDesktop::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    openedFolders.add (folder);
    return true;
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

    if (chooserAnswers.empty())
        return {};

    auto answer = chooserAnswers.front();
    chooserAnswers.pop_front();
    return answer;
}
} // namespace qvxtest
