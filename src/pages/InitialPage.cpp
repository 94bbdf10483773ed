/*
 * Paints and lays out nothing, because the page has no content.
 */
#include "pages/InitialPage.h"

void InitialPage::paint (juce::Graphics&)
{
}

void InitialPage::resized()
{
}
