#pragma once

#include "theme/LookAndFeelCustom.h"

/** Text buttons with small text (a library row's "EULA" button). Keeps the base look's colours. */
class LookAndFeelSmall : public LookAndFeelCustom
{
public:
    LookAndFeelSmall();
    ~LookAndFeelSmall() override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelSmall)
};
