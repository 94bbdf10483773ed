#include "pages/AboutPage.h"

#include "core/Listeners.h"
#include "settings/TextResource.h"

AboutPage::AboutPage()
{
    setUpTitleLabel (titleLabel);
    changelogButton.addListener (this);
    systemReportButton.addListener (this);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (changelogButton);
    addAndMakeVisible (systemReportButton);
}

void AboutPage::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    changelogButton.setBounds (20, 70, 150, 34);
    systemReportButton.setBounds (180, 70, 150, 34);
}

void AboutPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    if (button == &changelogButton)
        callListenersLastToFirst (listeners, [] (Listener& listener) { listener.showClientChangelog(); });
    else if (button == &systemReportButton)
        callListenersLastToFirst (listeners, [] (Listener& listener) { listener.systemReportRequested(); });
}

void AboutPage::updateTexts()
{
    titleLabel.setText (TextResource::getInstance()->getText ("about_main_title"), juce::dontSendNotification);
}

void AboutPage::showStoreState (const juce::var& catalog, bool clientUpdateAvailable)
{
    apiVersion = catalog["apiVersion"].toString();
    apiStatus = catalog["apiStatus"].toString();
    minClientVersion = catalog["minClientVersion"].toString();
    latestClientVersion = catalog["latestClientVersion"].toString();
    updateAvailable = clientUpdateAvailable;
    updateTexts();
}

void AboutPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}
