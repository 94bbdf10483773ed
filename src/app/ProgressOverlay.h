#pragma once

#include "theme/TextField.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Covers the main component while long work runs (logging in, fetching the catalog, scanning): a
    main text, a detail text and seven white dots running along a figure of eight. Its users add it
    as the topmost child, fill it with setText and take it away again. The overlay paints only the
    dots. Its 10 ms timer runs only while it is visible in a parent (taken away, it costs nothing),
    and a tick while the window is not on the screen changes nothing. */
class ProgressOverlay : public juce::Component, private juce::Timer
{
public:
    ProgressOverlay();
    ~ProgressOverlay() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    /** Shows text and detail (an empty detail leaves the detail box empty but visible), each
        shortened for display (the detail to maxDetailCharacters). */
    void setText (const juce::String& text, const juce::String& detail);

    /** The bounding square of dot index (0 to 6) at a phase of the animation, around centre. */
    static juce::Rectangle<float> getDotBounds (float phase, int index, juce::Point<float> centre);

    /** The area each tick repaints: the dots' whole range around the centre, not the overlay. */
    juce::Rectangle<int> getSpinnerArea() const;

    float getSpinnerPhase() const noexcept { return spinnerPhase; }
    bool isAnimating() const noexcept { return isTimerRunning(); }
    const juce::Label& getTextLabel() const noexcept { return textLabel; }
    const TextField& getDetailEditor() const noexcept { return detailEditor; }

    /** The longest detail shown: the detail box has room for three lines. */
    static constexpr int maxDetailCharacters = 100;

    static constexpr int numDots = 7;
    static constexpr float phaseStep = 0.006f;
    static constexpr int tickIntervalMs = 10;

private:
    void timerCallback() override;
    void updateTimer();

    juce::Label textLabel;
    TextField detailEditor;
    float spinnerPhase = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressOverlay)
};
