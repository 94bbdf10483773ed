#pragma once

#include "pages/TextBlocks.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qvxtest
{
/** One line of a styled text as a text page shows it: its characters (without the "\n" that ends
    it) and the face, height and colour of its line end ("(mixed)" when its first character looks
    different). */
struct ShownLine
{
    juce::String text;
    juce::String face; // the typeface's style: "Regular", "Bold"...
    float height = 0.0f;
    juce::Colour colour;
};

/** Reads a styled text back line by line. A text whose last line lacks its "\n" gives that line
    with the face "(no line end)", so a missing line end shows in a comparison. */
inline std::vector<ShownLine> readShownLines (const juce::AttributedString& styled)
{
    const auto text = styled.getText();
    std::vector<ShownLine> lines;

    const auto attributeAt = [&styled] (int index) -> const juce::AttributedString::Attribute* {
        for (int i = 0; i < styled.getNumAttributes(); ++i)
            if (styled.getAttribute (i).range.contains (index))
                return &styled.getAttribute (i);

        return nullptr;
    };

    int start = 0;

    while (start < text.length())
    {
        const auto end = text.indexOfChar (start, '\n');
        ShownLine line;

        if (end < 0)
        {
            line.text = text.substring (start);
            line.face = "(no line end)";
            lines.push_back (line);
            break;
        }

        line.text = text.substring (start, end);

        if (auto* attribute = attributeAt (end))
        {
            line.face = attribute->font.getTypefaceStyle();
            line.height = attribute->font.getHeight();
            line.colour = attribute->colour;

            // A line is one piece: its first character must look like its end.
            if (auto* first = attributeAt (start); first->font != attribute->font || first->colour != attribute->colour)
                line.face = "(mixed)";
        }

        lines.push_back (line);
        start = end + 1;
    }

    return lines;
}

/** The same for a text in blocks of whole lines. */
inline std::vector<ShownLine> readShownLines (const TextBlocks& styled)
{
    std::vector<ShownLine> lines;

    for (const auto& block : styled.getBlocks())
        for (auto& line : readShownLines (block.text))
            lines.push_back (line);

    return lines;
}
} // namespace qvxtest
