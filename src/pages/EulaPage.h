#pragma once

#include "pages/TextPageView.h"

/** A product's end-user licence agreement (page 5). Every product shares one built-in agreement, in
    which the product's title stands for the placeholder "{$productName}". */
class EulaPage : public TextPageView
{
public:
    EulaPage();
    ~EulaPage() override = default;

    /** Replaces the page's text with the agreement for the product of this title: numbered
        section headings bold, everything else regular, 17 px. */
    void buildEulaText (const juce::String& productTitle);

    /** The built-in agreement, with its placeholders. */
    static juce::String getLicenceTemplate();

    /** The agreement for a title: every placeholder replaced, nothing inserted searched again. */
    static juce::String makeLicenceText (const juce::String& productTitle);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EulaPage)
};
