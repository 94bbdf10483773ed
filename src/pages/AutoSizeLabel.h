#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One piece of styled text over a half-transparent black copy of itself one pixel lower, as tall
    as its text: the owner sets only the width (setTextWidth), the label takes the height of its
    laid-out text. The layouts are made when the text or the width changes, never while painting. */
class AutoSizeLabel : public juce::Component
{
public:
    AutoSizeLabel() = default;
    ~AutoSizeLabel() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows text in colour and font. The same text again changes nothing, not even the colour or
        the font. Before the label has a width the strings are only stored. */
    void setText (const juce::String& newText, juce::Colour colour, const juce::Font& font);

    /** Lays the text out at this width and takes its size: width × (text height + 1). */
    void setTextWidth (int width);

    /** The height of the laid-out text. */
    float getTextHeight() const;

    const juce::String& getText() const noexcept { return text; }

    /** The colour of the shadow, whatever the text's colour. */
    static juce::Colour getShadowColour() { return juce::Colours::black.withMultipliedAlpha (0.5f); }

private:
    void layOut();

    juce::String text;
    juce::AttributedString textString;
    juce::TextLayout textLayout;
    juce::AttributedString shadowString;
    juce::TextLayout shadowLayout;
    int textWidth = 0;
    bool settingOwnSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSizeLabel)
};
