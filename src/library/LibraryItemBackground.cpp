/*
 * Paints the whole area in currentColour and moves that colour towards a target on a timer. fadeTo
 * sets the start and target and starts the timer; each tick advances fadePosition, blends start
 * into target and repaints, and the timer stops once isAtRest holds.
 */
#include "library/LibraryItemBackground.h"

#include <cmath>

LibraryItemBackground::LibraryItemBackground() = default;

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

    // A fade already under way goes on at its own pace from the new start.
    if (! isAtRest() && ! isTimerRunning())
        startTimer (fadeIntervalMs);
}

double LibraryItemBackground::nextFadePosition (double position)
{
    if (position > 0.99)
        return 1.0;

    // From 0 the position goes to 0.0625, then about 0.123; the steps shrink as 1 nears, and past
    // 0.99 the position snaps to 1.
    return position + std::sqrt (1.0 - position) * 0.0625;
}

bool LibraryItemBackground::isAtRest() const
{
    return currentColour == targetColour || startColour == targetColour || fadePosition == 1.0;
}

void LibraryItemBackground::timerCallback()
{
    if (! isAtRest())
    {
        fadePosition = nextFadePosition (fadePosition);
        currentColour = startColour.interpolatedWith (targetColour, (float) fadePosition);
        repaint();
    }

    if (isAtRest())
        stopTimer();
}
