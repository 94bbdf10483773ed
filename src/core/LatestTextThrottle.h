#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Hands the latest of a quick stream of texts on to show, at most once per interval: a text that
    comes when none was handed on for the interval goes on at once; one that comes sooner waits
    until the interval is over, and is replaced by any text that comes meanwhile. A text that was
    overtaken is never handed on.

    A scan names every product it comes to, hundreds within moments: laying each name out would
    keep the message thread busy for nothing, since nobody can read them at that speed.

    The timer runs only while a text waits. Message thread only. */
class LatestTextThrottle : private juce::Timer
{
public:
    LatestTextThrottle (int intervalMs, std::function<void (const juce::String&)> show);
    ~LatestTextThrottle() override;

    /** Shows text now, or once the interval since the last text shown is over. */
    void post (const juce::String& text);

    /** Shows a waiting text now (nothing when none waits). */
    void flush();

    /** Forgets a waiting text: something else took its place. */
    void cancel();

    /** True while a text waits for its turn. */
    bool hasWaitingText() const noexcept { return waiting; }

private:
    void timerCallback() override;
    void showNow (juce::String text);

    const int interval;
    const std::function<void (const juce::String&)> show;
    juce::String waitingText;
    bool waiting = false;
    bool shownBefore = false;
    double lastShownAt = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatestTextThrottle)
};
