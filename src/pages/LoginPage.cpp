#include "pages/LoginPage.h"

#include "core/DisplayText.h"
#include "core/Listeners.h"
#include "platform/KeyboardState.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "store/StoreEndpoints.h"
#include "store/StoredLogin.h"
#include "theme/FontResource.h"

namespace
{
const juce::Colour messageColour (0xfffcc137);
const juce::Colour hintColour (0xff808080);
const juce::Colour linkColour (0xff00d5ff);
const juce::Colour submitColour (0xff2e7f9a);

/** True when no glyph that label draws for text at width × height, nor its shadow a pixel lower,
    reaches into area (in the label's coordinates). */
bool isClearOf (const MessageLabel& label, const juce::String& text, int width, int height, juce::Rectangle<float> area)
{
    for (auto& glyph : label.arrange (text, width, height))
    {
        juce::Path outline;
        glyph.createPath (outline);

        if (outline.getBounds().withTrimmedBottom (-1.0f).intersects (area))
            return false;
    }

    return true;
}
} // namespace

const char* const LoginPage::accountInfoText =
    "An account is only necessary if you own purchased licenses. Freeware can be accessed without login.\n\r"
    "Accounts are created during purchase or when redeeming a download code.";

LoginPage::LoginPage()
{
    setUpTitleLabel (titleLabel, juce::Justification::centred);
    descriptionLabel.setFont (getRegularFont (18.0f));
    descriptionLabel.setBorderSize ({ 0, 0, 0, 0 });
    descriptionLabel.setJustificationType (juce::Justification::centredLeft);

    for (auto* field : { &usernameEditor, &passwordEditor })
    {
        const auto isPassword = field == &passwordEditor;

        field->setUpEditor ([this, isPassword] (TextEditorCustom& editor) {
            if (isPassword)
                editor.setPasswordCharacter ((juce::juce_wchar) 0x2022);

            editor.setInputRestrictions (64, {});
            editor.setBorder ({ 12, 0, 0, 0 });
            editor.setIndents (10, -1);
            editor.setFont (getRegularFont (18.0f));
            editor.addKeyListener (this);
        });
    }

    for (auto* toggle : { &rememberToggle, &autoLoginToggle })
    {
        toggle->setClickingTogglesState (true);
        toggle->setToggleState (false, juce::dontSendNotification);
    }

    accountInfoButton.setColour (juce::TextButton::textColourOffId, linkColour);
    accountInfoButton.setColour (juce::TextButton::textColourOnId, linkColour);
    accountInfoButton.setLookAndFeel (&linkLook);
    accountInfoButton.addListener (this);

    // The bubble finds its place (a window of its own, or over ours) when it is first shown.
    accountInfoBubble.setAllowedPlacement (juce::BubbleComponent::below);
    accountInfoBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);

    rememberToggle.addListener (this);
    autoLoginToggle.addListener (this);

    submitButton.setColour (juce::TextButton::buttonColourId, submitColour);
    submitButton.setColour (juce::TextButton::buttonOnColourId, submitColour);
    submitButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    submitButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    submitButton.addListener (this);

    auto linkFont = getRegularFont (18.0f);
    linkFont.setUnderline (true);
    forgotPasswordLink.setFont (linkFont, false, juce::Justification::centredRight);
    forgotPasswordLink.setURL (LostPasswordPageUrl);
    forgotPasswordLink.setTooltip ({});

    setWantsKeyboardFocus (true);

    // A click on a switch or a link leaves the keyboard focus where it was: a focused button takes
    // Return for itself, so "Remember" ticked with the mouse would be unticked again by the Return
    // that was meant to sign in.
    for (auto* button : std::initializer_list<juce::Button*> { &rememberToggle, &autoLoginToggle, &accountInfoButton,
                                                               &forgotPasswordLink })
        button->setMouseClickGrabsKeyboardFocus (false);

    addKeyListener (this);

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &descriptionLabel, &usernameEditor, &passwordEditor, &rememberToggle, &autoLoginToggle,
             &accountInfoButton, &submitButton, &forgotPasswordLink })
        addAndMakeVisible (child);
}

LoginPage::~LoginPage()
{
    accountInfoButton.setLookAndFeel (nullptr);
}

void LoginPage::resized()
{
    ClosablePageView::resized();

    // A centred column at most 270 pixels wide; the controls on the right end on its right edge.
    const auto w = juce::jmin (getWidth(), 330);
    const auto left = (getWidth() - (w - 20)) / 2 + 20;
    const auto column = juce::jmax (w - 60, 0);
    const auto right = left + column;

    titleLabel.setBounds (left, 44, column, 35);
    const auto down = placeMessage (left, column);
    usernameEditor.setBounds (left, 150 + down, column, 36);
    passwordEditor.setBounds (left, 202 + down, column, 36);
    rememberToggle.setBounds (left, 243 + down, 110, 36);
    autoLoginToggle.setBounds (right - 110, 243 + down, 110, 36);
    forgotPasswordLink.setBounds (right - 150, 301 + down, 150, 22);
    submitButton.setBounds (right - 100, 348 + down, 100, 34);
}

