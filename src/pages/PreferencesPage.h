#pragma once

#include "pages/ClosablePageView.h"

/** The application's switches, the scroll step of the library and text views, and a button that
    shows the maker folder in the file manager (page 9).

    Each switch writes its preference ("true" or "false") at once; the scroll step is stored as
    "scrollStepSize" and reported to the listener (the main component), which applies it. The page
    keeps no copy of the values: every show reads them again. Its texts are fixed English texts. */
class PreferencesPage : public ClosablePageView, public juce::Slider::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The scroll step ("scrollStepSize") was changed. */
        virtual void preferencesChanged() = 0;
    };

    PreferencesPage();
    ~PreferencesPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the stored switches and scroll step. A step that differs from the slider's (after the
        slider kept it inside 1 to 50) is stored and reported a moment later, through the slider's
        asynchronous notification. */
    void pageShown() override;

    void sliderValueChanged (juce::Slider* slider) override;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    juce::Component contentComponent;
    juce::Label titleLabel;
    juce::OwnedArray<juce::ToggleButton> preferenceToggles;
    juce::TextButton openFolderButton { "Open library dir in finder" };
    juce::Slider scrollStepSlider;
    juce::Label scrollStepLabel;

    // One switch per row: its preference key, its text and its tooltip.
    juce::StringArray preferenceKeys;
    juce::StringArray preferenceTexts;
    juce::StringArray preferenceTooltips;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesPage)
};
