// A few rows on the desktop, as the library page shows them: the hover highlight from the real
// pointer, both menus opening from the row, and pictures of rows and menus in build/library-rows/.

#include "core/Dialogs.h"
#include "library/LibraryItem.h"
#include "library/LibraryItemStatus.h"
#include "library/MenuState.h"
#include "platform/XEventPump.h"
#include "settings/PreferenceStore.h"
#include "support/TestSupport.h"
#include "theme/LookAndFeelCustom.h"

#include <gtest/gtest.h>

namespace
{
juce::File pictureFolder()
{
    return juce::File (QVX_BINARY_DIR).getChildFile ("library-rows");
}

void writePng (const juce::Image& image, const juce::String& name)
{
    pictureFolder().createDirectory();
    const auto file = pictureFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The library's nesting: a window, a viewport showing part of a list, rows in the list. */
struct RowWindow : juce::Component
{
    RowWindow()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        setOpaque (true);

        for (
            auto* json : {
                R"j({"title":"Quillon EQ","miniDesc":"Surgical six-band equaliser","hasLicense":true,"isFreeware":false,
                     "versionHistory":["2.1.0","2.0.0","1.0.0"],"hasAnyInstallation":true,"hasAllInstallations":true,
                     "hasConsistentBinaryVersions":true,"highestBinaryVersion":"2.0.0",
                     "productPage":"https://x.example/q","productManual":"https://x.example/m",
                     "additionalInfo":[{"title":"Walkthrough (video)","url":"https://x.example/v"},
                                       {"title":"Mixing tips (article)","url":"https://x.example/a"}]})j",
                R"j({"title":"Ferrule Compressor","miniDesc":"Program-dependent bus compressor","productId":"12",
                     "price":"49.9","hasLicense":false,"isFreeware":false,"versionHistory":["1.2.0"],
                     "hasAnyInstallation":false})j",
                R"j({"title":"Lumen Tuner","miniDesc":"Free chromatic tuner","hasLicense":false,"isFreeware":true,
                     "versionHistory":["1.1.0"],"hasAnyInstallation":true,"hasAllInstallations":false,
                     "hasConsistentBinaryVersions":true,"highestBinaryVersion":"1.0.0"})j" })
        {
            auto* row = rows.add (new LibraryItem());
            list.addAndMakeVisible (row);
            row->setBounds (0, 1 + 86 * (rows.size() - 1), 640, row->itemHeight);
            row->product = juce::JSON::parse (json);
            row->updateContent();
        }

        list.setSize (640, 1 + 86 * rows.size());
        viewport.setViewedComponent (&list, false);
        viewport.setScrollBarsShown (false, false, true, false);
        addAndMakeVisible (viewport);
        filterBox.addItemList ({ "All Plugins", "Shop" }, 1);
        addAndMakeVisible (filterBox);
        filterBox.setBounds (0, 200, 200, 30); // below the list
        setSize (640, 260);
        viewport.setBounds (0, 0, 640, 150); // the third row lies outside, the second half inside
        addToDesktop (0);
        setVisible (true);
        toFront (false);
    }

    ~RowWindow() override
    {
        rows.clear();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

    LookAndFeelCustom look;
    juce::ComboBox filterBox;
    juce::Viewport viewport;
    juce::Component list;
    juce::OwnedArray<LibraryItem> rows;
};

class LibraryItemGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        PreferenceStore::getInstance()->setPreference ("onlineMode", "true");
        popupMenuOpen = false;
        libraryFilterComboBox = &window.filterBox;

        for (auto* row : window.rows)
            row->updateContent();

        ASSERT_TRUE (qvxtest::pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        qvxtest::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        libraryFilterComboBox = nullptr;
        popupMenuOpen = false;
        qvxtest::resetProgramData();
    }

    static void movePointerTo (juce::Component& component, juce::Point<int> local)
    {
        juce::Desktop::setMousePosition (component.localPointToGlobal (local));
    }

    static bool settlesAt (LibraryItem& row, int state)
    {
        // The pointer's events that Xlib read ahead while the test asked the server something are
        // handed to JUCE, as the program's own pump does at its frames (this window has none).
        return qvxtest::pumpUntil ([&] {
            XEventPump::dispatchWaitingEvents();
            return row.background.state == state;
        });
    }

    /** The menu window that is open now, or nullptr. */
    static juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isCurrentlyModal (false))
                return c;

        return nullptr;
    }

    RowWindow window;
};
} // namespace

