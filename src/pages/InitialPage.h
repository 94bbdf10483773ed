#pragma once

#include "pages/PageView.h"

/** The empty page shown while the store session starts and until the library is ready. The main
    component never gives it bounds, so it covers nothing. */
class InitialPage : public PageView
{
public:
    InitialPage() = default;
    ~InitialPage() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitialPage)
};
