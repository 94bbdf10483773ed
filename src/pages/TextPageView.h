#pragma once

#include "pages/ClosablePageView.h"
#include "pages/ScrollableTextView.h"

#include <functional>

/** A closable page that shows a heading over a long text: the licence agreement, the changelogs
    and the system report. Heading and text share one centred column (at most the given width less
    40 px of margins); the text fills the page below the heading. */
class TextPageView : public ClosablePageView
{
public:
    /** maximumColumnWidth: the widest the page's column gets (620 for reading, 700 for the report). */
    explicit TextPageView (int maximumColumnWidth = 620);
    ~TextPageView() override = default;

    /** Lays out the close button, the heading and the text; pages with more children call this
        first. */
    void resized() override;

    /** How one line of a text is shown: the characters (without their line end) and the font. */
    struct StyledLine
    {
        juce::String text;
        juce::Font font;
    };

    using LineStyle = std::function<StyledLine (const juce::String& line)>;

    /** The text split at every "\n" (empty lines kept, nothing trimmed, an empty text gives no
        lines), each line as styleLine makes it and followed by "\n", all in textColour. */
    static TextBlocks buildLineText (const juce::String& text, const LineStyle& styleLine);

    /** Replaces the text view's whole text with buildLineText's and lays it out at once; the scroll
        position stays as far as the new text allows. */
    void showLines (const juce::String& text, const LineStyle& styleLine);

    /** True when the line's first character is one of "1234567890" (a heading or a version). */
    static bool beginsWithDigit (const juce::String& line);

    /** The colour of every line of a text page. */
    static constexpr juce::uint32 textColour = 0xfff0f0f0;

    juce::Label titleLabel;
    ScrollableTextView textView;

private:
    const int columnLimit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextPageView)
};
