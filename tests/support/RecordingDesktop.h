#pragma once

#include "platform/DesktopServices.h"

#include <deque>
#include <functional>

namespace qvxtest
{
/** Desktop services that open nothing: they record the addresses and folders the program asked to
    open, answer the choosers from a script and keep the clipboard in memory. Installed for the
    object's lifetime. Addresses are checked as the real services check them (a refused address is
    recorded in refusedAddresses instead). The launcher starts at once unless launcherFails: then
    it opens nothing, records the attempt in failedLaunches and says so, as an xdg-open that finds
    no browser does; with failsLate as well it first says it started, and that it failed only on a
    later turn of the message loop, as a slowed-down xdg-open past its failure window does. */
class RecordingDesktop final : public DesktopServices
{
public:
    RecordingDesktop();
    ~RecordingDesktop() override;

    juce::StringArray openedAddresses, refusedAddresses;
    juce::Array<juce::File> openedFolders;

    bool launcherFails = false, failsLate = false;
    juce::StringArray failedLaunches; // addresses and folder paths

    /** Answers of the next choosers in order (juce::File() means cancelled); unscripted ones cancel. */
    std::deque<juce::File> chooserAnswers;

    /** The titles and starting points the choosers were shown with. */
    juce::StringArray chooserTitles;
    juce::Array<juce::File> chooserStarts;

    juce::String clipboard;

    void openWebAddress (const juce::String& address, LaunchResult result) override;
    void openFolder (const juce::File& folder, LaunchResult result) override;
    juce::File chooseFolder (const juce::String& title, const juce::File& initialFolder) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                 const juce::String& filePatterns) override;
    void copyTextToClipboard (const juce::String& text) override { clipboard = text; }
    juce::String getTextFromClipboard() override { return clipboard; }

private:
    /** Tells result what the launcher does with what (an address or a folder path). */
    void launch (const juce::String& what, LaunchResult result);

    juce::File nextChooserAnswer (const juce::String& title, const juce::File& start);
};
} // namespace qvxtest
