/*
 * Tests the login page, both alone and inside the main component. It checks how a stored login
 * tied to this machine fills the page, that a submit reaches listeners only when both fields are
 * filled, and how the remember and auto-login switches share the autoLogin preference. It also
 * covers submitting while Return is held, which posts the click through the message queue, along
 * with the column layout, how messages fit, the lost-password link, field limits and the account
 * bubble. LoginPageTest resets program data around each test and registers two recorders, the
 * first one twice. LoginPageGui puts the page on the desktop so that keys and mouse events travel
 * through its peer.
 */
#include "pages/LoginPage.h"
#include "net/AsyncUrl.h"
#include "platform/KeyboardState.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"
#include "store/StoredLogin.h"
#include "support/MainComponentHarness.h"
#include "support/RecordingContext.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"
#include "theme/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using qvxtest::waitForPostedMessages;

// The colour the description label takes when it shows a message; the tests check that updateTexts
// keeps it.
const juce::Colour messageColour (0xfffcc137);

// Logs its id on each login request, so the shared vector records both the order of the calls and
// how many there were.
struct LoginRecorder : LoginPage::Listener
{
    LoginRecorder (std::vector<int>& logToUse, int idToUse)
        : log (logToUse)
        , id (idToUse)
    {
    }

    void loginRequested (LoginPage*) override { log.push_back (id); }

    std::vector<int>& log;
    int id;
};

/** A login page with its texts set, as the main component builds it, on a fresh profile. */
class LoginPageTest : public ::testing::Test
{
protected:
    // Program data is reset before updateTexts, so texts and preferences come from a fresh
    // profile. The first recorder is added twice so that every submit also checks that duplicates
    // are ignored: the expected log is {2, 1}.
    void SetUp() override
    {
        qvxtest::resetProgramData();
        page.updateTexts();
        page.addListener (&first);
        page.addListener (&second);
        page.addListener (&first);
    }

    // Clears the Return query so that a lambda capturing a test's locals is not called after that
    // test, and resets the data so the stored login file and preferences do not carry over.
    void TearDown() override
    {
        setReturnKeyDownQuery ({});
        qvxtest::resetProgramData();
    }

    static PreferenceStore& preferences() { return *PreferenceStore::getInstance(); }
    // The file the page reads stored logins from, as getUserConfigFile names it.
    static juce::File storedLogin() { return juce::File (getUserConfigFile()); }

    // Creates the parent folder first, because every test starts from a reset profile where it may
    // not exist.
    static void writeStoredLogin (const juce::String& text)
    {
        storedLogin().getParentDirectory().createDirectory();
        ASSERT_TRUE (storedLogin().replaceWithText (text));
    }

    LoginPage page;
    std::vector<int> requests;
    LoginRecorder first { requests, 1 }, second { requests, 2 };
};

// Encoded with this machine's identifier, the one key loadStoredCredentials accepts; the test
// encoded with another key is rejected.
juce::String validStoredLogin()
{
    return StoredLogin::encode ({ "ann smith", "pass word" }, getMachineIdentifier());
}
} // namespace

