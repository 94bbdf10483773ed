#pragma once

#include "pages/ClosablePageView.h"
#include "store/StoredLogin.h"

/** Where the user signs into the store account (page 8). The page does not talk to the store: a
    submit with both fields filled tells its listener (the main component), which reads the fields,
    sends the login and handles the answer. */
class LoginPage : public ClosablePageView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The login button was clicked with both fields filled. */
        virtual void loginRequested (LoginPage* page) = 0;
    };

    LoginPage();
    ~LoginPage() override = default;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void updateTexts() override;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    /** True when both the user name and the password field hold text. */
    bool hasCredentials() const;

    /** The user name and the password as typed. */
    juce::String getUsername() const { return usernameEditor.getText(); }
    juce::String getPassword() const { return passwordEditor.getText(); }

    /** After a successful login: keeps the login that was sent in "user.conf" when "remember" is
        ticked, deletes the stored login otherwise. */
    void rememberOrForgetCredentials (const StoredLogin::Credentials& sent);

    /** After a refused login: empties the password field and deletes the stored login. */
    void forgetPassword();

    /** Shows why a login failed in the message line, in the warning colour: text, or the general
        "login_message_2" when text is empty. */
    void showFailureMessage (const juce::String& text);

    /** Posts a click of the submit button: the same login is sent again. */
    void submitAgain();

    /** Puts the remembered login ("user.conf") into the fields, ticks "remember" and sets the
        auto-login switch from the preferences. A file that does not read as a login of this
        machine is deleted and the auto-login switch disabled.

        Nothing is submitted from here: the session start that follows sends the login itself when
        "autoLogin" and "onlineMode" are on, so one start sends one login. */
    void loadStoredCredentials();

    juce::Label titleLabel;
    juce::Label descriptionLabel;
    juce::TextEditor usernameEditor;
    juce::TextEditor passwordEditor;
    juce::ToggleButton rememberToggle;
    juce::ToggleButton autoLoginToggle;
    juce::TextButton submitButton;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginPage)
};
