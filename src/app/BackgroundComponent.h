#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's background: a dark area with a header band and a footer band, the program's logo and
    its name. It is the main component's first child and lies behind everything else. */
class BackgroundComponent : public juce::Component
{
public:
    BackgroundComponent() = default;
    ~BackgroundComponent() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The program's logo (our own design), built into the program. */
    static const juce::Path& getLogoPath();

    static constexpr juce::uint32 bodyColour = 0xff242424;
    static constexpr juce::uint32 bandColour = 0xff313131;
    static constexpr int headerHeight = 70;
    static constexpr int footerHeight = 39;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundComponent)
};