TEST_F (LoginPageTest, StoredLoginFillsThePageOnlyWhenItIsALoginOfThisMachine)
{
    // The valid text split at its blanks, so variants can be rebuilt. One is joined without blanks
    // and upper-cased. Another starts from index 1 and drops the first token, which gives the byte
    // count that is not a multiple of 8.
    const auto valid = validStoredLogin();
    juce::StringArray pairs;
    pairs.addTokens (valid, " ", "");

    enum class Stored
    {
        text,
        nothing,
        folder,
        unreadable // a valid login, read while no descriptor is left
    };

    struct Row
    {
        const char* description;
        Stored stored;
        juce::String text;
        bool accepted;
    };

    const Row rows[] = {
        { "valid", Stored::text, valid, true },
        { "another machine's key", Stored::text, StoredLogin::encode ({ "ann smith", "pass word" }, "other machine"),
          false },
        // Read as every reader of the file reads it: a last single digit is dropped, and the
        // file stays.
        { "odd number of hexadecimal digits", Stored::text, valid + "a", true },
        { "upper case without blanks", Stored::text, pairs.joinIntoString ("").toUpperCase(), true },
        { "byte count not a multiple of 8", Stored::text, pairs.joinIntoString (" ", 1), false },
        { "four lines", Stored::text, StoredLogin::encode ({ "ann\nsmith", "pass word" }, getMachineIdentifier()),
          false },
        { "missing", Stored::nothing, {}, false },
        { "a folder", Stored::folder, {}, false },
        // Left for a later start, which may read it.
        { "a file that cannot be read", Stored::unreadable, valid, false },
    };

    // Each row starts on a fresh profile with autoLogin and onlineMode on, so only the stored file
    // differs between rows.
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        qvxtest::resetProgramData();
        preferences().setPreference ("autoLogin", "true");
        preferences().setPreference ("onlineMode", "true");

        LoginPage fresh;
        fresh.addListener (&first);
        // A value typed before the load shows whether a rejected login leaves the field alone.
        fresh.usernameEditor.setText ("typed");

        if (row.stored == Stored::text || row.stored == Stored::unreadable)
        {
            writeStoredLogin (row.text);
        }
        else if (row.stored == Stored::folder)
        {
            ASSERT_TRUE (storedLogin().createDirectory());
        }

        if (row.stored == Stored::unreadable)
        {
            // The guard is held only around the load, so the write above and the file checks below
            // run normally.
            const qvxtest::ScopedNoFreeDescriptors noDescriptors;
            fresh.loadStoredCredentials();
        }
        else
        {
            fresh.loadStoredCredentials();
        }

        // An accepted login fills both fields and ticks remember, and auto-login is ticked and
        // enabled because the preference is on.
        if (row.accepted)
        {
            EXPECT_EQ (fresh.usernameEditor.getText(), "ann smith");
            EXPECT_EQ (fresh.passwordEditor.getText(), "pass word");
            EXPECT_TRUE (fresh.rememberToggle.getToggleState());
            EXPECT_TRUE (fresh.autoLoginToggle.getToggleState());
            EXPECT_TRUE (fresh.autoLoginToggle.isEnabled());
            EXPECT_TRUE (storedLogin().existsAsFile());
        }
        else
        {
            // Nothing filled; a damaged file is gone and auto-login needs a new remembered login.
            EXPECT_EQ (fresh.usernameEditor.getText(), "typed");
            EXPECT_TRUE (fresh.passwordEditor.isEmpty());
            EXPECT_FALSE (fresh.rememberToggle.getToggleState());
            EXPECT_FALSE (fresh.autoLoginToggle.getToggleState());
            // Only a stored text that was read and rejected disables the auto-login switch; a
            // missing file, a folder or an unreadable file leave it enabled.
            EXPECT_EQ (fresh.autoLoginToggle.isEnabled(), row.stored != Stored::text);
            // The file survives only when it could not be read; a rejected text is deleted.
            EXPECT_EQ (storedLogin().existsAsFile(), row.stored == Stored::unreadable);
            EXPECT_EQ (storedLogin().isDirectory(), row.stored == Stored::folder) << "a folder is not ours to delete";
        }

        // Whatever the outcome, loading never rewrites the preference itself.
        EXPECT_EQ (preferences().getPreference ("autoLogin"), "true");

        // The session start sends the login, not the page: nothing was submitted.
        ASSERT_TRUE (waitForPostedMessages());
        // Checked only after posted messages have run, since a submit would arrive through the
        // queue.
        EXPECT_TRUE (requests.empty());
    }
}

