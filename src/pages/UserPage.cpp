#include "pages/UserPage.h"

#include "core/DisplayText.h"
#include "settings/TextResource.h"
#include "store/AccountRecord.h"
#include "theme/FontResource.h"

UserPage::UserPage()
{
    setUpTitleLabel (titleLabel);
    accountLabel.setText ({}, juce::Colours::white, getRegularFont (18.0f));

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (accountLabel);
}

void UserPage::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    accountLabel.setTextWidth (getWidth() - 40);
    accountLabel.setTopLeftPosition (20, 70);
}

void UserPage::updateTexts()
{
    titleLabel.setText (TextResource::getInstance()->getText ("user_main_title"), juce::dontSendNotification);
}

void UserPage::updateAccountInfo()
{
    juce::String text;

    if (currentAccount != nullptr)
        text << currentAccount->firstname << " " << currentAccount->lastname << "\n"
             << "Username: " << currentAccount->username;

    // The names come from the store's login answer.
    accountLabel.setText (shortenForDisplay (text.trim()), juce::Colours::white, getRegularFont (18.0f));
}
