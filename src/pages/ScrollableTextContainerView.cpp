#include "pages/ScrollableTextContainerView.h"

#include "pages/ScrollableTextView.h"

ScrollableTextContainerView::ScrollableTextContainerView (ScrollableTextView& ownerView)
    : owner (&ownerView)
{
}

void ScrollableTextContainerView::setText (const juce::AttributedString& newText)
{
    text = newText;
    resized();
}

void ScrollableTextContainerView::resized()
{
    // Our own setBounds below calls back here with the size just computed: nothing to redo.
    if (settingOwnSize)
        return;

    const auto width = owner->getWidth() - 2 * margin;

    // The balanced layout makes nothing at all for a width of 0 or less, which would keep the
    // previous text's lines; lay the current text out plainly then.
    if (width > 0)
        textLayout.createLayoutWithBalancedLineLengths (text, (float) width);
    else
        textLayout.createLayout (text, (float) width);

    const juce::ScopedValueSetter<bool> ownSize (settingOwnSize, true);
    setBounds (getX(), getY(), width, (int) (2.0 * margin + (double) textLayout.getHeight()));
}

void ScrollableTextContainerView::paint (juce::Graphics& g)
{
    if (text.getText().isEmpty())
        return;

    textLayout.draw (g, juce::Rectangle<int> (0, margin, getWidth(), getHeight() - 2 * margin).toFloat());
}
