#pragma once

#include "pages/TextPageView.h"

/** A product's end-user licence agreement (page 5). */
class EulaPage : public TextPageView
{
public:
    EulaPage();
    ~EulaPage() override = default;

    /** Replaces the page's text with the agreement for the product of this title. */
    void buildEulaText (const juce::String& productTitle);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EulaPage)
};
