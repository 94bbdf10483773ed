// The window map for outside drivers: where each named widget is on the screen, answered only on
// request, never with a password, and nothing at all without QVX_UI_PROBE.

#include "app/UiProbe.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class UiProbeGui : public qvxtest::MainComponentHarness
{
protected:
    /** The map's line for name split into its bounds and text; an empty name when it is absent. */
    struct Line
    {
        juce::String name;
        juce::Rectangle<int> bounds;
        juce::String text;
    };

    static Line find (const juce::StringArray& lines, const juce::String& name)
    {
        for (auto& line : lines)
        {
            juce::StringArray fields;
            fields.addTokens (line, "\t", "");

            if (fields.size() == 3 && fields[0] == name)
            {
                juce::StringArray numbers;
                numbers.addTokens (fields[1], " ", "");
                return { fields[0],
                         { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(),
                           numbers[3].getIntValue() },
                         fields[2] };
            }
        }

        return {};
    }

    static juce::Rectangle<int> screenBoundsOf (juce::Component& c)
    {
        return juce::Desktop::getInstance().getDisplays().logicalToPhysical (c.getScreenBounds());
    }

    qvxtest::ScratchFolder scratch { "probe" };
};
} // namespace

TEST_F (UiProbeGui, NamesTheWindowsWidgetsWithTheirScreenBoundsAndNeverAPassword)
{
    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));

    auto lines = UiProbe::describe (m);

    const auto mainWindow = find (lines, "window.main");
    EXPECT_EQ (mainWindow.bounds, screenBoundsOf (*window));
    EXPECT_TRUE (mainWindow.text.startsWith (juce::String ((juce::pointer_sized_int) window->getWindowHandle())));
    EXPECT_EQ (find (lines, "page.current").text, "1");

    const auto filter = find (lines, "library.filter");
    EXPECT_EQ (filter.bounds, screenBoundsOf (m.libraryPage.filterComboBox));
    EXPECT_EQ (filter.text, "All Plugins");

    // Every listed row under its product's title, with its buttons; hidden widgets are left out.
    ASSERT_FALSE (m.libraryPage.content.items.isEmpty());

    for (auto* row : m.libraryPage.content.items)
    {
        const auto name = "row:" + row->product["title"].toString();
        EXPECT_EQ (find (lines, name).name.isNotEmpty(), row->isShowing()) << name;

        if (row->installButton != nullptr && row->installButton->isShowing())
        {
            EXPECT_EQ (find (lines, name + ".install").bounds, screenBoundsOf (*row->installButton)) << name;
        }
    }

    EXPECT_TRUE (find (lines, "login.username").name.isEmpty());

    // On the login page: the user name shows, the password never does.
    m.showPage (PageIndex::loginPage);
    m.loginPage.usernameEditor.setText ("someone");
    m.loginPage.passwordEditor.setText ("s3cret-Passw0rd");
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return m.loginPage.passwordEditor.isShowing(); }));

    lines = UiProbe::describe (m);
    EXPECT_EQ (find (lines, "login.username").text, "someone");
    EXPECT_EQ (find (lines, "login.password").bounds, screenBoundsOf (m.loginPage.passwordEditor));
    EXPECT_EQ (find (lines, "login.password").text, "");
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("s3cret"));
}

TEST_F (UiProbeGui, NamesTheButtonsOfAlertsAndTheItemsOfMenus)
{
    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Probe Title", "text", "Fine");
    m.showMainMenu();

    juce::StringArray lines;
    ASSERT_TRUE (qvxtest::pumpUntil ([&] {
        lines = UiProbe::describe (m);
        return find (lines, "alert.button:Fine").name.isNotEmpty()
            && find (lines, "menu.item:About QVX Stackard").name.isNotEmpty();
    })) << lines.joinIntoString ("\n");

    EXPECT_EQ (find (lines, "alert").text, "Probe Title");

    // The item's place is the item's own, inside its menu's window.
    const auto menu = find (lines, "menu");
    const auto about = find (lines, "menu.item:About QVX Stackard");
    EXPECT_TRUE (menu.bounds.contains (about.bounds)) << menu.bounds.toString() << " / " << about.bounds.toString();
    EXPECT_GT (about.bounds.getHeight(), 0);

    juce::PopupMenu::dismissAllActiveMenus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return find (UiProbe::describe (m), "alert").name.isEmpty(); }));
}

TEST_F (UiProbeGui, AnswersEachNewRequestOnceAndExistsOnlyWhenAsked)
{
    auto& m = openWindow();
    ASSERT_TRUE (waitForIdle (m));

    const auto answer = scratch / "map.txt";
    const auto request = scratch / "map.txt.request";

    ::unsetenv ("QVX_UI_PROBE");
    EXPECT_EQ (UiProbe::createFromEnvironment (m), nullptr);
    ::setenv ("QVX_UI_PROBE", "relative/map.txt", 1);
    EXPECT_EQ (UiProbe::createFromEnvironment (m), nullptr);
    ::setenv ("QVX_UI_PROBE", answer.getFullPathName().toRawUTF8(), 1);
    auto probe = UiProbe::createFromEnvironment (m);
    ::unsetenv ("QVX_UI_PROBE");
    ASSERT_NE (probe, nullptr);

    // No request, no answer.
    EXPECT_FALSE (probe->answerPendingRequest());
    EXPECT_FALSE (answer.exists());

    // The timer answers a request; the same request again is not answered twice.
    ASSERT_TRUE (request.replaceWithText ("7"));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return answer.loadFileAsString().startsWith ("serial\t7\n"); }));
    EXPECT_TRUE (answer.loadFileAsString().contains ("\nlibrary.filter\t"));
    EXPECT_FALSE (probe->answerPendingRequest());

    // A new request sees the state of its time.
    m.showPage (PageIndex::aboutPage);
    ASSERT_TRUE (request.replaceWithText ("8"));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return answer.loadFileAsString().startsWith ("serial\t8\n"); }));
    EXPECT_TRUE (answer.loadFileAsString().contains ("\npage.current\t"));
    EXPECT_TRUE (answer.loadFileAsString().contains ("\t6\n"));
    EXPECT_TRUE (answer.loadFileAsString().contains ("\nabout.systemReport\t"));
}
