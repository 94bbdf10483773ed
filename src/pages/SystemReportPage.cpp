#include "pages/SystemReportPage.h"

SystemReportPage::SystemReportPage()
    : TextPageView (44) // the row of buttons under the report
{
    copyButton.addListener (this);
    addAndMakeVisible (copyButton);
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);
}

void SystemReportPage::resized()
{
    TextPageView::resized();

    copyButton.setBounds (20, getHeight() - 38, 160, 34);
    saveButton.setBounds (190, getHeight() - 38, 120, 34);
}
