#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A library row's background: a plain area whose colour fades towards a target colour, fast at
    first and slowing towards the end (about 290 ms from start to target). The row chooses the
    target. Its 10 ms timer runs only while a fade is under way: a library of hundreds of rows at
    rest costs nothing. */
class LibraryItemBackground : public juce::Component, public juce::Timer
{
public:
    LibraryItemBackground();
    ~LibraryItemBackground() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Starts a fade from the colour shown now towards target and records state. */
    void fadeTo (int newState, juce::Colour target);

    /** The next position of a fade that stands at position (0 .. 1). */
    static double nextFadePosition (double position);

    /** True when the colour shown is the target, or the fade has run its course. */
    bool isAtRest() const;

    static constexpr int fadeIntervalMs = 10;

    /** The last state the row chose; the background itself never reads it. */
    int state = 0;
    double fadePosition = 0.0;
    juce::Colour currentColour { 0x00000000 };
    juce::Colour startColour { 0x00000000 };
    juce::Colour targetColour { 0x00000000 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryItemBackground)
};