TEST_F (LoginPageTest, StoredLoginTicksAutoLoginOnlyWhenThePreferenceIsOn)
{
    writeStoredLogin (validStoredLogin());
    preferences().setPreference ("autoLogin", "false");
    // Ticked beforehand, so the checks show that loading unticks auto-login when the preference is
    // off, while remember is still ticked and the switch still enabled.
    page.autoLoginToggle.setToggleState (true, juce::dontSendNotification);

    page.loadStoredCredentials();
    EXPECT_TRUE (page.rememberToggle.getToggleState());
    EXPECT_FALSE (page.autoLoginToggle.getToggleState());
    EXPECT_TRUE (page.autoLoginToggle.isEnabled());
}

TEST_F (LoginPageTest, SubmitTellsTheListenersOnlyWithBothFieldsFilled)
{
    struct Row
    {
        const char* username;
        const char* password;
        bool submitted;
    };

    // Every row with an empty field is rejected.
    const Row rows[] = {
        { "", "", false },         { "ann", "", false },
        { "", "secret", false },   { " ", " ", true }, // blanks are not trimmed: the store judges them
        { "ann", "secret", true },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("\"") + row.username + "\" / \"" + row.password + "\"");
        LoginPage fresh;
        fresh.updateTexts();
        fresh.addListener (&first);
        fresh.addListener (&second);
        fresh.addListener (&first);
        // The recorders and their vector are shared by all rows, so the log is cleared for each
        // fresh page.
        requests.clear();

        fresh.usernameEditor.setText (row.username);
        fresh.passwordEditor.setText (row.password);
        // A real click, so the page's own button handler judges the fields.
        ASSERT_TRUE (qvxtest::click (fresh.submitButton));

        if (row.submitted)
        {
            EXPECT_EQ (requests, (std::vector<int> { 2, 1 })) << "each listener once, the last added first";
            // A successful submit keeps the normal description text.
            EXPECT_EQ (fresh.descriptionLabel.getText(),
                       TextResource::getInstance()->getText ("login_main_title_desc"));
        }
        else
        {
            EXPECT_TRUE (requests.empty());
            // A rejected submit replaces the description with a fixed message in the message
            // colour.
            EXPECT_EQ (fresh.descriptionLabel.getText(), "Please enter both username and password.");
            EXPECT_EQ (fresh.descriptionLabel.findColour (juce::Label::textColourId), messageColour);

            // A change of language brings the description back, in the colour of the message.
            fresh.updateTexts();
            EXPECT_EQ (fresh.descriptionLabel.getText(),
                       TextResource::getInstance()->getText ("login_main_title_desc"));
            EXPECT_EQ (fresh.descriptionLabel.findColour (juce::Label::textColourId), messageColour);
        }
    }
}

TEST_F (LoginPageTest, RememberAndAutoLoginSwitchesWorkTogether)
{
    auto& remember = page.rememberToggle;
    auto& autoLogin = page.autoLoginToggle;

    // Auto-login is written the moment it is clicked, before any login.
    ASSERT_TRUE (qvxtest::click (autoLogin));
    EXPECT_TRUE (autoLogin.getToggleState());
    EXPECT_EQ (preferences().getPreference ("autoLogin"), "true");
    ASSERT_TRUE (qvxtest::click (autoLogin));
    EXPECT_EQ (preferences().getPreference ("autoLogin"), "false");

    // Ticking remember changes no preference.
    ASSERT_TRUE (qvxtest::click (autoLogin));
    // Remember is ticked while auto-login is already on.
    ASSERT_TRUE (qvxtest::click (remember));
    EXPECT_TRUE (remember.getToggleState());
    EXPECT_TRUE (autoLogin.isEnabled());
    EXPECT_EQ (preferences().getPreference ("autoLogin"), "true");

    // Unticking it while auto-login is on ends auto-login and disables its switch.
    ASSERT_TRUE (qvxtest::click (remember));
    EXPECT_FALSE (autoLogin.getToggleState());
    EXPECT_FALSE (autoLogin.isEnabled());
    EXPECT_EQ (preferences().getPreference ("autoLogin"), "false");

    // Ticking it again enables auto-login but leaves it off.
    ASSERT_TRUE (qvxtest::click (remember));
    EXPECT_TRUE (autoLogin.isEnabled());
    EXPECT_FALSE (autoLogin.getToggleState());
    EXPECT_EQ (preferences().getPreference ("autoLogin"), "false");

    // None of these switch clicks submits a login.
    EXPECT_TRUE (requests.empty());
}

