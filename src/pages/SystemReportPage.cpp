#include "pages/SystemReportPage.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "platform/DesktopServices.h"
#include "settings/PreferenceStore.h"
#include "settings/ProgramInfo.h"
#include "theme/FontResource.h"

namespace
{
const char* const locationKey = "lastSystemReportLocation";
const char* const saveTitle = "Save System Report";
} // namespace

SystemReportPage::SystemReportPage()
    : TextPageView (700) // the report's lines are long: a wider column than the reading pages
{
    copyButton.addListener (this);
    addAndMakeVisible (copyButton);
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);
}

void SystemReportPage::resized()
{
    TextPageView::resized();

    // Both on the heading's row, the save button's right edge on the heading's.
    const auto right = titleLabel.getRight();
    copyButton.setBounds (right - 290, 44, 140, 30);
    saveButton.setBounds (right - 140, 44, 140, 30);
}

void SystemReportPage::buttonClicked (juce::Button* button)
{
    TextPageView::buttonClicked (button);

    if (button == &copyButton)
        copyReport();
    else if (button == &saveButton)
        saveReport();
}

void SystemReportPage::showReport (const juce::String& report)
{
    titleLabel.setText ("System Report", juce::dontSendNotification);
    reportText = report;

    showLines (report, [] (const juce::String& line) {
        return StyledLine { line, line.startsWith ("=====") ? getBoldFont (18.0f) : getRegularFont (18.0f) };
    });
}

void SystemReportPage::copyReport()
{
    DesktopServices::get().copyTextToClipboard (reportText);
}

juce::File SystemReportPage::getDefaultReportFile()
{
    // Many Linux homes have no desktop folder; a save proposed there could only fail.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto folder =
        desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder.getChildFile (juce::String (ProgramInfo::name) + " system report.txt");
}

juce::String SystemReportPage::makeFileText (const juce::String& report)
{
    return report.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

void SystemReportPage::saveReport()
{
    auto& preferences = *PreferenceStore::getInstance();

    if (preferences.getPreference (locationKey).isEmpty())
        preferences.setPreference (locationKey, getDefaultReportFile().getFullPathName());

    // juce::File takes absolute paths only; a stored text that is none proposes the default file.
    const auto stored = preferences.getPreference (locationKey);
    const auto start = juce::File::isAbsolutePath (stored) ? juce::File (stored) : getDefaultReportFile();

    // The chooser asks before an existing file is replaced.
    const auto chosen = DesktopServices::get().chooseFileToSave (saveTitle, start, "*.txt");

    if (chosen == juce::File())
        return;

    const auto written = writeFileAtomically (chosen, makeFileText (reportText));
    preferences.setPreference (locationKey, chosen.getFullPathName());

    if (! written)
        Dialogs::get().showMessageAsync (Dialogs::Icon::warning, saveTitle,
                                         "The system report could not be saved as\n" + chosen.getFullPathName()
                                             + "\n\nPlease choose a folder you may write to.");
}
