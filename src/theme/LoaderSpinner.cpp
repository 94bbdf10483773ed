#include "theme/LoaderSpinner.h"

#include <cmath>

LoaderSpinner::LoaderSpinner() = default;

LoaderSpinner::~LoaderSpinner() = default;

float LoaderSpinner::getSquareOpacity (int frameNumber, int square)
{
    constexpr float twoPi = 2.0f * 3.1415927f;
    return (std::sin (twoPi * ((float) frameNumber / (float) framesPerCycle + 0.1f * (float) square)) + 1.0f) * 0.5f;
}

void LoaderSpinner::paint (juce::Graphics& g)
{
    // The six squares span 34 pixels; the row is laid out as if it were 42 wide, so it sits 4
    // pixels left of the centre.
    const auto x0 = (float) (getWidth() - 42) * 0.5f;
    const auto y0 = (float) (getHeight() - 4) * 0.5f;

    for (int k = 0; k < numSquares; ++k)
    {
        // The opacity scales the colour's own alpha. (Graphics::setOpacity would replace it, which
        // would turn the transparent default into visible black squares.)
        g.setColour (squareColour.withMultipliedAlpha (getSquareOpacity (frame, k)));
        g.fillRect (juce::Rectangle<float> (x0 + 6.0f * (float) k, y0, 4.0f, 4.0f));
    }
}

void LoaderSpinner::resized()
{
}

void LoaderSpinner::timerCallback()
{
    if (! isShowing())
        return;

    frame = (frame + 1) % framesPerCycle;
    repaint();
}
