#include "pages/PreferencesPage.h"

PreferencesPage::PreferencesPage()
{
    static const char* const switches[][2] = {
        { "muteClientUpdateNotifications", "Mute client update notifications" },
        { "hideFreewareEula", "Accept and mute all freeware EULA notifications" },
        { "alwaysRefreshAfterReturnFromCheckout", "Always rescan library after returning from checkout" },
        { "alwaysRefreshAfterRedeem", "Always rescan library after unlocking a download code" },
    };

    for (auto& row : switches)
    {
        preferenceKeys.add (row[0]);
        preferenceTexts.add (row[1]);
        preferenceTooltips.add ({});
    }

    setUpTitleLabel (titleLabel);
    titleLabel.setText ("Preferences", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);
}

void PreferencesPage::paint (juce::Graphics&)
{
}

void PreferencesPage::resized()
{
    ClosablePageView::resized();
    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
}

void PreferencesPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}
