/*
 * Checks how a row's background fades between colours: fadeTo records a state and a target, starts
 * a 10 ms timer, and each timer tick advances fadePosition by nextFadePosition while blending from
 * startColour towards the target. A new fadeTo in mid-fade starts from the colour shown at that
 * moment, and the timer stops once the target is reached. Ticks are driven directly in some tests
 * and by the message loop in one.
 */
#include "library/LibraryItemBackground.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Ticks until one leaves both colour and position unchanged, and returns the number of ticks that
// changed something; the limit stops a fade that never comes to rest.
int countTicksToRest (LibraryItemBackground& background, int limit = 100)
{
    int ticks = 0;

    while (ticks < limit)
    {
        const auto before = background.currentColour;
        const auto position = background.fadePosition;
        background.timerCallback();

        if (background.currentColour == before && background.fadePosition == position)
            break;

        ++ticks;
    }

    return ticks;
}
} // namespace

TEST (LibraryItemBackground, FadesFastThenSlowlyAndComesToRestAtTheTarget)
{
    LibraryItemBackground background;
    EXPECT_FALSE (background.isTimerRunning()) << "nothing to fade";
    EXPECT_EQ (background.currentColour.getARGB(), 0u);

    // The positions of a fade from 0.
    const double expected[] { 0.0625, 0.1230, 0.1815, 0.2381, 0.2926 };
    double position = 0.0;

    for (auto step : expected)
    {
        position = LibraryItemBackground::nextFadePosition (position);
        EXPECT_NEAR (position, step, 0.0001);
    }

    background.fadeTo (1, juce::Colour (0xff303030));
    EXPECT_EQ (background.state, 1);
    EXPECT_TRUE (background.isTimerRunning());
    EXPECT_EQ (background.getTimerInterval(), 10);

    const auto ticks = countTicksToRest (background);
    // Between 20 and 29 ticks, so a fade is neither a jump nor unbounded.
    EXPECT_LE (ticks, 29);
    EXPECT_GE (ticks, 20) << "a fade is smooth, not a jump";
    EXPECT_EQ (background.currentColour.getARGB(), 0xff303030u);
    EXPECT_FALSE (background.isTimerRunning()) << "at rest, the timer rests too";

    // Halfway to another target, a new state fades on from the colour shown at that moment.
    background.fadeTo (2, juce::Colour (0x6600d5ff));

    for (int i = 0; i < 10; ++i)
        background.timerCallback();

    const auto midway = background.currentColour;
    EXPECT_NE (midway, juce::Colour (0xff303030));
    EXPECT_NE (midway, juce::Colour (0x6600d5ff));
    EXPECT_TRUE (background.isTimerRunning());

    background.fadeTo (0, juce::Colour (0x00000000));
    // The new fade starts at position 0 from the colour shown at midway, not from either earlier
    // target.
    EXPECT_EQ (background.startColour, midway);
    EXPECT_EQ (background.fadePosition, 0.0);
    EXPECT_TRUE (background.isTimerRunning()) << "the fade goes on towards the new target";
    countTicksToRest (background);
    EXPECT_EQ (background.currentColour.getARGB(), 0u);
    EXPECT_FALSE (background.isTimerRunning());
}

TEST (LibraryItemBackground, AFadeRunsOnItsOwnTimerToTheEndAndThenStopsIt)
{
    // A row's fades run on the message loop, back and forth, each to its end.
    LibraryItemBackground background;

    for (const auto target : { juce::Colour (0xff303030), juce::Colour (0x00000000), juce::Colour (0x6600d5ff) })
    {
        background.fadeTo (1, target);
        ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! background.isTimerRunning(); }))
            << "a fade ends, and its timer with it";
        EXPECT_EQ (background.currentColour, target);
        EXPECT_EQ (background.fadePosition, 1.0);
    }
}

TEST (LibraryItemBackground, AFadeAtRestOrToTheShownColourStaysPut)
{
    LibraryItemBackground background;

    // The target is the colour shown already: nothing moves, nothing ticks.
    background.fadeTo (1, juce::Colour (0x00000000));
    EXPECT_FALSE (background.isTimerRunning());
    background.timerCallback();
    EXPECT_EQ (background.fadePosition, 0.0);
    EXPECT_EQ (background.currentColour.getARGB(), 0u);

    // At rest after a fade, further ticks leave everything as it is.
    background.fadeTo (1, juce::Colour (0xff303030));
    countTicksToRest (background);
    const auto restPosition = background.fadePosition;
    // An extra tick at rest changes neither position nor colour.
    background.timerCallback();
    EXPECT_EQ (background.fadePosition, restPosition);
    EXPECT_EQ (background.currentColour.getARGB(), 0xff303030u);
}