TEST_F (LibraryItemGui, HoverHighlightFollowsThePointerOverTheVisibleRow)
{
    auto& first = *window.rows[0];
    auto& second = *window.rows[1];

    movePointerTo (first, { 300, 40 });
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
    EXPECT_EQ (second.background.state, LibraryItemStatus::idle);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return first.background.currentColour == juce::Colour (0xff303030); }));
    writePng (window.createComponentSnapshot (window.getLocalBounds()), "hovered-row");

    // The pointer moves on to the second row: the first fades back.
    movePointerTo (second, { 300, 20 });
    ASSERT_TRUE (settlesAt (second, LibraryItemStatus::hovered));

    // Each row's own timer notices the pointer, so the first may follow a tick later.
    EXPECT_TRUE (settlesAt (first, LibraryItemStatus::idle));

    // Over the part of the second row that the list has scrolled out of sight: no highlight.
    movePointerTo (second, { 300, 75 });
    ASSERT_TRUE (settlesAt (second, LibraryItemStatus::idle));

    // Over the row while a menu is open, or without a filter box: no highlight.
    movePointerTo (first, { 300, 40 });
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
    setPopupMenuOpen (true);
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::idle));
    setPopupMenuOpen (false);
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
    libraryFilterComboBox = nullptr;
    hoverConditionsChanged();
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::idle));

    // Held back, the row watches for the end of it: the filter's list closing says nothing.
    libraryFilterComboBox = &window.filterBox;
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
}

TEST_F (LibraryItemGui, TheFilterListOpeningFromTheKeyboardTakesTheHighlightFromARowUnderAStillPointer)
{
    auto& first = *window.rows[0];
    movePointerTo (first, { 300, 40 });
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
    EXPECT_FALSE (first.isTimerRunning()) << "JUCE tells a row under the pointer when the pointer leaves";

    // Return on the focused filter box opens its list; the pointer stays where it is. JUCE closes a
    // menu of a program that is not the active one within moments, so the box takes the focus first.
    window.filterBox.grabKeyboardFocus();
    ASSERT_TRUE (qvxtest::pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
    window.filterBox.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (
        qvxtest::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    EXPECT_TRUE (settlesAt (first, LibraryItemStatus::idle));

    window.filterBox.hidePopup();
    EXPECT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
}

TEST_F (LibraryItemGui, TheHighlightFollowsRowsScrolledUnderAStillPointerAndEverythingRestsOnceItLeaves)
{
    auto& first = *window.rows[0];
    auto& second = *window.rows[1];

    movePointerTo (first, { 300, 60 });
    ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! first.background.isTimerRunning(); }))
        << "the highlight's fade rests under a still pointer";
    EXPECT_FALSE (first.isTimerRunning()) << "at rest under the pointer nothing ticks";
    EXPECT_FALSE (second.isTimerRunning());

    // The list scrolls by a row under the pointer, which does not move.
    window.viewport.setViewPosition (0, 86);
    ASSERT_TRUE (settlesAt (second, LibraryItemStatus::hovered));
    EXPECT_TRUE (settlesAt (first, LibraryItemStatus::idle));

    // Off the list: every row fades back and then nothing ticks any more.
    movePointerTo (window, { 5, 255 });
    ASSERT_TRUE (settlesAt (second, LibraryItemStatus::idle));
    EXPECT_TRUE (qvxtest::pumpUntil ([this] {
        for (auto* row : window.rows)
            if (row->isTimerRunning() || row->background.isTimerRunning())
                return false;

        return true;
    }));

    for (auto* row : window.rows)
        EXPECT_EQ (row->background.currentColour, juce::Colour (0x00000000));
}

