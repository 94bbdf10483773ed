#pragma once

#include "pages/ClosablePageView.h"
#include "pages/MessageLabel.h"
#include "pages/WebLink.h"
#include "store/StoredLogin.h"
#include "theme/DesktopBubble.h"
#include "theme/LookAndFeelButtonLabelBold.h"
#include "theme/TextField.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** Where the user signs into the store account (page 8): user name, password, the remember and
    auto-login switches, the submit button, the lost-password link and the "[?]" bubble that says
    what an account is for.

    The page does not talk to the store. A submit with both fields filled tells its listener (the
    main component), which reads the fields, sends the login and handles the answer. Return held
    down while the page or a field has the keyboard focus submits too. The remember state lives only
    in its switch (read after a successful login); the auto-login switch is the preference
    "autoLogin", written at once. The message line (the description, or why a login failed) takes
    the lines its text needs, and the controls below it move down. */
class LoginPage : public ClosablePageView, public juce::KeyListener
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
    ~LoginPage() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void pageShown() override;
    void updateTexts() override;

    /** For the page and both fields: while Return is held down, posts a click of the submit button
        (whatever key was reported). The key always goes on to the component as usual. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    /** True when both the user name and the password field hold text (blanks count as text). */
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

    /** The most lines the message line takes. A longer text (only a store's own error text comes
        near) shows its start, ending in "...". */
    static constexpr int maxMessageLines = 6;

    /** Posts a click of the submit button: the same login is sent again. */
    void submitAgain();

    /** Puts the remembered login ("user.conf") into the fields, ticks "remember" and sets the
        auto-login switch from the preferences. A file that does not read as a login of this
        machine is deleted and the auto-login switch disabled.

        Nothing is submitted from here: the session start that follows sends the login itself when
        "autoLogin" and "onlineMode" are on, so one start sends one login. */
    void loadStoredCredentials();

    /** The account text of the "[?]" bubble. */
    static const char* const accountInfoText;

    LookAndFeelButtonLabelBold linkLook;
    juce::Label titleLabel;
    MessageLabel descriptionLabel;
    TextField usernameEditor;
    TextField passwordEditor;
    juce::ToggleButton rememberToggle;
    juce::ToggleButton autoLoginToggle;
    juce::TextButton submitButton;
    WebLink forgotPasswordLink;
    juce::TextButton accountInfoButton;
    DesktopBubble accountInfoBubble { 150 };

private:
    void showAccountInfo();

    /** Puts text in the message line and lays the page out for it. */
    void showMessage (const juce::String& text);

    /** Places the message line and the "[?]" beside it in the column from left, column wide;
        returns how far the controls below move down to make room for it. */
    int placeMessage (int left, int column);

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginPage)
};
