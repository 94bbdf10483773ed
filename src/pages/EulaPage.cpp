#include "pages/EulaPage.h"

EulaPage::EulaPage()
{
    titleLabel.setText ("End User License Agreement (EULA)", juce::dontSendNotification);
}

void EulaPage::buildEulaText (const juce::String&)
{
    // The agreement's text comes with the licence template.
}
