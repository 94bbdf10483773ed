#include "library/LibraryItemBackground.h"

#include <cmath>

LibraryItemBackground::LibraryItemBackground()
{
    startTimer (10);
}

LibraryItemBackground::~LibraryItemBackground()
{
    stopTimer();
}

void LibraryItemBackground::paint (juce::Graphics& g)
{
    g.fillAll (currentColour);
}

void LibraryItemBackground::resized()
{
}

void LibraryItemBackground::fadeTo (int newState, juce::Colour target)
{
    state = newState;
    startColour = currentColour;
    fadePosition = 0.0;
    targetColour = target;
}

double LibraryItemBackground::nextFadePosition (double position)
{
    if (position > 0.99)
        return 1.0;

    return position + std::sqrt (1.0 - position) * 0.0625;
}

void LibraryItemBackground::timerCallback()
{
    if (currentColour == targetColour || startColour == targetColour)
        return;

    if (fadePosition == 1.0)
        return;

    fadePosition = nextFadePosition (fadePosition);
    currentColour = startColour.interpolatedWith (targetColour, (float) fadePosition);
    repaint();
}
