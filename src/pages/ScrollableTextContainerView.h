#pragma once

#include "pages/TextBlocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ScrollableTextView;

/** The content of a ScrollableTextView: draws a long styled text inside a margin and is exactly as
    tall as that text. Its width is the view's width less both margins, which leaves room at the
    right for the vertical scroll bar.

    A block of the text whose lines all fit the width takes the height of its lines and is laid
    out only when it is first drawn: a text of thousands of lines opens as fast as a short one. */
class ScrollableTextContainerView : public juce::Component, private juce::AsyncUpdater
{
public:
    explicit ScrollableTextContainerView (ScrollableTextView& ownerView);
    ~ScrollableTextContainerView() override = default;

    /** Draws the blocks of the text that lie in the area being painted. */
    void paint (juce::Graphics& g) override;

    /** Lays the text out at the view's width and takes its size (keeping its position, which the
        viewport moves while scrolling). */
    void resized() override;

    /** Replaces the whole text (characters and attributes) and lays it out again at once. */
    void setText (TextBlocks newText);

    const TextBlocks& getText() const noexcept { return text; }

    /** The text's height and its number of lines, all blocks together. */
    float getTextHeight() const noexcept;
    int getNumLines() const noexcept;

    /** The number of blocks laid out so far (those drawn, and those whose size needed it). */
    int getNumBlocksLaidOut() const noexcept;

    const int margin = 10;

private:
    struct BlockLayout
    {
        juce::TextLayout layout;
        bool laidOut = false;
        float height = 0.0f;
    };

    void layOut (size_t index);
    void takeTextHeight();
    void handleAsyncUpdate() override;

    TextBlocks text;
    ScrollableTextView* owner;
    std::vector<BlockLayout> blockLayouts; // one per block of the text, stacked from the top
    int laidOutWidth = 0;
    bool settingOwnSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableTextContainerView)
};
