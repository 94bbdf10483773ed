#pragma once

#include "pages/AutoSizeLabel.h"
#include "pages/ClosablePageView.h"

/** The signed-in account (page 7): the user's names, and later the forget-login and auto-login
    buttons, the link to the store's account page and the language choice. */
class UserPage : public ClosablePageView
{
public:
    UserPage();
    ~UserPage() override = default;

    void resized() override;
    void updateTexts() override;

    /** Fills the account text from the signed-in account (nothing is shown when nobody is). */
    void updateAccountInfo();

    juce::Label titleLabel;
    AutoSizeLabel accountLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPage)
};
