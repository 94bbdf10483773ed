#pragma once

#include "pages/ClosablePageView.h"
#include "pages/ScrollableTextView.h"

/** A closable page that shows a heading over a long text: the licence agreement, the changelogs
    and the system report. The heading runs from the left margin to the close button; the text
    fills the page below it, less the room a page keeps under the text for its own buttons. */
class TextPageView : public ClosablePageView
{
public:
    /** heightBelowText: the height kept free under the text view. */
    explicit TextPageView (int heightBelowText = 0);
    ~TextPageView() override = default;

    /** Lays out the close button, the heading and the text; pages with more children call this
        first. */
    void resized() override;

    juce::Label titleLabel;
    ScrollableTextView textView;

private:
    const int spaceBelowText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextPageView)
};
