#include "pages/PluginDirPage.h"

#include "core/Listeners.h"

PluginDirPage::PluginDirPage()
{
    setUpTitleLabel (titleLabel);
    titleLabel.setText ("Audio plugin directories", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    confirmButton.addListener (this);
    addAndMakeVisible (confirmButton);
}

void PluginDirPage::paint (juce::Graphics&)
{
}

void PluginDirPage::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    confirmButton.setBounds (getWidth() - 140, getHeight() - 44, 120, 34);
}

void PluginDirPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    // Confirming is leaving the page the way its close button does.
    if (button == &confirmButton)
        closeButton.triggerClick();
}

void PluginDirPage::pageHidden()
{
    if (! settingsChanged && ! firstLaunch)
        return;

    settingsChanged = false;
    callListenersLastToFirst (listeners, [this] (Listener& listener) { listener.pluginDirectoriesConfirmed (this); });
}

void PluginDirPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}
