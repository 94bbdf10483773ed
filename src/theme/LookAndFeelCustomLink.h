#pragma once

#include "theme/LookAndFeelCustom.h"

/** Underlined link text for buttons and labels, and right-aligned text for toggle buttons; no
    backgrounds, no boxes. Keeps the base look's colours. */
class LookAndFeelCustomLink : public LookAndFeelCustom
{
public:
    LookAndFeelCustomLink();
    ~LookAndFeelCustomLink() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** SemiBold 18, underlined. The underline is set without dropping the embedded face, so the
        link never falls back to a font looked up by name. */
    static juce::Font getLinkFont();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustomLink)
};
