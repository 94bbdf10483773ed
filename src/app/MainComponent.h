#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the main window: owns every page, overlay and transfer of the program. */
class MainComponent : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;

    /** The colour the main component fills its background with. */
    static constexpr juce::uint32 backgroundColour = 0xff101010;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
