#include "pages/ScrollableTextContainerView.h"

#include "pages/ScrollableTextView.h"

#include <algorithm>

ScrollableTextContainerView::ScrollableTextContainerView (ScrollableTextView& ownerView)
    : owner (&ownerView)
{
}

void ScrollableTextContainerView::setText (TextBlocks newText)
{
    text = std::move (newText);
    resized();
}

void ScrollableTextContainerView::resized()
{
    // Our own setBounds below calls back here with the size just computed: nothing to redo.
    if (settingOwnSize)
        return;

    laidOutWidth = owner->getWidth() - 2 * margin;
    const auto& blocks = text.getBlocks();
    blockLayouts.assign (blocks.size(), {});

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        // A line that fits cannot wrap (a pixel spare for rounding): such a block is as tall as its
        // lines. The last block is always laid out, since its lines are balanced.
        const auto& block = blocks[i];
        const auto fits = block.widestLine >= 0.0f && block.widestLine <= (float) laidOutWidth - 1.0f;

        if (fits && i + 1 < blocks.size())
            blockLayouts[i].height = block.height;
        else
            layOut (i);
    }

    takeTextHeight();
}

void ScrollableTextContainerView::layOut (size_t index)
{
    auto& block = blockLayouts[index];
    const auto& blockText = text.getBlocks()[index].text;

    // Balancing evens out the text's last two lines by laying it out again at narrower widths:
    // done on the last block only, a long text costs a few layouts of one block, not of all of it.
    // It makes nothing at all for a width of 0 or less, which would keep the previous text's
    // lines; the text is laid out plainly then.
    if (laidOutWidth > 0 && index + 1 == blockLayouts.size())
        block.layout.createLayoutWithBalancedLineLengths (blockText, (float) laidOutWidth);
    else
        block.layout.createLayout (blockText, (float) laidOutWidth);

    block.laidOut = true;

    // A block drawn for the first time that comes out taller or shorter than its lines said
    // (a font that kerns across spaces) moves what lies below it: the size follows.
    if (block.height != block.layout.getHeight())
    {
        block.height = block.layout.getHeight();
        triggerAsyncUpdate();
    }
}

void ScrollableTextContainerView::takeTextHeight()
{
    cancelPendingUpdate();
    const juce::ScopedValueSetter<bool> ownSize (settingOwnSize, true);
    setBounds (getX(), getY(), laidOutWidth, (int) (2.0 * margin + (double) getTextHeight()));
}

void ScrollableTextContainerView::handleAsyncUpdate()
{
    takeTextHeight();
    repaint();
}

float ScrollableTextContainerView::getTextHeight() const noexcept
{
    float height = 0.0f;

    for (const auto& block : blockLayouts)
        height += block.height;

    return height;
}

int ScrollableTextContainerView::getNumLines() const noexcept
{
    int lines = 0;

    for (size_t i = 0; i < blockLayouts.size(); ++i)
        lines += blockLayouts[i].laidOut ? blockLayouts[i].layout.getNumLines() : text.getBlocks()[i].numLines;

    return lines;
}

int ScrollableTextContainerView::getNumBlocksLaidOut() const noexcept
{
    return (int) std::count_if (blockLayouts.begin(), blockLayouts.end(), [] (auto& b) { return b.laidOut; });
}

void ScrollableTextContainerView::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds().toFloat();
    auto top = (float) margin;

    for (size_t i = 0; i < blockLayouts.size() && top <= clip.getBottom(); ++i)
    {
        if (top + blockLayouts[i].height >= clip.getY())
        {
            if (! blockLayouts[i].laidOut)
                layOut (i);

            const auto height = blockLayouts[i].height;

            if (height > 0.0f)
                blockLayouts[i].layout.draw (g, { 0.0f, top, (float) getWidth(), height });
        }

        top += blockLayouts[i].height;
    }
}
