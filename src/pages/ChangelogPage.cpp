#include "pages/ChangelogPage.h"

#include "core/DisplayText.h"

void ChangelogPage::buildProductChangelogText (const juce::var& product)
{
    // The styled changelog text comes with the changelog page; the heading is set already.
    titleLabel.setText (shortenForDisplay (product["title"].toString()) + " - Changelog", juce::dontSendNotification);
}

void ChangelogPage::buildClientChangelogText (const juce::String&)
{
    titleLabel.setText ("QVX Stackard - Changelog", juce::dontSendNotification);
}
