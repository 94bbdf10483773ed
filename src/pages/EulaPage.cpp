#include "pages/EulaPage.h"

EulaPage::EulaPage()
{
    titleLabel.setText ("End User License Agreement (EULA)", juce::dontSendNotification);
    setUpTitleLabel (titleLabel);
    textView.setScrollBarThickness (20);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (textView);
}

void EulaPage::paint (juce::Graphics&)
{
}

void EulaPage::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    textView.setBounds (10, 60, getWidth() - 20, getHeight() - 60);
}

void EulaPage::buildEulaText (const juce::String&)
{
    // The agreement's text comes with the licence template.
}
