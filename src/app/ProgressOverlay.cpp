/*
 * Draws a progress overlay with a centred main label, a read-only detail editor below it and a
 * spinner of dots between them. A timer advances one phase value and repaints only the spinner
 * area. `paint` draws every dot from that phase. Dots move horizontally at one speed and
 * vertically at twice that speed, which traces a figure of eight.
 */
#include "app/ProgressOverlay.h"

#include "core/DisplayText.h"
#include "theme/FontResource.h"

ProgressOverlay::ProgressOverlay()
{
    textLabel.setJustificationType (juce::Justification::horizontallyCentred);
    textLabel.setFont (getRegularFont (28.0f));
    addAndMakeVisible (textLabel);

    detailEditor.setUpEditor ([] (TextEditorCustom& editor) {
        editor.setReadOnly (true);
        editor.setMultiLine (true, true);
        editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff777777));
        editor.setJustification (juce::Justification::centredTop);
        editor.setFont (getRegularFont (18.0f));
    });
    addAndMakeVisible (detailEditor);
}

void ProgressOverlay::parentHierarchyChanged()
{
    updateTimer();
}

void ProgressOverlay::visibilityChanged()
{
    updateTimer();
}

void ProgressOverlay::updateTimer()
{
    // Both hierarchy and visibility changes route here, so adding, removing, showing or hiding the
    // overlay starts or stops the timer.
    if (getParentComponent() == nullptr || ! isVisible())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (tickIntervalMs);
}

void ProgressOverlay::setText (const juce::String& text, const juce::String& detail)
{
    // The detail is often a text of the store (the title a scan is at), of any length. The editor
    // wraps a long word character by character, which costs far more than a label's single line:
    // it gets no more than its three lines can show.
    textLabel.setText (shortenForDisplay (text), juce::dontSendNotification);
    textLabel.setVisible (true);
    detailEditor.setVisible (true);
    detailEditor.setText (shortenForDisplay (detail, maxDetailCharacters));
    resized();
}

void ProgressOverlay::resized()
{
    const auto w = getWidth();
    const auto cy = getHeight() / 2;

    // The label ends at cy - 30, the top edge of the spinner area.
    textLabel.setBounds (50, cy - 60, w - 100, 30);
    detailEditor.setBounds (50, cy + 15, w - 100, 70);
}

juce::Rectangle<int> ProgressOverlay::getSpinnerArea() const
{
    // Dots reach from x - 34 to x + 35.5 (60 of travel, r up to 3.5, diameter up to 6) and from y
    // - 20 to y + 9.5; this box covers both.
    return { getWidth() / 2 - 40, getHeight() / 2 - 30, 80, 60 };
}

void ProgressOverlay::timerCallback()
{
    if (! isShowing())
        return;

    // At 0.006 per 10 ms tick, one cycle takes about 167 ticks, roughly 1.7 s.
    spinnerPhase += phaseStep;

    if (spinnerPhase > 1.0f)
        spinnerPhase -= 1.0f;

    repaint (getSpinnerArea());
}

juce::Rectangle<float> ProgressOverlay::getDotBounds (float phase, int index, juce::Point<float> centre)
{
    const auto pi = juce::MathConstants<float>::pi;
    const auto ax = 2.0f * pi * phase + (float) index * 1.333f * pi / 7.0f;
    const auto ay = 4.0f * pi * phase + (float) index * pi / 7.0f;

    // Where cos(ax) is 1, r is 3.5 and 6 - 7 is negative, so jmax makes the dot vanish; where
    // cos(ax) is -1 the dot is 6 wide.
    const auto r = 3.5f * (std::cos (ax) * 0.5f + 0.5f);
    const auto diameter = juce::jmax (0.0f, 6.0f - 2.0f * r);
    const auto x = centre.x - 34.0f + 60.0f * (std::sin (ax) * 0.5f + 0.5f) + r;
    const auto y = centre.y - 20.0f + 20.0f * (std::sin (ay) * 0.5f + 0.5f) + r;

    return { x, y, diameter, diameter };
}

void ProgressOverlay::paint (juce::Graphics& g)
{
    const juce::Point<float> centre ((float) getWidth() * 0.5f, (float) getHeight() * 0.5f);

    g.setColour (juce::Colours::white);

    for (int i = 0; i < numDots; ++i)
        g.fillEllipse (getDotBounds (spinnerPhase, i, centre));
}
