#pragma once

#include "theme/LookAndFeelButtonLabel.h"

/** The label-style button in SemiBold (the header's user button, the login page's link button). */
class LookAndFeelButtonLabelBold : public LookAndFeelButtonLabel
{
public:
    LookAndFeelButtonLabelBold();
    ~LookAndFeelButtonLabelBold() override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelButtonLabelBold)
};
