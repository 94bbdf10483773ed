#pragma once

#include "pages/TextPageView.h"

/** The system report (page 11), which can be copied or saved as a text file. The main component
    builds the report and hands it over (showReport) before it shows the page; copying and saving
    use the plain text given then, the view shows it styled. */
class SystemReportPage : public TextPageView
{
public:
    SystemReportPage();
    ~SystemReportPage() override = default;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Takes a new report: the heading "System Report", the plain text, and the view (lines that
        begin with "=====" bold, all others regular, 18 px). */
    void showReport (const juce::String& report);

    /** Puts the report on the clipboard as plain text. */
    void copyReport();

    /** Asks where to save the report (starting at "lastSystemReportLocation", by default
        getDefaultReportFile), writes it there with CR LF line ends and
        remembers the chosen path. The file is replaced in one step, never deleted first; a failed
        write is shown in a box. */
    void saveReport();

    /** The report's text as it is saved: UTF-8 without byte-order mark, every line end CR LF (an
        existing CR LF stays one). */
    static juce::String makeFileText (const juce::String& report);

    /** The file the first save proposes: on the desktop, or in the home folder when there is no
        desktop folder. */
    static juce::File getDefaultReportFile();

    juce::TextButton copyButton { "Copy to clipboard" };
    juce::TextButton saveButton { "Save as..." };
    juce::String reportText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemReportPage)
};