TEST_F (LoginPageTest, ReturnHeldDownSubmitsWhateverKeyWasReported)
{
    page.usernameEditor.setText ("ann");
    page.passwordEditor.setText ("secret");

    bool returnDown = false;
    // The page asks this function whether Return is down, so the local flag decides it.
    setReturnKeyDownQuery ([&returnDown] { return returnDown; });

    // Return is not down: keys go on as usual and nothing is submitted.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &page));
    ASSERT_TRUE (waitForPostedMessages());
    EXPECT_TRUE (requests.empty());

    // While it is held, any key the page or a field reports posts one click; none is swallowed.
    returnDown = true;

    for (auto* from : std::initializer_list<juce::Component*> { &page, &page.usernameEditor, &page.passwordEditor })
    {
        requests.clear();
        // The page still returns false while it submits, so the key reaches whoever reported it.
        EXPECT_FALSE (page.keyPressed (juce::KeyPress ('q', {}, 'q'), from));
        EXPECT_TRUE (requests.empty()) << "the click comes later, through the message queue";
        // After the queue runs, exactly one click has fired: each listener once, so the log is {2,
        // 1}.
        ASSERT_TRUE (waitForPostedMessages());
        EXPECT_EQ (requests, (std::vector<int> { 2, 1 }));
    }
}

TEST_F (LoginPageTest, LayoutFollowsACentredColumnOfAtMost270Pixels)
{
    struct Row
    {
        int width;
        int left;   // the column's left edge
        int column; // its width
    };

    // 700: the column is centred; 330: it fills the page but its margins; 40: it has no width left,
    // and the controls aligned to its right edge start left of it.
    const Row rows[] = { { 700, 215, 270 }, { 330, 30, 270 }, { 40, 30, 0 } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        page.setSize (row.width, 600);
        // Worked example at width 700: left 215 and right 485. That puts auto-login at 375 and
        // submit at 385. At width 40 the right edge is 30, so the link starts at -120.
        const auto right = row.left + row.column;

        // The close button keeps the base page's placement.
        EXPECT_EQ (page.closeButton.getBounds(), juce::Rectangle<int> (row.width - 54, 10, 34, 34));
        EXPECT_EQ (page.titleLabel.getBounds(), juce::Rectangle<int> (row.left, 44, row.column, 35));
        EXPECT_EQ (page.descriptionLabel.getBounds(), juce::Rectangle<int> (row.left, 88, row.column, 40));
        // The button's bottom, 106 + 22 = 128, meets the description's bottom, 88 + 40, at the
        // column's right edge.
        EXPECT_EQ (page.accountInfoButton.getBounds(), juce::Rectangle<int> (right - 22, 106, 18, 22));
        EXPECT_EQ (page.usernameEditor.getBounds(), juce::Rectangle<int> (row.left, 150, row.column, 36));
        EXPECT_EQ (page.passwordEditor.getBounds(), juce::Rectangle<int> (row.left, 202, row.column, 36));
        EXPECT_EQ (page.rememberToggle.getBounds(), juce::Rectangle<int> (row.left, 243, 110, 36));
        EXPECT_EQ (page.autoLoginToggle.getBounds(), juce::Rectangle<int> (right - 110, 243, 110, 36));
        EXPECT_EQ (page.forgotPasswordLink.getBounds(), juce::Rectangle<int> (right - 150, 301, 150, 22));
        EXPECT_EQ (page.submitButton.getBounds(), juce::Rectangle<int> (right - 100, 348, 100, 34));
    }
}

