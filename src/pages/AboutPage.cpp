/*
 * Shows the About page: a title, a description, two web links, version, build and API texts,
 * credits, and two buttons whose clicks go to the registered listeners. updateTexts() fills the
 * fixed texts from the text resources. showStoreState() keeps the catalog's API and client
 * versions and refreshes those texts. pageShown() turns what was kept into the version and API
 * labels and lays the page out again, so store information appears only if showStoreState() ran
 * before the page was shown.
 */
#include "pages/AboutPage.h"

#include "core/Listeners.h"
#include "settings/PreferenceStore.h"
#include "settings/ProgramInfo.h"
#include "settings/TextResource.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"
#include "theme/FontResource.h"

namespace
{
const char* const creditsText = "Developed by the QVX Stackard team at Brinmoor Labs.\n"
                                "All rights reserved by Brinmoor Labs.";

juce::String text (const char* key)
{
    return TextResource::getInstance()->getText (key);
}

void setLink (WebLink& link, const juce::URL& address)
{
    link.setLinkFont (18.0f, juce::Justification::centredLeft);
    link.setURL (address);

    // The address is the link's own text already; no tooltip repeats it.
    link.setTooltip ({});
}
} // namespace

AboutPage::AboutPage()
{
    setUpTitleLabel (titleLabel);
    setLink (websiteLink, MakerHomePageUrl);
    setLink (supportLink, ContactPageUrl);

    // The links open their addresses themselves.
    changelogButton.addListener (this);
    systemReportButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &descriptionLabel, &websiteLink,
                                                                 &supportLink, &versionLabel, &apiLabel, &creditsLabel,
                                                                 &changelogButton, &systemReportButton })
        addAndMakeVisible (child);
}

void AboutPage::resized()
{
    ClosablePageView::resized();

    // The column is centred and at most 420 wide. For a width of 800, w is 420, x0 is 200, the
    // text column c is 360 and it starts at x 220; for a width of 300 these are 300, 10, 240 and
    // 30.
    const auto w = juce::jmin (getWidth(), 420);
    const auto x0 = (getWidth() - (w - 20)) / 2;
    const auto c = juce::jmax (w - 60, 0);
    const auto x = x0 + 20;

    titleLabel.setBounds (x, 44, c, 35);

    // Each label takes the height of its text at the column's width; the rest hangs below them.
    const auto place = [c, x] (AutoSizeLabel& label, int y) {
        label.setTextWidth (c);
        label.setTopLeftPosition (x, y);
        return (int) label.getTextHeight() + 1;
    };

    auto y = 98;
    y += place (descriptionLabel, y);
    websiteLink.setBounds (x, y, c, 40);
    supportLink.setBounds (x, y + 41, c, 22);

    // Steps past the two links (40 and 22 high, 41 apart) with room to spare before the version
    // label.
    y += 97;
    y += place (versionLabel, y);
    changelogButton.setBounds (x, y + 10, 110, 34);
    // x0 + 140 is x + 120, which is ten pixels right of the 110 wide changelog button.
    systemReportButton.setBounds (x0 + 140, y + 10, 110, 34);

    // Keeps the 34 high buttons, placed 10 below the version text, 20 pixels clear of the API
    // label.
    y += 64;
    y += place (apiLabel, y);
    place (creditsLabel, y + 45);
}

void AboutPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    // Listeners are called from the last one added to the first.
    if (button == &changelogButton)
        callListenersLastToFirst (listeners, [] (Listener& listener) { listener.showClientChangelog(); });
    else if (button == &systemReportButton)
        callListenersLastToFirst (listeners, [] (Listener& listener) { listener.systemReportRequested(); });
}

juce::String AboutPage::makeVersionText (bool storeStateKnown, bool newerClient, const juce::String& latestVersion)
{
    juce::String result;
    result << text ("about_version") << ": " << ProgramInfo::version;

    // With the store state unknown, the version line ends without a comparison. With it known, the
    // line ends in "(Latest version: 2.1)" or "(Up to date)". The build line follows in every
    // case.
    if (! storeStateKnown)
        result << "\n";
    else if (newerClient)
        result << " (Latest version: " << latestVersion << ")\n";
    else
        result << " (Up to date)\n";

    return result + text ("about_build") + ": " + SessionRules::getBuildDate();
}

juce::String AboutPage::makeApiText (bool storeStateKnown, const juce::String& version, const juce::String& status)
{
    // An unknown store state gives an empty text, so the API label shows nothing.
    if (! storeStateKnown)
        return {};

    return "API version: " + version + "\n" + "API status: " + status + "\n";
}

void AboutPage::pageShown()
{
    // The store's state means something only while online and after an answer of this run.
    const auto storeStateKnown = apiVersion.isNotEmpty() && isPreferenceOn ("onlineMode");

    apiLabel.setText (makeApiText (storeStateKnown, apiVersion, apiStatus), juce::Colours::white,
                      getRegularFont (18.0f));
    versionLabel.setText (makeVersionText (storeStateKnown, updateAvailable, latestClientVersion), juce::Colours::white,
                          getRegularFont (18.0f));
    // The label heights depend on the new texts, so the positions are recomputed.
    resized();
}

void AboutPage::updateTexts()
{
    titleLabel.setText (text ("about_main_title"), juce::dontSendNotification);
    descriptionLabel.setText (text ("about_main_title_desc") + "\n", juce::Colours::white, getRegularFont (18.0f));
    websiteLink.setButtonText (text ("about_veltrane_link_title"));
    supportLink.setButtonText (text ("about_support_button"));
    changelogButton.setButtonText ("Changelog");
    systemReportButton.setButtonText ("System Report");
    creditsLabel.setText (creditsText, juce::Colour (0xff777777), getRegularFont (18.0f));
}

void AboutPage::showStoreState (const juce::var& catalog, bool clientUpdateAvailable)
{
    // A field missing from the catalog becomes an empty text; an empty API version keeps the store
    // state unknown in pageShown().
    apiVersion = catalog["apiVersion"].toString();
    apiStatus = catalog["apiStatus"].toString();
    minClientVersion = catalog["minClientVersion"].toString();
    latestClientVersion = catalog["latestClientVersion"].toString();
    updateAvailable = clientUpdateAvailable;
    // The version and API labels change only on the next pageShown().
    updateTexts();
}

void AboutPage::addListener (Listener* listener)
{
    // A listener added twice is kept only once.
    listeners.addIfNotAlreadyThere (listener);
}
