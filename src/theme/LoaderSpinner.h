#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small busy indicator: a row of six 4 x 4 squares whose opacities follow a sine wave running
    along the row, one cycle every 30 frames. It knows nothing of what it waits for: its owner sets
    squareColour, places and shows it, and starts and stops its timer (50 ms). A tick while the
    spinner is not showing changes nothing. */
class LoaderSpinner : public juce::Component, public juce::Timer
{
public:
    LoaderSpinner();
    ~LoaderSpinner() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The opacity of square k (0 .. 5) at the given frame (0 .. 29). */
    static float getSquareOpacity (int frame, int square);

    static constexpr int framesPerCycle = 30;
    static constexpr int numSquares = 6;

    /** Transparent until the owner chooses a colour, so an unconfigured spinner shows nothing. */
    juce::Colour squareColour { 0x00000000 };

    int frame = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoaderSpinner)
};
