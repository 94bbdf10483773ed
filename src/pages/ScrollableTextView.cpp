/*
 * A viewport that owns and scrolls a text container. Resizing and each setText are passed on to
 * the container, which lays the text out at the viewport's width.
 */
#include "pages/ScrollableTextView.h"

ScrollableTextView::ScrollableTextView()
    : juce::Viewport (juce::String())
    , container (new ScrollableTextContainerView (*this))
{
    setViewedComponent (container, true);
    container->setBounds (0, 0, getWidth(), getHeight());
}

void ScrollableTextView::paint (juce::Graphics&)
{
}

void ScrollableTextView::resized()
{
    juce::Viewport::resized();
    container->resized();
}

void ScrollableTextView::setText (const juce::AttributedString& text)
{
    container->setText (TextBlocks (text));
}

void ScrollableTextView::setText (TextBlocks text)
{
    container->setText (std::move (text));
}
