/*
 * Sets up the close button that every closable page shares and reports its clicks to the page's
 * listeners, last added first. Derived pages call this class's resized and buttonClicked before
 * doing their own work.
 */
#include "pages/ClosablePageView.h"

#include "core/Listeners.h"
#include "theme/IconGlyphs.h"

ClosablePageView::ClosablePageView()
{
    closeButton.setLookAndFeel (&symbolLook);
    closeButton.setButtonText (IconGlyphs::text (IconGlyphs::cross));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff181818));
    closeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff181818));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    closeButton.addListener (this);

    // On top, so that whatever a derived page adds later never covers it.
    addAndMakeVisible (closeButton);
    closeButton.setAlwaysOnTop (true);
}

void ClosablePageView::paint (juce::Graphics&)
{
}

void ClosablePageView::resized()
{
    // Leaves a 20-pixel margin on the right: on a 400-wide page the button spans x 346 to 380.
    closeButton.setBounds (getWidth() - 54, 10, 34, 34);
}

void ClosablePageView::buttonClicked (juce::Button* button)
{
    // Clicks on a derived page's own buttons arrive here too and are ignored.
    if (button != &closeButton)
        return;

    callListenersLastToFirst (pageListeners, [this] (PageListener& listener) { listener.pageClosed (this); });
}

void ClosablePageView::addPageListener (PageListener* listener)
{
    pageListeners.addIfNotAlreadyThere (listener);
}
