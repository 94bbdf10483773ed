/*
 * Lays out and drives the account page: the signed-in names, two buttons that forget the stored
 * login or switch automatic login off, the store account link and the language choice filled from
 * the text table. resized reads the stored login file and the autoLogin preference every time, so
 * each handler that changes them calls resized afterwards. updateTexts and updateAccountInfo also
 * end with resized, since they change what is shown or how tall it is. The link gets its address
 * only in pageShown.
 */
#include "pages/UserPage.h"

#include "core/DisplayText.h"
#include "settings/DataFolders.h"
#include "settings/LanguageFile.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "store/StoredLogin.h"
#include "theme/FontResource.h"

namespace
{
// Transparent when off; when toggled on, the on-colour fill with black text.
void setAccountButtonColours (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4dd2ff));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff4f4f4));
}

// A login counts as stored whenever the user config file exists, whatever it holds.
bool hasStoredLogin()
{
    return juce::File (getUserConfigFile()).existsAsFile();
}
} // namespace

UserPage::UserPage()
{
    setUpTitleLabel (titleLabel);
    accountLabel.setText ({}, juce::Colours::white, getRegularFont (18.0f));

    for (auto* button : { &forgetLoginButton, &disableAutoLoginButton })
    {
        button->addListener (this);
        setAccountButtonColours (*button);
    }

    editProfileLink.setLinkFont (18.0f, juce::Justification::centredLeft);
    editProfileLink.setTooltip ({});
    languageBox.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &accountLabel, &forgetLoginButton,
                                                                 &disableAutoLoginButton, &editProfileLink,
                                                                 &languageBox, &languageLabel })
        addAndMakeVisible (child);
}

void UserPage::resized()
{
    ClosablePageView::resized();

    // Same centred column as the text pages, capped at 360: for a 1000 px page w is 360, p is
    // (1000 - 340) / 2 = 330, c is 300 and the heading starts at x = 350.
    const auto w = juce::jmin (getWidth(), 360);
    const auto p = (getWidth() - (w - 20)) / 2;
    const auto c = juce::jmax (w - 60, 0);
    const auto x = p + 20;

    titleLabel.setBounds (x, 44, c, 35);

    accountLabel.setTextWidth (c);
    // The label's height at the width just set, so the link moves down with the number of wrapped
    // account lines.
    const auto h = (int) accountLabel.getTextHeight();
    accountLabel.setBounds (x, 98, c, h + 1);

    const auto y = h + 115;
    editProfileLink.setBounds (x, y, c, 22);

    // The account buttons follow the stored login and the auto-login switch at every layout.
    auto languageY = y + 58;

    if (hasStoredLogin())
    {
        // The two buttons split the column with a 10 px gap; the auto-login button's half stays
        // reserved even while autoLogin is off and it is hidden.
        const auto half = c / 2;
        forgetLoginButton.setBounds (x, y + 58, half - 5, 34);
        forgetLoginButton.setVisible (true);
        disableAutoLoginButton.setBounds (x + half + 5, y + 58, half - 5, 34);
        disableAutoLoginButton.setVisible (isPreferenceOn ("autoLogin"));
        // The language controls drop below the buttons' row; without a stored login they take that
        // row's place.
        languageY = y + 109;
    }
    else
    {
        forgetLoginButton.setVisible (false);
        disableAutoLoginButton.setVisible (false);
    }

    // Placed only when updateTexts found at least two table entries.
    if (languageBox.isVisible())
    {
        languageLabel.setBounds (x, languageY, c, 22);
        languageBox.setBounds (p + 23, languageY + 34, 150, 26);
    }
}

void UserPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    if (button == &forgetLoginButton)
    {
        // Forgetting the login also switches automatic login off; resized then re-reads both, so
        // the buttons follow.
        StoredLogin::remove();
        PreferenceStore::getInstance()->setPreference ("autoLogin", "false");
        resized();
    }
    else if (button == &disableAutoLoginButton)
    {
        PreferenceStore::getInstance()->setPreference ("autoLogin", "false");
        resized();
    }
}

void UserPage::pageShown()
{
    // With no account the link keeps whatever address it had.
    if (currentAccount == nullptr)
        return;

    // The store signs the browser in with the session's token; the tooltip (JUCE's, the address
    // without its parameters) never shows it.
    editProfileLink.setURL (
        StoreLoginPageUrl.withParameter ("t", currentAccount->token).withParameter ("s", getMachineIdentifier()));
}

void UserPage::updateTexts()
{
    auto& texts = *TextResource::getInstance();

    titleLabel.setText (texts.getText ("user_main_title"), juce::dontSendNotification);
    editProfileLink.setButtonText (texts.getText ("user_edit_profile"));
    languageBox.setTooltip (texts.getText ("user_lang_ttip"));
    languageLabel.setText (texts.getText ("user_lang_title"), juce::dontSendNotification);

    // Each language under its name in the current language, with its position in the table as id.
    languageBox.clear (juce::dontSendNotification);
    // Counts every table entry, named or not, so an item's id is its 1-based position in the table
    // and unnamed entries leave gaps in the ids.
    int languages = 0;

    if (auto* table = texts.getTable().getDynamicObject())
    {
        for (const auto& language : table->getProperties())
        {
            ++languages;
            const auto code = language.name.toString();
            const auto name = texts.getText (code);

            if (name.isEmpty())
                continue;

            languageBox.addItem (name, languages);

            if (code == texts.getCurrentLanguage())
                languageBox.setSelectedId (languages, juce::dontSendNotification);
        }
    }

    // Entries counted, not items added, decide this: a table of two languages where one has no
    // name still shows a box of one item.
    languageBox.setVisible (languages >= 2);
    languageLabel.setVisible (languages >= 2);
    resized();
}

void UserPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &languageBox)
        return;

    auto& texts = *TextResource::getInstance();
    // The code is looked up from the shown name, since item ids are table positions, not codes.
    const auto code = texts.getLanguageCode (languageBox.getText());

    // Only a language of the table is stored (a failed write keeps the previous choice) and made
    // current; the listeners are told even when it was current already.
    if (texts.hasLanguage (code))
    {
        writeLanguageFile (code);
        texts.setLanguage (code);
    }

    // While the page is hidden the choice is still stored and made current, but nobody is told.
    if (isShowing())
        texts.sendLanguageSelected();
}

juce::String UserPage::makeAccountText (const juce::String& company, const juce::String& firstname,
                                        const juce::String& lastname, const juce::String& username)
{
    juce::String text;

    // Without a company the text starts with the names: ("", "F", "L", "u") gives "F
    // L\n\rUsername: u\n".
    if (company.isNotEmpty())
        text << company << "\n";

    // A line feed and a carriage return: the account text keeps an empty line before the user name.
    return text + firstname + " " + lastname + "\n\r" + "Username: " + username + "\n";
}

void UserPage::updateAccountInfo()
{
    if (currentAccount == nullptr)
        return;

    // The names come from the store's login answer and may be of any length.
    accountLabel.setText (shortenForDisplay (makeAccountText (currentAccount->company, currentAccount->firstname,
                                                              currentAccount->lastname, currentAccount->username)),
                          juce::Colours::white, getRegularFont (18.0f));
    // The label's height may have changed, so the link, buttons and language controls below it
    // move.
    resized();
}
