#include "pages/TextPageView.h"

TextPageView::TextPageView (int maximumColumnWidth)
    : columnLimit (maximumColumnWidth)
{
    setUpTitleLabel (titleLabel);
    textView.setScrollBarThickness (20);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (textView);
}

void TextPageView::resized()
{
    ClosablePageView::resized();

    // The column is centred; on a narrow page it keeps 10 px on either side.
    const auto w = juce::jmin (getWidth(), columnLimit);
    const auto x0 = (getWidth() - (w - 20)) / 2;

    const auto columnWidth = juce::jmax (w - 60, 0);

    titleLabel.setBounds (x0 + 20, 44, columnWidth, 35);

    // One pixel left of the heading: the text's own margin then lines its glyphs up with it.
    textView.setBounds (x0 + 19, 98, columnWidth, juce::jmax (getHeight() - 120, 0));
}

TextBlocks TextPageView::buildLineText (const juce::String& text, const LineStyle& styleLine)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");

    TextBlocks result;

    for (const auto& line : lines)
    {
        const auto styled = styleLine (line);
        result.appendLine (styled.text, styled.font, juce::Colour (textColour));
    }

    return result;
}

void TextPageView::showLines (const juce::String& text, const LineStyle& styleLine)
{
    textView.setText (buildLineText (text, styleLine));
}

bool TextPageView::beginsWithDigit (const juce::String& line)
{
    return line.isNotEmpty() && juce::String ("1234567890").containsChar (line[0]);
}
