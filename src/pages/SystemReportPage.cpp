#include "pages/SystemReportPage.h"

SystemReportPage::SystemReportPage()
{
    setUpTitleLabel (titleLabel);
    textView.setScrollBarThickness (20);

    addAndMakeVisible (titleLabel);
    copyButton.addListener (this);
    addAndMakeVisible (copyButton);
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (textView);
}

void SystemReportPage::paint (juce::Graphics&)
{
}

void SystemReportPage::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    textView.setBounds (10, 60, getWidth() - 20, getHeight() - 104);
    copyButton.setBounds (20, getHeight() - 38, 160, 34);
    saveButton.setBounds (190, getHeight() - 38, 120, 34);
}
