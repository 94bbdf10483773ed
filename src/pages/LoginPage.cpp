#include "pages/LoginPage.h"

#include "core/Listeners.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "store/StoredLogin.h"
#include "theme/FontResource.h"

LoginPage::LoginPage()
{
    setUpTitleLabel (titleLabel, juce::Justification::centred);
    descriptionLabel.setFont (getRegularFont (18.0f));
    descriptionLabel.setBorderSize ({ 0, 0, 0, 0 });
    descriptionLabel.setJustificationType (juce::Justification::centredLeft);

    passwordEditor.setPasswordCharacter ((juce::juce_wchar) 0x2022);

    for (auto* editor : { &usernameEditor, &passwordEditor })
    {
        editor->setInputRestrictions (64, {});
        editor->setFont (getRegularFont (18.0f));
    }

    submitButton.addListener (this);

    for (auto* child :
         std::initializer_list<juce::Component*> { &titleLabel, &descriptionLabel, &usernameEditor, &passwordEditor,
                                                   &rememberToggle, &autoLoginToggle, &submitButton })
        addAndMakeVisible (child);
}

void LoginPage::resized()
{
    ClosablePageView::resized();

    auto column = getLocalBounds().withSizeKeepingCentre (juce::jmin (360, getWidth() - 40), getHeight());
    column.removeFromTop (40);
    titleLabel.setBounds (column.removeFromTop (44));
    descriptionLabel.setBounds (column.removeFromTop (60));
    usernameEditor.setBounds (column.removeFromTop (46).withTrimmedTop (10));
    passwordEditor.setBounds (column.removeFromTop (46).withTrimmedTop (10));

    auto toggles = column.removeFromTop (40).withTrimmedTop (10);
    rememberToggle.setBounds (toggles.removeFromLeft (toggles.getWidth() / 2));
    autoLoginToggle.setBounds (toggles);
    submitButton.setBounds (column.removeFromTop (50).withTrimmedTop (10));
}

void LoginPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    if (button != &submitButton)
        return;

    if (! hasCredentials())
    {
        descriptionLabel.setText (TextResource::getInstance()->getText ("login_message_1"), juce::dontSendNotification);
        return;
    }

    callListenersLastToFirst (listeners, [this] (Listener& listener) { listener.loginRequested (this); });
}

void LoginPage::updateTexts()
{
    auto& texts = *TextResource::getInstance();

    titleLabel.setText (texts.getText ("login_main_title"), juce::dontSendNotification);
    descriptionLabel.setText (texts.getText ("login_main_title_desc"), juce::dontSendNotification);
    usernameEditor.setTextToShowWhenEmpty (texts.getText ("login_username_when_empty"), juce::Colour (0xff777777));
    passwordEditor.setTextToShowWhenEmpty (texts.getText ("login_password_when_empty"), juce::Colour (0xff777777));
    rememberToggle.setButtonText (texts.getText ("login_password_remember"));
    autoLoginToggle.setButtonText (texts.getText ("login_auto_login"));
    submitButton.setButtonText (texts.getText ("login_submit"));
}

void LoginPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

bool LoginPage::hasCredentials() const
{
    return ! usernameEditor.isEmpty() && ! passwordEditor.isEmpty();
}

void LoginPage::rememberOrForgetCredentials (const StoredLogin::Credentials& sent)
{
    if (rememberToggle.getToggleState())
        StoredLogin::write (sent);
    else
        StoredLogin::remove();
}

void LoginPage::forgetPassword()
{
    passwordEditor.clear();
    StoredLogin::remove();
}

void LoginPage::showFailureMessage (const juce::String& text)
{
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffcc137));
    descriptionLabel.setText (text.isNotEmpty() ? text : TextResource::getInstance()->getText ("login_message_2"),
                              juce::dontSendNotification);
    resized();
}

void LoginPage::submitAgain()
{
    submitButton.triggerClick();
}

void LoginPage::loadStoredCredentials()
{
    StoredLogin::Credentials credentials;

    switch (StoredLogin::read (credentials))
    {
        case StoredLogin::ReadResult::noFile: break;

        case StoredLogin::ReadResult::notValid:
            autoLoginToggle.setEnabled (false);
            StoredLogin::remove();
            break;

        case StoredLogin::ReadResult::ok:
            usernameEditor.setText (credentials.username, false);
            passwordEditor.setText (credentials.password, false);
            rememberToggle.setToggleState (true, juce::dontSendNotification);
            autoLoginToggle.setEnabled (true);
            autoLoginToggle.setToggleState (isPreferenceOn ("autoLogin"), juce::dontSendNotification);
            break;
    }
}
