/*
 * Shows four on/off switches and a scroll step slider, each tied to a preference key, plus a
 * button that opens the maker folder. The switches come from one table of key and text pairs, so a
 * row index links a toggle, its key and its text. Clicks are matched back to a row by the button's
 * text. Every change is written to the store at once, and only the scroll step is also reported to
 * listeners.
 */
#include "pages/PreferencesPage.h"

#include "core/Listeners.h"
#include "core/NumberText.h"
#include "platform/DesktopServices.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "theme/FontResource.h"

PreferencesPage::PreferencesPage()
{
    openFolderButton.addListener (this);
    contentComponent.addAndMakeVisible (openFolderButton);

    // Adding a pair here adds a toggle, its key and its layout slot. Texts must stay distinct,
    // since clicks are matched by text.
    static const char* const switches[][2] = {
        { "muteClientUpdateNotifications", "Mute client update notifications" },
        { "hideFreewareEula", "Accept and mute all freeware EULA notifications" },
        { "alwaysRefreshAfterReturnFromCheckout", "Always rescan library after returning from checkout" },
        { "alwaysRefreshAfterRedeem", "Always rescan library after unlocking a download code" },
    };

    for (auto& row : switches)
    {
        preferenceKeys.add (row[0]);
        preferenceTexts.add (row[1]);
        // Every tooltip is empty, which keeps the three arrays the same length.
        preferenceTooltips.add ({});
    }

    setUpTitleLabel (titleLabel);
    contentComponent.addAndMakeVisible (titleLabel);

    scrollStepLabel.setFont (getRegularFont (18.0f));
    scrollStepLabel.setText ("Scroll step size", juce::dontSendNotification);
    contentComponent.addAndMakeVisible (scrollStepLabel);

    scrollStepSlider.addListener (this);
    scrollStepSlider.setLookAndFeel (&pageLook);
    scrollStepSlider.setSliderStyle (juce::Slider::IncDecButtons);
    // Whole steps from 1 to 50. The slider keeps values inside this range, so a stored 80 shows as
    // 50.
    scrollStepSlider.setRange (1.0, 50.0, 1.0);
    contentComponent.addAndMakeVisible (scrollStepSlider);

    for (int row = 0; row < preferenceKeys.size(); ++row)
    {
        // The toggle's text is the row's text, which is how buttonClicked finds its key again.
        auto* toggle = preferenceToggles.add (new juce::ToggleButton (preferenceTexts[row]));
        toggle->setTooltip (preferenceTooltips[row]);
        toggle->addListener (this);
        contentComponent.addAndMakeVisible (toggle);
    }

    addAndMakeVisible (contentComponent);
}

PreferencesPage::~PreferencesPage()
{
    scrollStepSlider.setLookAndFeel (nullptr);
}

void PreferencesPage::paint (juce::Graphics&)
{
}

void PreferencesPage::resized()
{
    ClosablePageView::resized();

    const auto w = juce::jmin (getWidth(), 620);
    const auto column = juce::jmax (w - 60, 0);

    // Centred vertically around a 600 pixel tall column; on a lower page its top is cut off.
    const auto top = (getHeight() - 600) / 2;

    titleLabel.setBounds (0, top + 24, column, 34);
    scrollStepLabel.setBounds (0, top + 78, 160, 34);
    scrollStepLabel.setBorderSize ({ 0, 0, 0, 0 });
    scrollStepSlider.setBounds (170, top + 80, 60, 30);

    // For a 700 px page top is 50, the switches start at 172, y ends at 308 and the folder button
    // sits at 328.
    auto y = top + 122;

    for (auto* toggle : preferenceToggles)
    {
        toggle->setBounds (0, y, column, 34);
        y += 34;
    }

    openFolderButton.setBounds (0, y + 20, 240, 34);
    // A height of y + 54 ends exactly at the folder button's bottom (y + 20 + 34). jmax keeps it
    // from going below 0 on a very low page.
    contentComponent.setBounds ((getWidth() - w + 20) / 2 + 20, 20, column, juce::jmax (y, -54) + 54);
}

void PreferencesPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    auto& preferences = *PreferenceStore::getInstance();

    // A switch is known by its text.
    for (int row = 0; row < preferenceTexts.size(); ++row)
        if (preferenceTexts[row] == button->getButtonText())
            preferences.setPreference (preferenceKeys[row], button->getToggleState() ? "true" : "false");

    // The folder button's text matches no switch text above, so only this branch acts on it.
    if (button == &openFolderButton)
    {
        // Opens nothing when the folder is not there (nothing of the maker's was ever stored).
        showFolder (juce::File (getMakerFolder()));
    }
}

void PreferencesPage::pageShown()
{
    titleLabel.setText ("Application Preferences", juce::dontSendNotification);

    auto& preferences = *PreferenceStore::getInstance();

    // Only the exact text "true" shows a switch as on.
    for (int row = 0; row < preferenceToggles.size(); ++row)
        preferenceToggles[row]->setToggleState (preferences.getPreference (preferenceKeys[row]) == "true",
                                                juce::dontSendNotification);

    // The slider keeps the value inside its range and tells only of a real change, later: so the
    // first show stores the default step, and a stored step out of range is stored corrected.
    const auto stored = preferences.getPreference ("scrollStepSize");
    // An empty preference means none is stored yet, and the slider takes 8. A stored "80" shows
    // 50, and the asynchronous notification then stores "50".
    scrollStepSlider.setValue (stored.isEmpty() ? 8.0 : readFiniteDouble (stored), juce::sendNotificationAsync);
}

void PreferencesPage::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &scrollStepSlider)
        return;

    // The value is rounded before storing, so the preference always holds a whole number.
    PreferenceStore::getInstance()->setPreference ("scrollStepSize",
                                                   juce::String (juce::roundToInt (slider->getValue())));
    // Listeners are told after the store is written, so they can read the new step from it.
    callListenersLastToFirst (listeners, [] (Listener& listener) { listener.preferencesChanged(); });
}

void PreferencesPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}
