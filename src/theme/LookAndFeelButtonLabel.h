#pragma once

#include "theme/LookAndFeelCustom.h"

/** Buttons drawn as plain left-aligned text without a background (the header's version button).
    The width to fit the text is exactly the text's width. Keeps the base look's colours. */
class LookAndFeelButtonLabel : public LookAndFeelCustom
{
public:
    LookAndFeelButtonLabel();
    ~LookAndFeelButtonLabel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;

protected:
    /** Draws the button's text left-aligned in getTextButtonFont at the given height, with a fixed
        soft shadow one pixel below. */
    void drawLabelText (juce::Graphics&, juce::TextButton&, int fontHeight);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelButtonLabel)
};
