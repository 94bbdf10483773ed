#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The clickable sale badge in the header: a 24-point star with the sale's name, "SALE" and the
    discount. The main timer gives it the sale (setSale) and shows or hides it; a click goes to the
    main component like any button's. */
class DiscountBadge : public juce::TextButton
{
public:
    DiscountBadge();
    ~DiscountBadge() override = default;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;

    /** Takes the sale's texts and colour and draws them. */
    void setSale (const juce::String& tooltip, const juce::String& upper, const juce::String& lower,
                  juce::Colour colour);

    /** The star outline, built into the program: its bounds are the square from 0.8644 to 107.1356. */
    static const juce::Path& getStarPath();

    /** The colour a new badge has: the program's blue turned half-way round the colour wheel. */
    static juce::Colour getDefaultColour() { return juce::Colour (0xff4dd2ff).withRotatedHue (-0.5f); }

    juce::String upperText;
    juce::String lowerText;
    juce::Colour badgeColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiscountBadge)
};
