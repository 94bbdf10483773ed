/*
 * Checks a loading spinner that paints a row of six squares whose opacities follow a wave driven
 * by its frame counter, read through a recording graphics context. The tests set the public frame
 * and squareColour fields directly and compare the drawn bounds, alpha and colour with fixed
 * tables. A separate test calls timerCallback on a spinner that is not showing.
 */
#include "theme/LoaderSpinner.h"
#include "support/RecordingContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Returns only the filled shapes from one paint call, in drawing order, so index k is the k-th
// square from the left.
std::vector<qvxtest::RecordingContext::Operation> paintSquares (LoaderSpinner& spinner)
{
    return qvxtest::recordDrawing ([&] (juce::Graphics& g) { spinner.paint (g); }).shapes();
}
} // namespace

TEST (LoaderSpinner, SixSquaresWhoseOpacitiesFollowTheWave)
{
    LoaderSpinner spinner;
    spinner.setSize (40, 40);
    EXPECT_EQ (spinner.frame, 0);
    EXPECT_FALSE (spinner.isTimerRunning());

    // Never given a colour: six squares, all invisible.
    for (const auto& square : paintSquares (spinner))
        EXPECT_EQ (square.colour().getAlpha(), 0);

    spinner.squareColour = juce::Colour (0xff777777);

    struct Frame
    {
        int frame;
        std::array<float, 6> opacities;
    };

    // Frame 15 mirrors frame 0 about 0.5, since each pair sums to 1 (0.7939 + 0.2061). Each row is
    // also symmetric about its middle.
    for (const auto& f : { Frame { 0, { 0.5f, 0.7939f, 0.9755f, 0.9755f, 0.7939f, 0.5f } },
                           Frame { 15, { 0.5f, 0.2061f, 0.0245f, 0.0245f, 0.2061f, 0.5f } } })
    {
        spinner.frame = f.frame;
        const auto squares = paintSquares (spinner);
        ASSERT_EQ (squares.size(), 6u);

        for (size_t k = 0; k < 6; ++k)
        {
            // 40 x 40: x0 = -1, y0 = 18, one square every 6 pixels.
            EXPECT_EQ (squares[k].bounds, juce::Rectangle<float> (-1.0f + 6.0f * (float) k, 18.0f, 4.0f, 4.0f));
            EXPECT_NEAR (LoaderSpinner::getSquareOpacity (f.frame, (int) k), f.opacities[k], 0.0001f);
            EXPECT_NEAR (squares[k].colour().getAlpha(), f.opacities[k] * 255.0f, 0.5f)
                << "frame " << f.frame << " square " << k;
            EXPECT_EQ (squares[k].colour().withAlpha ((juce::uint8) 0xff).getARGB(), 0xff777777u);
        }
    }

    // Narrower than the row: it starts left of the spinner's own edge, and half pixels stay.
    spinner.setSize (31, 9);
    const auto squares = paintSquares (spinner);
    // Going from 40 x 40 to 31 x 9 moves the start by half the size change: x goes from -1 to -5.5
    // and y from 18 to 2.5. The start therefore keeps a fixed offset from the centre.
    EXPECT_EQ (squares.front().bounds.getPosition(), juce::Point<float> (-5.5f, 2.5f));
}

TEST (LoaderSpinner, AHiddenSpinnerKeepsItsFrame)
{
    LoaderSpinner spinner;
    spinner.frame = 7;

    // Not on screen: a tick changes nothing.
    for (int i = 0; i < 5; ++i)
        spinner.timerCallback();

    EXPECT_EQ (spinner.frame, 7);
}
