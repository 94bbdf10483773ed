#pragma once

#include "pages/AutoSizeLabel.h"
#include "pages/ClosablePageView.h"
#include "pages/WebLink.h"

/** About the program (page 6): its description, links to the maker's site and contact page, the
    version and build date (with the store's newest client version when online), the store's API
    version and status, the credits, and the buttons for the program's changelog and the system
    report, which the main component shows (AboutPage::Listener). The main component hands the page
    the store's state after each catalog answer (showStoreState). */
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

    /** Rebuilds the version and API lines from the store's state and "onlineMode", and lays the
        page out again. */
    void pageShown() override;

    /** The texts of the current language and the fixed ones; the layout follows at the next
        resized (every pageShown ends with one). */
    void updateTexts() override;

    /** Takes the store's state from a catalog answer ("apiVersion", "apiStatus", "minClientVersion",
        "latestClientVersion") and whether a newer client exists. It shows at the next showing. */
    void showStoreState (const juce::var& catalog, bool clientUpdateAvailable);

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    /** The version line: "Client version: 1.0.3", then either a line end, or (online with a known
        API version) " (Up to date)" or " (Latest version: x)" and a line end, then the build date. */
    static juce::String makeVersionText (bool storeStateKnown, bool newerClient, const juce::String& latestVersion);

    /** The API lines: "API version: …\nAPI status: …\n" while online with a known API version, else
        nothing. */
    static juce::String makeApiText (bool storeStateKnown, const juce::String& version, const juce::String& status);

    juce::Label titleLabel;
    AutoSizeLabel descriptionLabel, versionLabel, apiLabel, creditsLabel;
    WebLink websiteLink, supportLink;
    juce::TextButton changelogButton, systemReportButton;

    juce::String apiVersion, apiStatus, minClientVersion, latestClientVersion;
    bool updateAvailable = false;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
