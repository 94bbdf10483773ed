// Before X's headers, whose macro None would stand for a name of GoogleTest's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// JUCE's own X connection is declared only for the files that ask for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/XConfigureEchoFilter.h"
#include "platform/XEventPump.h"
#include "support/MessageQueue.h"
#include "support/TestSupport.h"

namespace
{
using Placement = XConfigureEchoFilter::Placement;

constexpr unsigned long mainWindow = 0x800009, otherWindow = 0x800019;
const Placement mainPlace { mainWindow, 290, 112, 700, 800, 0, 0 };

Placement with (Placement p, int x, int y, int width, int height, int border = 0, unsigned long above = 0)
{
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.borderWidth = border;
    p.above = above;
    return p;
}

/** One ConfigureNotify (or the end of a window) in the order they arrive, and whether the
    window manager's word is to be dropped as a repeat. */
struct Step
{
    enum Kind
    {
        sent, // a synthetic ConfigureNotify: the window manager's word
        real, // one from the X server: something changed
        gone  // the window was destroyed
    } kind;

    Placement placement;
    bool dropped = false;
};
} // namespace

TEST (XConfigureEchoFilterEchoes, OnlyTheManagersWordRepeatedForTheSameWindowIsDropped)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "the first word goes through, the same word again and again does not",
          { { Step::sent, mainPlace }, { Step::sent, mainPlace, true }, { Step::sent, mainPlace, true } } },
        { "a move, a new size, border or sibling is news, and then the word to repeat",
          { { Step::sent, mainPlace },
            { Step::sent, with (mainPlace, 291, 112, 700, 800) },
            { Step::sent, with (mainPlace, 291, 112, 700, 800), true },
            { Step::sent, with (mainPlace, 291, 112, 700, 801) },
            { Step::sent, with (mainPlace, 291, 112, 700, 801, 1) },
            { Step::sent, with (mainPlace, 291, 112, 700, 801, 1, otherWindow) },
            { Step::sent, mainPlace },
            { Step::sent, mainPlace, true } } },
        { "each window has its own last word",
          { { Step::sent, mainPlace },
            { Step::sent, Placement { otherWindow, 290, 112, 700, 800, 0, 0 } },
            { Step::sent, mainPlace, true },
            { Step::sent, Placement { otherWindow, 290, 112, 700, 800, 0, 0 }, true } } },
        { "a size the server reported is known: the manager's word with it is a repeat, the old size news",
          { { Step::sent, mainPlace },
            { Step::real, with (mainPlace, 1, 20, 800, 900) },
            { Step::sent, with (mainPlace, 290, 112, 800, 900), true },
            { Step::real, with (mainPlace, 1, 20, 700, 800) },
            { Step::sent, with (mainPlace, 290, 112, 800, 900) } } },
        { "what the server reports about a window without a word from the manager tells nothing to repeat",
          { { Step::real, mainPlace }, { Step::sent, mainPlace }, { Step::sent, mainPlace, true } } },
        { "a window that is gone is forgotten: a new window with its id starts afresh",
          { { Step::sent, mainPlace }, { Step::gone, mainPlace }, { Step::sent, mainPlace } } },
    };

    for (const auto& c : cases)
    {
        XConfigureEchoFilter::Echoes echoes;
        int stepNumber = 0;

        for (const auto& step : c.steps)
        {
            ++stepNumber;

            if (step.kind == Step::real)
                echoes.noteChange (step.placement);
            else if (step.kind == Step::gone)
                echoes.forget (step.placement.window);
            else
                EXPECT_EQ (echoes.isRepeat (step.placement), step.dropped) << c.name << ", step " << stepNumber;
        }
    }

    XConfigureEchoFilter::Echoes echoes;
    echoes.isRepeat (mainPlace);
    echoes.isRepeat (Placement { otherWindow });
    echoes.forget (mainWindow);
    EXPECT_EQ (echoes.getNumWindows(), 1) << "nothing is kept of a window that went";
}

