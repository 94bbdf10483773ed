#include "app/MainComponent.h"

#include "app/PreferenceStore.h"

MainComponent::MainComponent()
{
    setWantsKeyboardFocus (true);
    setDefaultPreferences();
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
