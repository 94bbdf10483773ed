#include "core/LatestTextThrottle.h"

LatestTextThrottle::LatestTextThrottle (int intervalMs, std::function<void (const juce::String&)> showText)
    : interval (intervalMs)
    , show (std::move (showText))
{
}

LatestTextThrottle::~LatestTextThrottle()
{
    stopTimer();
}

void LatestTextThrottle::post (const juce::String& text)
{
    // The clock counts from boot, so "never shown" cannot be told by a time of 0.
    const auto sinceShown = juce::Time::getMillisecondCounterHiRes() - lastShownAt;

    if (! waiting && (! shownBefore || sinceShown >= interval))
    {
        showNow (text);
        return;
    }

    waitingText = text;

    if (! waiting)
    {
        waiting = true;
        startTimer (juce::jmax (1, interval - (int) sinceShown));
    }
}

void LatestTextThrottle::flush()
{
    if (waiting)
        showNow (waitingText);
}

void LatestTextThrottle::cancel()
{
    stopTimer();
    waiting = false;
    waitingText = {};
}

void LatestTextThrottle::timerCallback()
{
    flush();
}

void LatestTextThrottle::showNow (juce::String text)
{
    // Cleared first (text is a copy of it): what show does may post again.
    cancel();
    shownBefore = true;
    lastShownAt = juce::Time::getMillisecondCounterHiRes();
    show (text);
}