namespace
{
/** A window with a native title bar, as the program's main window, and a button in it whose menu
    is open: what another client says about the window reaches JUCE as a window manager's word
    does. */
class XConfigureEchoFilterGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button.setSize (120, 30);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&button, true);
        window.setTopLeftPosition (200, 150);
        ASSERT_TRUE (show (window));
        ASSERT_TRUE (window.getPeer() != nullptr
                     && (window.getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        qvxtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    }

    static bool show (juce::DocumentWindow& w)
    {
        w.addToDesktop();
        w.setVisible (true);
        w.toFront (true);
        return qvxtest::pumpUntil ([&w] { return w.isShowing(); });
    }

    /** The window's place and size on the screen as a window manager states them. */
    Placement placeOfWindow() const
    {
        const auto bounds = window.getPeer()->getBounds();
        return { (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(),
                 bounds.getX(),
                 bounds.getY(),
                 bounds.getWidth(),
                 bounds.getHeight(),
                 0,
                 0 };
    }

    /** Another client tells the window where it is, as a window manager does (a synthetic
        ConfigureNotify), and JUCE has handled it, and whatever it posted, when this returns. */
    void sendConfigureNotify (const Placement& place)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);

        XEvent event {};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.display = display;
        event.xconfigure.event = place.window;
        event.xconfigure.window = place.window;
        event.xconfigure.x = place.x;
        event.xconfigure.y = place.y;
        event.xconfigure.width = place.width;
        event.xconfigure.height = place.height;
        event.xconfigure.border_width = place.borderWidth;
        event.xconfigure.above = place.above;
        event.xconfigure.override_redirect = False;
        XSendEvent (display, place.window, False, StructureNotifyMask, &event);
        XSync (display, False);
        XCloseDisplay (display);

        // JUCE's connection reads it (through the converters) and hands it to JUCE at once.
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
        }

        XEventPump::dispatchWaitingEvents();
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    }

    bool openMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Reinstall");
        menu.addItem (2, "Changelog");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button));
        return qvxtest::pumpUntil ([] { return isMenuOpen(); });
    }

    static bool isMenuOpen()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->isShowing() && modal->getName() == "menu";
    }

    juce::TextButton button { "wrench" };
    juce::DocumentWindow window { "echo", juce::Colours::black, juce::DocumentWindow::closeButton, false };
};
} // namespace

TEST_F (XConfigureEchoFilterGui, TheManagersWordThatTheWindowStaysWhereItIsLeavesTheMenuOpen)
{
    const struct
    {
        const char* name;
        bool filter;
        int moveBy; // how far the word sent while the menu is open moves the window
        bool menuStaysOpen;
    } cases[] = {
        { "the same word again, filtered: the menu stays", true, 0, true },
        { "the same word again, unfiltered: JUCE takes it for a drag of the title bar", false, 0, false },
        { "a move of the window, filtered: a drag of the title bar still closes the menu", true, 25, false },
    };

    for (const auto& c : cases)
    {
        auto filter = c.filter ? std::make_unique<XConfigureEchoFilter>() : nullptr;

        // The window manager's word when it placed the window, then the same word as its answer to
        // the bounds JUCE gives the window again.
        const auto place = placeOfWindow();
        ASSERT_NO_FATAL_FAILURE (sendConfigureNotify (place)) << c.name;
        ASSERT_TRUE (openMenu()) << c.name;
        ASSERT_NO_FATAL_FAILURE (
            sendConfigureNotify (with (place, place.x + c.moveBy, place.y, place.width, place.height)))
            << c.name;

        EXPECT_EQ (isMenuOpen(), c.menuStaysOpen) << c.name;

        if (filter != nullptr)
        {
            EXPECT_EQ (filter->getNumDropped(), c.menuStaysOpen ? 1 : 0) << c.name;
        }

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (qvxtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }))
            << c.name;
    }
}

TEST_F (XConfigureEchoFilterGui, AWindowThatGoesIsForgotten)
{
    XConfigureEchoFilter filter;
    juce::DocumentWindow bubble { "bubble", juce::Colours::black, 0, false };
    bubble.setUsingNativeTitleBar (true);
    bubble.setBounds (50, 50, 80, 40);
    ASSERT_TRUE (show (bubble));

    const Placement bubblePlace { (unsigned long) (juce::pointer_sized_uint) bubble.getWindowHandle(), 50, 50, 80, 40 };
    ASSERT_NO_FATAL_FAILURE (sendConfigureNotify (placeOfWindow()));
    ASSERT_NO_FATAL_FAILURE (sendConfigureNotify (bubblePlace));
    ASSERT_EQ (filter.getNumWindows(), 2);

    // The server's notice that the window was destroyed passes the filter like every other event.
    bubble.removeFromDesktop();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] {
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
        }
        return filter.getNumWindows() == 1;
    }));
}
