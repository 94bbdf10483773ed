#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that shows its text as a paragraph: wrapped at word ends (and at the text's own line
    breaks) to its width, on as many lines as its height holds, the last one ending in "..." where
    the text runs on. It draws as the program's labels draw: the text colour over a shadow one pixel
    lower, the lines placed by the label's justification.

    JUCE's labels fit a text without line breaks into balanced lines by an estimate, which cuts it
    short ("...") even where another line would hold it. A paragraph fills each line as far as it
    goes, so its owner can count the lines a text needs and give the label that height. */
class MessageLabel : public juce::Label
{
public:
    MessageLabel() = default;

    void paint (juce::Graphics& g) override;

    /** How many lines text takes in the label's font at this width (at least one). */
    int countLines (const juce::String& text, int width) const;

    /** The height of the label that holds this many lines. */
    int getHeightForLines (int lines) const;

    /** The glyphs of text as the label draws them at width × height (its shadow is the same, one
        pixel lower). */
    juce::GlyphArrangement arrange (const juce::String& text, int width, int height) const;

private:
    /** The area the text is placed in at width × height: inside the border's left width on both
        sides, from one pixel below the top to one above the bottom. */
    juce::Rectangle<float> getTextArea (int width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageLabel)
};
