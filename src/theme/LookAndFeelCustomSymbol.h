#pragma once

#include "theme/LookAndFeelCustom.h"

/** The look of buttons, toggle buttons and labels whose text is one or more icon glyphs (the close
    button of a page, the folder-choice buttons, the main-menu button, a library row's glyph buttons
    and labels). Everything else is drawn by the base look, in this look's colours. */
class LookAndFeelCustomSymbol : public LookAndFeelCustom
{
public:
    LookAndFeelCustomSymbol();
    ~LookAndFeelCustomSymbol() override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** The whole toggle button as a pill-shaped glyph button, without a tick box. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustomSymbol)
};
