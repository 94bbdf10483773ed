#pragma once

#include "pages/PageView.h"

/** A page with a close button in its top-right corner. The button closes nothing by itself: it tells
    the page's listeners (the main component, which shows the last main page again). */
class ClosablePageView : public PageView
{
public:
    class PageListener
    {
    public:
        virtual ~PageListener() = default;

        /** The close button of page was pressed. */
        virtual void pageClosed (ClosablePageView* page) = 0;
    };

    ClosablePageView();
    ~ClosablePageView() override = default;

    void paint (juce::Graphics& g) override;

    /** Places the close button at (width − 54, 10, 34, 34); pages that lay out more call this first. */
    void resized() override;

    /** Tells the listeners about the close button; pages that handle more buttons call this first. */
    void buttonClicked (juce::Button* button) override;

    /** Adds listener unless it is already there. Pages and their listeners live and die together,
        so nothing removes one. */
    void addPageListener (PageListener* listener);

    juce::TextButton closeButton;

private:
    juce::Array<PageListener*> pageListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClosablePageView)
};
