/*
 * Sets up the caution label with the shared look, takes that look off the label again on
 * destruction, and keeps the label filling the item less an 8-pixel margin.
 */
#include "library/VersionWarningItem.h"

#include "theme/FontResource.h"

VersionWarningItem::VersionWarningItem()
{
    cautionLabel.setText (cautionText, juce::dontSendNotification);
    cautionLabel.setFont (getRegularFont (16.0f));
    cautionLabel.setMinimumHorizontalScale (1.0f);
    cautionLabel.setEditable (false);
    cautionLabel.setLookAndFeel (&look.get());
    addAndMakeVisible (cautionLabel);
}

VersionWarningItem::~VersionWarningItem()
{
    // The label keeps no pointer into the shared look after this item is gone.
    cautionLabel.setLookAndFeel (nullptr);
}

void VersionWarningItem::paint (juce::Graphics&)
{
    // The menu's own background shows through.
}

void VersionWarningItem::resized()
{
    // A 300 by 60 item leaves the label 284 by 44.
    cautionLabel.setBounds (getLocalBounds().reduced (8));
}
