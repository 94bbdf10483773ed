#pragma once

#include "pages/AutoSizeLabel.h"
#include "pages/ClosablePageView.h"
#include "pages/WebLink.h"

/** The signed-in account (page 7): the user's names, the buttons that forget the stored login and
    switch automatic login off, the link to the store's account page and, when the text table has
    more than one language, the language choice. Only the main component shows it, and only while
    somebody is signed in. */
class UserPage : public ClosablePageView, public juce::ComboBox::Listener
{
public:
    UserPage();
    ~UserPage() override = default;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Points the account link at the store's account page for the signed-in session. */
    void pageShown() override;

    /** The texts and the language list of the current language. */
    void updateTexts() override;

    /** A language was chosen: it is stored in "lang.conf" and becomes the current language. */
    void comboBoxChanged (juce::ComboBox* box) override;

    /** Fills the account text from the signed-in account (nothing changes when nobody is). */
    void updateAccountInfo();

    /** The account text: the company (when there is one), the first and last name, then
        "Username: " and the user name, each on a line of its own. */
    static juce::String makeAccountText (const juce::String& company, const juce::String& firstname,
                                         const juce::String& lastname, const juce::String& username);

    juce::Label titleLabel;
    AutoSizeLabel accountLabel;
    juce::TextButton forgetLoginButton { "Forget Login" };
    juce::TextButton disableAutoLoginButton { "Don't Auto Login" };
    juce::Label languageLabel;
    juce::ComboBox languageBox;
    WebLink editProfileLink;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPage)
};