TEST_F (LoginPageTest, EveryMessageShowsWholeBesideTheQuestionMarkAndAboveTheFields)
{
    // The custom look and feel is used so that messages are drawn as the application draws them.
    LookAndFeelCustom look;
    page.setLookAndFeel (&look);
    auto& texts = *TextResource::getInstance();

    struct Message
    {
        juce::String what;
        std::function<void()> show;
        bool whole; // false: so long that only its start shows
    };

    std::vector<Message> messages;

    // The page's own texts, in every language.
    for (auto& language : texts.getTable().getDynamicObject()->getProperties())
    {
        const auto code = language.name.toString();
        // Three messages per language: the normal description, the empty-field message and a
        // failure with an empty text.
        messages.push_back ({ code + " description",
                              [&, code] {
                                  texts.setLanguage (code);
                                  page.updateTexts();
                              },
                              true });
        messages.push_back ({ code + " empty field",
                              [&, code] {
                                  texts.setLanguage (code);
                                  page.usernameEditor.clear();
                                  // A cleared username makes the submit show the empty-field
                                  // message in the current language.
                                  page.buttonClicked (&page.submitButton);
                              },
                              true });
        messages.push_back ({ code + " credentials",
                              [&, code] {
                                  texts.setLanguage (code);
                                  page.showFailureMessage ({});
                              },
                              true });
    }

    // Builds a function that captures the text by value, so each message keeps its own string
    // after this scope.
    const auto failure = [this] (const juce::String& text) { return [this, text] { page.showFailureMessage (text); }; };

    // A login that failed without a verdict shows what failed.
    for (auto* status : { "0", "400", "500", AsyncUrl::timedOutMessage, AsyncUrl::answerTooLargeMessage })
        messages.push_back (
            { juce::String ("failure ") + status, failure (SessionRules::getLoginRetryText (status)), true });

    // The store's own error texts, of any length.
    messages.push_back ({ "short", failure ("Wrong password."), true });
    messages.push_back ({ "a few lines",
                          failure ("Your account is locked after too many failed attempts. Please reset your "
                                   "password through the link below or contact customer support."),
                          true });
    messages.push_back ({ "line breaks",
                          failure ("Your licence has expired.\nPlease renew it in your account on "
                                   "the store's web site,\nthen log in again."),
                          true });
    // 300 repetitions are far more than the label's line limit, so only the start can show.
    messages.push_back (
        { "long", failure (juce::String::repeatedString ("The store has a lot to say. ", 300)), false });
    messages.push_back (
        { "long with line breaks", failure (juce::String::repeatedString ("One line of the store.\n", 300)), false });
    // A single 100000-character word with no blanks must still be cut and end in "...".
    messages.push_back ({ "one long word", failure (juce::String::repeatedString ("W", 100000)), false });

    // The window's smallest and default sizes and its largest width (a page is 110 pixels less high
    // than the window).
    for (auto size : { juce::Point (640, 590), juce::Point (700, 690), juce::Point (1000, 690) })
    {
        page.setSize (size.x, size.y);

        for (auto& message : messages)
        {
            SCOPED_TRACE (message.what + " at " + size.toString());
            // All messages go through the same page, so each one replaces the one before.
            message.show();

            auto& label = page.descriptionLabel;
            // Blanks and line breaks are removed because the comparison is against the drawn glyph
            // text.
            const auto visible = label.getText().removeCharacters (" \t\r\n");
            const auto drawn =
                qvxtest::recordDrawing ([&label] (juce::Graphics& g) { label.paintEntireComponent (g, false); });

            // The text, then its shadow: each the same glyphs.
            const auto written = drawn.text();
            // Halving the recorded text gives one copy, and the ASSERT proves the second half
            // repeats it exactly.
            const auto once = written.substring (0, written.length() / 2);
            ASSERT_EQ (written, once + once);

            if (message.whole)
            {
                EXPECT_EQ (once, visible);
            }
            else
            {
                // A cut message ends in an ellipsis after a prefix of the text.
                EXPECT_TRUE (once.endsWith ("...")) << once;
                EXPECT_TRUE (visible.startsWith (once.dropLastCharacters (3))) << once;
                // The label grows 18 pixels for each line beyond two, and a cut message reaches
                // the full height allowed by maxMessageLines.
                EXPECT_EQ (label.getHeight(), 40 + (LoginPage::maxMessageLines - 2) * 18);
            }

            // Every glyph, of the text and of its shadow, inside the label and clear of the "[?]".
            const auto button = page.accountInfoButton.getBounds().toFloat() - label.getPosition().toFloat();
            int outside = 0, underButton = 0;

            for (auto& glyph : drawn.glyphs())
            {
                // Counts glyphs that stick out of the label at all, including partly.
                outside += label.getLocalBounds().toFloat().contains (glyph.bounds) ? 0 : 1;
                underButton += glyph.bounds.intersects (button) ? 1 : 0;
            }

            EXPECT_EQ (outside, 0);
            EXPECT_EQ (underButton, 0);

            // What lies below stays below the message, and on the page.
            for (auto* below : std::initializer_list<juce::Component*> { &page.usernameEditor, &page.passwordEditor,
                                                                         &page.rememberToggle, &page.autoLoginToggle,
                                                                         &page.forgotPasswordLink, &page.submitButton })
                EXPECT_GT (below->getY(), label.getBottom());

            // Even the tallest message leaves the submit button on the page at every size tried.
            EXPECT_LE (page.submitButton.getBottom(), page.getHeight());
        }
    }

    // English is restored for later tests. The look and feel is detached before the local look is
    // destroyed, because the page outlives it.
    texts.setLanguage ("en");
    page.setLookAndFeel (nullptr);
}

