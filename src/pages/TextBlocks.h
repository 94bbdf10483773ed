#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A styled text of any length, kept as consecutive blocks of whole lines.

    juce::AttributedString merges its whole list of attributes on every append, and
    juce::TextLayout walks the text from its start for every attribute: one string of a long text
    with many styled lines takes time that grows with the square of its length to build and to lay
    out. In blocks of a few dozen lines both stay in step with the length. Every block is left
    justified, wraps by word, with no extra line spacing and the natural reading direction.

    Each block made line by line also knows the width of its widest line and the height of its
    lines, so that a view can tell its size without laying it out while every line fits. */
class TextBlocks
{
public:
    struct Block
    {
        juce::AttributedString text;
        int numLines = 0;

        /** The width of the widest line and the lines' heights together; widestLine is negative
            when the block's size is only known from its layout (a line with a line break of its
            own, or a block given whole). */
        float widestLine = 0.0f;
        float height = 0.0f;
    };

    TextBlocks() = default;

    /** The whole of text as one block (for texts of a few lines). */
    explicit TextBlocks (const juce::AttributedString& text);

    /** Appends line followed by "\n" in font and colour, starting a new block when the last one is
        full. */
    void appendLine (const juce::String& line, const juce::Font& font, juce::Colour colour);

    const std::vector<Block>& getBlocks() const noexcept { return blocks; }

    /** The characters of all blocks, in order. */
    juce::String getText() const;

    /** The most lines a block holds. */
    static constexpr int linesPerBlock = 32;

private:
    std::vector<Block> blocks;
};
