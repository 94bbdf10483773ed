/*
 * Builds a TextBlocks. A whole string becomes one block whose size is left to its layout.
 * appendLine fills blocks of at most linesPerBlock lines, all formatted alike, and keeps each
 * block's summed line height and widest line. getText joins every block's characters back in
 * order.
 */
#include "pages/TextBlocks.h"

TextBlocks::TextBlocks (const juce::AttributedString& text)
{
    auto& block = blocks.emplace_back();
    block.text = text;
    // Negative marks the size as known only from a layout, and appendLine never makes it
    // non-negative again, so lines later added to this block keep it unknown.
    block.widestLine = -1.0f;
}

void TextBlocks::appendLine (const juce::String& line, const juce::Font& font, juce::Colour colour)
{
    if (blocks.empty() || blocks.back().numLines == linesPerBlock)
    {
        auto& text = blocks.emplace_back().text;
        text.setJustification (juce::Justification::left);
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (0.0f);
        text.setReadingDirection (juce::AttributedString::natural);
    }

    auto& block = blocks.back();
    block.text.append (line + "\n", font, colour);
    ++block.numLines;
    block.height += font.getHeight();

    // The layout also breaks a line at a carriage return that no line feed follows.
    const auto carriageReturn = line.indexOfChar ('\r');

    // A line feed anywhere, or a carriage return before the last character, makes a break the
    // width sum cannot see: "a\rb" marks the block unknown, while "ab\r" keeps it measured.
    if (line.containsChar ('\n') || (carriageReturn >= 0 && carriageReturn != line.length() - 1))
        block.widestLine = -1.0f;
    else if (block.widestLine >= 0.0f)
        block.widestLine = juce::jmax (block.widestLine, font.getStringWidthFloat (line));
}

juce::String TextBlocks::getText() const
{
    juce::StringArray texts;

    for (const auto& block : blocks)
        texts.add (block.text.getText());

    return texts.joinIntoString ({});
}
