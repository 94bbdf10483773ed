#pragma once

#include "pages/ClosablePageView.h"
#include "pages/ScrollableTextView.h"

/** A product's end-user licence agreement (page 5). */
class EulaPage : public ClosablePageView
{
public:
    EulaPage();
    ~EulaPage() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Replaces the page's text with the agreement for the product of this title. */
    void buildEulaText (const juce::String& productTitle);

    juce::Label titleLabel;
    ScrollableTextView textView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EulaPage)
};