TEST_F (LoginPageTest, LostPasswordLinkOpensTheStorePageThroughTheDesktop)
{
    // Records the addresses the page asks to open, so the link can be checked without opening
    // anything.
    qvxtest::RecordingDesktop desktop;

    EXPECT_EQ (page.forgotPasswordLink.getButtonText(), "Forgot your password?");
    EXPECT_TRUE (page.forgotPasswordLink.getTooltip().isEmpty());

    ASSERT_TRUE (qvxtest::click (page.forgotPasswordLink));
    // Exactly one address is opened: the full lost-password URL.
    EXPECT_EQ (desktop.openedAddresses, juce::StringArray (LostPasswordPageUrl.toString (true)));
    EXPECT_TRUE (LostPasswordPageUrl.toString (true).endsWith ("/lostpassword/"));
}

//==============================================================================
namespace
{
/** The login page in a window of its own on the desktop, so keys travel as JUCE delivers them. */
class LoginPageGui : public LoginPageTest
{
protected:
    // On the desktop the page has a peer, and the fields have their editors only while shown, so
    // the test waits until the page is showing.
    void SetUp() override
    {
        LoginPageTest::SetUp();
        page.setBounds (0, 0, 700, 600);
        page.addToDesktop (0);
        page.setVisible (true);
        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return page.isShowing(); }));

        for (auto* field : { &page.usernameEditor, &page.passwordEditor })
            ASSERT_NE (field->getEditor(), nullptr) << "a field on the screen has its editor";
    }

    void TearDown() override
    {
        // Taken off the desktop before the base class resets the data.
        page.removeFromDesktop();
        LoginPageTest::TearDown();
    }

    /** The editor of a field of the page on the screen. */
    static TextEditorCustom& editorOf (TextField& field) { return *field.getEditor(); }

    /** Sends key to the window as a key press of the system would arrive. */
    void press (const juce::KeyPress& key) { page.getPeer()->handleKeyPress (key); }

    /** A press and a release of the left mouse button over the middle of component. */
    void clickAt (juce::Point<float> where)
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        auto* peer = page.getPeer();
        // The peer expects positions relative to itself, so the global point is converted.
        const auto local = peer->globalToLocal (where);
        const auto now = juce::Time::currentTimeMillis();
        // A press and then a release 1 ms later at the same spot, fed to the peer as system mouse
        // events would be.
        peer->handleMouseEvent (mouse.getType(), local, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer->handleMouseEvent (mouse.getType(), local, {}, juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
        // Waits for posted messages, since button clicks and focus changes may complete
        // asynchronously.
        ASSERT_TRUE (waitForPostedMessages());
    }

    void clickWithTheMouse (juce::Component& component) { clickAt (component.getScreenBounds().getCentre().toFloat()); }
};

