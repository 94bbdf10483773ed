#pragma once

#include "theme/LookAndFeelCustom.h"

/** The cart button: the shopping-cart glyph at the left and the button's text right-aligned.
    Keeps the base look's colours. */
class LookAndFeelCart : public LookAndFeelCustom
{
public:
    LookAndFeelCart();
    ~LookAndFeelCart() override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCart)
};
