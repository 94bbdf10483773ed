#pragma once

#include "pages/ScrollableTextContainerView.h"

/** A scrolling view of a long attributed text: the licence agreement, the changelogs and the system
    report. The viewport owns its content, a ScrollableTextContainerView, which is always exactly as
    tall as the text. */
class ScrollableTextView : public juce::Viewport
{
public:
    ScrollableTextView();
    ~ScrollableTextView() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Replaces the whole text and lays it out at once; the scroll position stays as far as the new
        height allows. */
    void setText (const juce::AttributedString& text);

    /** The same for a text of any length, in blocks of lines. */
    void setText (TextBlocks text);

    ScrollableTextContainerView& getContainer() noexcept { return *container; }

private:
    ScrollableTextContainerView* container;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableTextView)
};
