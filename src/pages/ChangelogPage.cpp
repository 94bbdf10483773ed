#include "pages/ChangelogPage.h"

ChangelogPage::ChangelogPage()
{
    setUpTitleLabel (titleLabel);
    textView.setScrollBarThickness (20);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (textView);
}

void ChangelogPage::paint (juce::Graphics&)
{
}

void ChangelogPage::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    textView.setBounds (10, 60, getWidth() - 20, getHeight() - 60);
}

void ChangelogPage::buildProductChangelogText (const juce::var& product)
{
    // The styled changelog text comes with the changelog page; the heading is set already.
    titleLabel.setText (product["title"].toString() + " - Changelog", juce::dontSendNotification);
}

void ChangelogPage::buildClientChangelogText (const juce::String&)
{
    titleLabel.setText ("QVX Stackard - Changelog", juce::dontSendNotification);
}
