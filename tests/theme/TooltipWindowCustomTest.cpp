#include "theme/TooltipWindowCustom.h"
#include "platform/XEventPump.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A window of three labels (one with a tip, two without) and its tooltip window; the real pointer
    is moved over them. */
class TooltipWindowCustomGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* label : { &tipped, &plain, &later })
            window.addAndMakeVisible (label);

        tipped.setTooltip ("Save the file");
        tipped.setBounds (0, 0, 300, 60);
        plain.setBounds (0, 70, 300, 60);
        later.setBounds (0, 140, 300, 60);

        window.setBounds (100, 100, 300, 200);
        ASSERT_TRUE (qvxtest::showInFront (window));

        // Tips show only while the program is the active one.
        ASSERT_TRUE (qvxtest::pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
    }

    void TearDown() override { juce::Desktop::setMousePosition ({ 5, 5 }); }

    bool pointTo (juce::Component& target)
    {
        juce::Desktop::setMousePosition (target.getScreenBounds().getCentre());
        return qvxtest::pumpUntil (
            [&] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == &target; });
    }

    bool showsTip (const juce::String& text)
    {
        return qvxtest::pumpUntil ([&] { return tooltip.isShowing() && tooltip.getTipShowing() == text; });
    }

    bool comesToRest()
    {
        return qvxtest::pumpUntil ([&] { return ! tooltip.isVisible() && ! tooltip.isFollowingPointer(); });
    }

    juce::Component window;
    juce::Label tipped, plain, later;
    TooltipWindowCustom tooltip { window, 300 };

    // As in the program: the pointer's events that a request read ahead reach the window.
    XEventPump pump { window };
};
} // namespace

TEST_F (TooltipWindowCustomGui, ARestingPointerGetsItsComponentsTipNextToItAndLosesItOnAComponentWithout)
{
    ASSERT_TRUE (pointTo (tipped));
    ASSERT_TRUE (showsTip ("Save the file"));
    EXPECT_TRUE (tooltip.isOnDesktop());
    EXPECT_LT (tooltip.getScreenPosition().getDistanceFrom (tipped.getScreenBounds().getCentre()), 40)
        << tooltip.getScreenBounds().toString();

    // Nothing to show: the tip goes, and nothing follows the pointer any more.
    ASSERT_TRUE (pointTo (plain));
    EXPECT_TRUE (comesToRest());
    EXPECT_FALSE (tooltip.isOnDesktop());

    // Back within moments: the tip comes back at once, not after another rest.
    ASSERT_TRUE (pointTo (tipped));
    EXPECT_TRUE (showsTip ("Save the file"));
}

TEST_F (TooltipWindowCustomGui, ATipGivenToTheComponentUnderAStillPointerComesUp)
{
    ASSERT_TRUE (pointTo (later));
    ASSERT_TRUE (comesToRest());

    later.setTooltip ("Given later");
    EXPECT_TRUE (showsTip ("Given later"));
}

TEST_F (TooltipWindowCustomGui, TheWheelOrThePointerLeavingTheWindowHidesTheTip)
{
    ASSERT_TRUE (pointTo (tipped));
    ASSERT_TRUE (showsTip ("Save the file"));

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.2f;
    window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                        tipped.getBounds().getCentre().toFloat(), juce::Time::currentTimeMillis(),
                                        wheel);
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! tooltip.isVisible(); }));

    // The pointer rests on it still: the tip comes back, and goes when the pointer leaves.
    ASSERT_TRUE (showsTip ("Save the file"));
    juce::Desktop::setMousePosition (window.getScreenBounds().getBottomRight() + juce::Point<int> (50, 50));
    EXPECT_TRUE (comesToRest());
}
