#pragma once

#include "pages/ClosablePageView.h"

/** About the program (page 6): its version, the store's API state, the changelog and the system
    report. The main component hands it the store's state after each catalog answer
    (showStoreState). */
class AboutPage : public ClosablePageView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The "Changelog" button: show the program's own changelog. */
        virtual void showClientChangelog() = 0;

        /** The "System Report" button: build and show the system report. */
        virtual void systemReportRequested() = 0;
    };

    AboutPage();
    ~AboutPage() override = default;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void updateTexts() override;

    /** Takes the store's state from a catalog answer ("apiVersion", "apiStatus", "minClientVersion",
        "latestClientVersion") and whether a newer client exists, and shows it. */
    void showStoreState (const juce::var& catalog, bool clientUpdateAvailable);

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    juce::Label titleLabel;
    juce::TextButton changelogButton { "Changelog" };
    juce::TextButton systemReportButton { "System Report" };

    juce::String apiVersion, apiStatus, minClientVersion, latestClientVersion;
    bool updateAvailable = false;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
