#pragma once

#include "pages/ClosablePageView.h"

/** The application's switches and the scroll step (page 9). */
class PreferencesPage : public ClosablePageView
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
    ~PreferencesPage() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    juce::Label titleLabel;

    // One switch per row: its preference key, its text and its tooltip.
    juce::StringArray preferenceKeys;
    juce::StringArray preferenceTexts;
    juce::StringArray preferenceTooltips;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesPage)
};
