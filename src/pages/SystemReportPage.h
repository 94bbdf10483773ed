#pragma once

#include "pages/TextPageView.h"

/** The system report (page 11), which can be copied or saved as a text file. The main component
    fills the heading, the report text and the text view before it shows the page. */
class SystemReportPage : public TextPageView
{
public:
    SystemReportPage();
    ~SystemReportPage() override = default;

    void resized() override;

    juce::TextButton copyButton { "Copy to clipboard" };
    juce::TextButton saveButton { "Save as..." };
    juce::String reportText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemReportPage)
};