int LoginPage::placeMessage (int left, int column)
{
    const auto right = left + column;
    const auto twoLines = descriptionLabel.getHeightForLines (2);
    const juce::Rectangle<int> button (right - 22, 106, 18, 22);
    const auto lane = column - 26;

    // Two lines across the column, the "[?]" beside the lower one: the description and the short
    // messages fit there (and a column too narrow for any text has nothing better to offer).
    const auto text = descriptionLabel.getText();

    if (lane <= 0
        || (descriptionLabel.countLines (text, column) <= 2
            && isClearOf (descriptionLabel, text, column, twoLines, (button - juce::Point (left, 88)).toFloat())))
    {
        descriptionLabel.setBounds (left, 88, column, twoLines);
        accountInfoButton.setBounds (button);
        return 0;
    }

    // A longer text (the credentials text, the network texts, a store's own error) takes the lines
    // it needs left of the "[?]", which stays beside its last line, and what is below moves down.
    // Past the most lines the label shows the text's start.
    const auto lines = juce::jlimit (2, maxMessageLines, descriptionLabel.countLines (text, lane));
    const auto height = descriptionLabel.getHeightForLines (lines);
    descriptionLabel.setBounds (left, 88, lane, height);
    accountInfoButton.setBounds (right - 22, 88 + height - 22, 18, 22);
    return height - twoLines;
}

void LoginPage::showMessage (const juce::String& text)
{
    descriptionLabel.setText (text, juce::dontSendNotification);
    resized();
}

void LoginPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    if (button == &submitButton)
    {
        // Blanks are text: the store decides what a user name or a password may be.
        if (hasCredentials())
        {
            callListenersLastToFirst (listeners, [this] (Listener& listener) { listener.loginRequested (this); });
            return;
        }

        descriptionLabel.setColour (juce::Label::textColourId, messageColour);
        showMessage (TextResource::getInstance()->getText ("login_message_1"));
    }
    else if (button == &autoLoginToggle)
    {
        PreferenceStore::getInstance()->setPreference ("autoLogin",
                                                       autoLoginToggle.getToggleState() ? "true" : "false");
    }
    else if (button == &rememberToggle)
    {
        // Signing in by itself needs a remembered login: forgetting it ends auto-login too.
        if (! rememberToggle.getToggleState() && isPreferenceOn ("autoLogin"))
        {
            autoLoginToggle.setToggleState (false, juce::dontSendNotification);
            PreferenceStore::getInstance()->setPreference ("autoLogin", "false");
        }

        autoLoginToggle.setEnabled (rememberToggle.getToggleState());
    }
    else if (button == &accountInfoButton)
    {
        showAccountInfo();
    }
}

void LoginPage::showAccountInfo()
{
    // A window of its own; where windows cannot be see-through it draws itself as an opaque box.
    if (! accountInfoBubble.isOnDesktop())
        accountInfoBubble.addToDesktop (0);

    juce::AttributedString text;
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (accountInfoText, getRegularFont (18.0f), juce::Colours::black);

    // No time limit: the bubble stays until the next mouse click anywhere.
    accountInfoBubble.showAt (&accountInfoButton, text, 0, true);
}

void LoginPage::pageShown()
{
    // The page itself, not a field: Return submits from here too, and nothing is typed by accident.
    grabKeyboardFocus();
}

void LoginPage::updateTexts()
{
    auto& texts = *TextResource::getInstance();

    titleLabel.setText (texts.getText ("login_main_title"), juce::dontSendNotification);
    showMessage (texts.getText ("login_main_title_desc"));
    accountInfoButton.setButtonText ("[?]");
    usernameEditor.setTextToShowWhenEmpty (texts.getText ("login_username_when_empty"), hintColour);
    passwordEditor.setTextToShowWhenEmpty (texts.getText ("login_password_when_empty"), hintColour);
    rememberToggle.setButtonText (texts.getText ("login_password_remember"));
    autoLoginToggle.setButtonText (texts.getText ("login_auto_login"));
    submitButton.setButtonText (texts.getText ("login_submit"));
    forgotPasswordLink.setButtonText (texts.getText ("login_forgot_password"));
}

bool LoginPage::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Only the held-down state of Return counts, so Return with another key submits as well.
    if (isReturnKeyDown())
        submitButton.triggerClick();

    return false;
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
    descriptionLabel.setColour (juce::Label::textColourId, messageColour);
    // The text may be the store's own error text, of any length.
    showMessage (text.isNotEmpty() ? shortenForDisplay (text)
                                   : TextResource::getInstance()->getText ("login_message_2"));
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
        // A login that cannot be read now may be read at the next start: this one goes on without.
        case StoredLogin::ReadResult::noFile:
        case StoredLogin::ReadResult::unreadable: break;

        case StoredLogin::ReadResult::notValid:
            autoLoginToggle.setEnabled (false);
            StoredLogin::remove();
            break;

        case StoredLogin::ReadResult::ok:
            usernameEditor.setText (credentials.username);
            passwordEditor.setText (credentials.password);
            rememberToggle.setToggleState (true, juce::dontSendNotification);
            autoLoginToggle.setEnabled (true);
            autoLoginToggle.setToggleState (isPreferenceOn ("autoLogin"), juce::dontSendNotification);
            break;
    }
}
