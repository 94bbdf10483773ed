#pragma once

#include "pages/ClosablePageView.h"

/** The plug-in formats and folders (page 2). On the first launch the main component shows it first;
    leaving it confirms the folders. */
class PluginDirPage : public ClosablePageView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The page was left after a folder or a format switch changed, or on the first launch. */
        virtual void pluginDirectoriesConfirmed (PluginDirPage* page) = 0;
    };

    PluginDirPage();
    ~PluginDirPage() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Confirms the folders when something changed since the page was last left, or on the first
        launch. */
    void pageHidden() override;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    juce::Label titleLabel;
    juce::TextButton confirmButton { "Confirm" };

    /** A folder was chosen or a switch clicked since the page was last left. */
    bool settingsChanged = false;

    /** Set by the main component on the first launch before it shows the page; cleared by it when
        it handles the confirmation. */
    bool firstLaunch = false;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDirPage)
};
