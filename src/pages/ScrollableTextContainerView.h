#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ScrollableTextView;

/** The content of a ScrollableTextView: draws a long attributed text inside a margin and is exactly
    as tall as that text. Its width is the view's width less both margins, which leaves room at the
    right for the vertical scroll bar. */
class ScrollableTextContainerView : public juce::Component
{
public:
    explicit ScrollableTextContainerView (ScrollableTextView& ownerView);
    ~ScrollableTextContainerView() override = default;

    void paint (juce::Graphics& g) override;

    /** Lays the text out at the view's width and takes its size (keeping its position, which the
        viewport moves while scrolling). */
    void resized() override;

    /** Replaces the whole text (characters and attributes) and lays it out again at once. */
    void setText (const juce::AttributedString& newText);

    const juce::AttributedString& getText() const noexcept { return text; }
    const juce::TextLayout& getTextLayout() const noexcept { return textLayout; }

    const int margin = 10;

private:
    juce::AttributedString text;
    ScrollableTextView* owner;
    juce::TextLayout textLayout;
    bool settingOwnSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableTextContainerView)
};
