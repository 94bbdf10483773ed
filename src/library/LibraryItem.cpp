#include "library/LibraryItem.h"

#include "theme/FontResource.h"

LibraryItem::LibraryItem()
{
    titleLabel.setFont (getSemiBoldFont (18.0f));
    titleLabel.setMinimumHorizontalScale (1.0f);
    descriptionLabel.setFont (getRegularFont (18.0f));
    descriptionLabel.setMinimumHorizontalScale (1.0f);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0x77ffffff));

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (descriptionLabel);
}

void LibraryItem::paint (juce::Graphics&)
{
}

void LibraryItem::resized()
{
    const auto textWidth = getWidth() - 337;

    titleLabel.setBounds (140, 13, textWidth, 34);
    descriptionLabel.setBounds (140, 35, textWidth, 34);
}

void LibraryItem::updateContent()
{
    titleLabel.setText (product["title"].toString(), juce::dontSendNotification);
    descriptionLabel.setText (product["miniDesc"].toString(), juce::dontSendNotification);
}