TEST_F (LibraryItemGui, AfterABoxOrAnOverlayTookThePointersMovesOnlyTheRowUnderItIsHighlighted)
{
    // JUCE tells the rows nothing of the pointer's moves while a box is modal, or while a component
    // over the list (the progress overlay) takes them.
    auto& first = *window.rows[0];
    auto& second = *window.rows[1];
    AlertWindowDialogs alertWindows;
    Dialogs& dialogs = alertWindows;
    juce::Component overlay;
    overlay.setBounds (window.viewport.getBounds());

    const auto boxUp = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };

    struct Case
    {
        const char* what;
        std::function<void()> begin;
        std::function<bool()> hasTakenThePointer; // the rows hear nothing of the pointer from now on
        std::function<void()> end;
    };

    const auto underPointer = [] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); };

    const Case cases[] = {
        { "a message box",
          [&] { dialogs.showMessageAsync (Dialogs::Icon::none, "Download Error", "The download failed."); },
          [&] { return boxUp() != nullptr && boxUp()->isShowing(); },
          // Return closes it; the pointer rests where it went.
          [&] { static_cast<juce::Component*> (boxUp())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        // Once the pointer moved over it (a component that appears under a still pointer takes
        // its moves from the next one on).
        { "a component over the list", [&] { window.addAndMakeVisible (overlay); },
          [&] { return underPointer() == &overlay; }, [&] { window.removeChildComponent (&overlay); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        movePointerTo (first, { 300, 40 });
        ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));

        // Over the first row, then on to the second, while the box or the component is up.
        c.begin();
        movePointerTo (first, { 320, 45 });
        ASSERT_TRUE (qvxtest::pumpUntil ([&] {
            XEventPump::dispatchWaitingEvents();
            return c.hasTakenThePointer();
        }));
        ASSERT_TRUE (settlesAt (first, LibraryItemStatus::hovered));
        EXPECT_TRUE (first.isTimerRunning()) << "the highlighted row hears no more of the pointer and watches it";
        movePointerTo (second, { 300, 20 });
        EXPECT_TRUE (settlesAt (first, LibraryItemStatus::idle));

        c.end();
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return boxUp() == nullptr && ! overlay.isShowing(); }));
        // The second row takes the highlight, and the first has not taken it back meanwhile.
        EXPECT_TRUE (settlesAt (second, LibraryItemStatus::hovered));
        EXPECT_TRUE (settlesAt (first, LibraryItemStatus::idle));

        // At rest under the pointer again, no row ticks.
        EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! first.isTimerRunning() && ! second.isTimerRunning(); }));

        // Off the list, both rest.
        movePointerTo (window, { 5, 255 });
        ASSERT_TRUE (settlesAt (second, LibraryItemStatus::idle));
        EXPECT_TRUE (settlesAt (first, LibraryItemStatus::idle));
    }
}

TEST_F (LibraryItemGui, BothMenusOpenFromTheRowAndClearTheFlagWhenTheyClose)
{
    auto& row = *window.rows[0];
    movePointerTo (window, { 5, 255 });

    struct Case
    {
        juce::Button* button;
        const char* picture;
    };

    for (const auto& c :
         { Case { &row.imageButton, "information-menu" }, Case { row.menuButton.get(), "action-menu" } })
    {
        c.button->triggerClick();
        ASSERT_TRUE (qvxtest::pumpUntil ([] { return findMenuWindow() != nullptr; })) << c.picture;
        EXPECT_TRUE (popupMenuOpen) << c.picture;

        auto* menu = findMenuWindow();
        ASSERT_TRUE (qvxtest::pumpUntil ([menu] { return menu->getWidth() > 0 && menu->isShowing(); }));
        EXPECT_GE (menu->getWidth(), c.button->getWidth()) << c.picture;
        writePng (menu->createComponentSnapshot (menu->getLocalBounds()), c.picture);

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (qvxtest::pumpUntil ([] { return ! popupMenuOpen; })) << c.picture;
    }

    // The rows as they look, for a person to check.
    window.viewport.setBounds (window.getLocalBounds());
    writePng (window.createComponentSnapshot (window.getLocalBounds()), "rows");
}