// Counts the Return presses the editor itself handles.
struct ReturnRecorder : juce::TextEditor::Listener
{
    void textEditorReturnKeyPressed (juce::TextEditor&) override { ++returns; }
    int returns = 0;
};
} // namespace

TEST_F (LoginPageGui, ReturnInAFieldSubmitsAndTheFieldStillGetsTheKey)
{
    // Return is reported held for the whole test, so every key the page sees counts as a submit.
    setReturnKeyDownQuery ([] { return true; });
    ReturnRecorder recorder;
    editorOf (page.usernameEditor).addListener (&recorder);

    page.passwordEditor.setText ("secret");
    page.usernameEditor.grabKeyboardFocus();
    // Focus moves asynchronously, so the test waits until the editor actually has it.
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return editorOf (page.usernameEditor).hasKeyboardFocus (false); }));

    // While Return is held, the 'a' is both typed into the field and submits.
    press (juce::KeyPress ('a', {}, 'a'));
    ASSERT_TRUE (waitForPostedMessages());
    EXPECT_EQ (page.usernameEditor.getText(), "a") << "typed while Return is held";
    EXPECT_EQ (requests, (std::vector<int> { 2, 1 }));

    requests.clear();
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForPostedMessages());
    EXPECT_EQ (recorder.returns, 1);
    EXPECT_EQ (requests, (std::vector<int> { 2, 1 })) << "the field took the key, so only its own listener saw it";

    // Shown, the page takes the focus itself, and Return submits from there as well.
    page.pageShown();
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return page.hasKeyboardFocus (false); }));
    requests.clear();
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForPostedMessages());
    EXPECT_EQ (requests, (std::vector<int> { 2, 1 }));

    // Removed before the local recorder goes out of scope.
    editorOf (page.usernameEditor).removeListener (&recorder);
}

TEST_F (LoginPageGui, ReturnAfterTickingASwitchWithTheMouseStillSubmits)
{
    setReturnKeyDownQuery ([] { return true; });
    page.usernameEditor.setText ("ann");
    page.passwordEditor.setText ("secret");
    page.passwordEditor.grabKeyboardFocus();
    ASSERT_TRUE (qvxtest::pumpUntil ([this] { return editorOf (page.passwordEditor).hasKeyboardFocus (false); }));

    for (auto* toggle : { &page.rememberToggle, &page.autoLoginToggle })
    {
        // Mouse clicks may move the focus to a switch, yet Return must still submit afterwards.
        clickWithTheMouse (*toggle);
        EXPECT_TRUE (toggle->getToggleState());
    }

    requests.clear();
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForPostedMessages());
    EXPECT_EQ (requests, (std::vector<int> { 2, 1 }));
    EXPECT_TRUE (page.rememberToggle.getToggleState()) << "the switch did not take the Return for itself";
    EXPECT_TRUE (page.autoLoginToggle.getToggleState());
    // The mouse click on auto-login wrote the preference.
    EXPECT_EQ (preferences().getPreference ("autoLogin"), "true");
}

TEST_F (LoginPageGui, FieldsTakeAtMost64CharactersTypedOrPasted)
{
    const auto tooLong = juce::String::repeatedString ("x", 70);

    for (auto* field : { &page.usernameEditor, &page.passwordEditor })
    {
        auto* editor = field->getEditor();
        ASSERT_NE (editor, nullptr);

        // 70 key presses keep 64 characters.
        for (int i = 0; i < 70; ++i)
            editor->keyPressed (juce::KeyPress ('k', {}, 'k'));

        EXPECT_EQ (editor->getText(), juce::String::repeatedString ("k", 64));

        // Pasting inserts at the caret through the same restriction.
        editor->clear();
        editor->insertTextAtCaret ("ab");
        // With "ab" already present, only 64 - 2 = 62 of the 70 characters are inserted.
        editor->insertTextAtCaret (tooLong);
        EXPECT_EQ (editor->getText(), "ab" + tooLong.substring (0, 62));
    }
}

TEST_F (LoginPageGui, PastedTextIsCutTo64Characters)
{
    // 80 characters on the clipboard are cut to 64 by the paste.
    juce::SystemClipboard::copyTextToClipboard (juce::String::repeatedString ("p", 80));
    editorOf (page.passwordEditor).paste();
    EXPECT_EQ (page.passwordEditor.getText(), juce::String::repeatedString ("p", 64));
}

TEST_F (LoginPageGui, AccountBubbleShowsBelowTheQuestionMarkUntilTheNextClick)
{
    EXPECT_EQ (page.accountInfoButton.getButtonText(), "[?]");
    EXPECT_FALSE (page.accountInfoBubble.isVisible());

    ASSERT_TRUE (qvxtest::click (page.accountInfoButton));
    EXPECT_TRUE (page.accountInfoBubble.isShowing());

    // A window of its own, opaque where the desktop cannot show see-through windows (as on Xvfb).
    EXPECT_TRUE (page.accountInfoBubble.isOnDesktop());
    // 150 ms when the desktop supports semi-transparent windows, otherwise 0.
    EXPECT_EQ (page.accountInfoBubble.getFadeOutLength(), juce::Desktop::canUseSemiTransparentWindows() ? 150 : 0);

    const auto button = page.accountInfoButton.getScreenBounds();
    const auto bubble = page.accountInfoBubble.getScreenBounds();
    // Below its target only (the window's margin reaches up over the button; its text is below).
    EXPECT_GT (bubble.getCentreY(), button.getBottom());
    EXPECT_TRUE (bubble.getX() < button.getCentreX() && bubble.getRight() > button.getCentreX());
    // Wide enough for its text, not just the button's width.
    EXPECT_GT (bubble.getWidth(), 100);

    // A mouse click anywhere takes it away.
    clickWithTheMouse (page.titleLabel);
    // The bubble hides after the click is processed, so the test pumps messages until it is gone.
    EXPECT_TRUE (qvxtest::pumpUntil ([this] { return ! page.accountInfoBubble.isVisible(); }));
}

//==============================================================================
// The page in the main component.
using LoginPageInWindowGui = qvxtest::MainComponentHarness;

TEST_F (LoginPageInWindowGui, UserButtonShowsThePageWithItsMessageInTheWarningColour)
{
    auto& m = start();
    // The main component is started and the test waits until it is idle before clicking.
    ASSERT_TRUE (waitForIdle (m));
    auto& page = m.loginPage;

    ASSERT_TRUE (qvxtest::click (m.userButton));
    ASSERT_EQ (m.getShownPage(), &page);
    // The same position as the 700-pixel row of the layout test, so the shown page is 700 wide.
    EXPECT_EQ (page.usernameEditor.getBounds(), juce::Rectangle<int> (215, 150, 270, 36));

    page.usernameEditor.setText ("demo");
    // The password is empty, so this submit only shows the empty-field message.
    ASSERT_TRUE (qvxtest::click (page.submitButton));
    const auto image = snapshot (m, "login-message");

    // The message line draws in its warning colour (a yellow: red and green well above blue).
    const auto area = m.getLocalArea (&page.descriptionLabel, page.descriptionLabel.getLocalBounds());
    int yellow = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 100)
                ++yellow;

    // More than 50 pixels in this colour show that the message really draws in it.
    EXPECT_GT (yellow, 50);
    // Every store request went to the library endpoint, so no login request was sent.
    EXPECT_EQ (store.getNumRequests(), requestsTo ("/api/library.php").size()) << "no login was sent";
}
