/*
 * Pages draw nothing, lay out nothing and ignore clicks unless they override these, and all page
 * headings share one setup.
 */
#include "pages/PageView.h"

#include "theme/FontResource.h"

void PageView::paint (juce::Graphics&)
{
    // Pages are transparent over the window's background.
}

void PageView::resized()
{
}

void PageView::buttonClicked (juce::Button*)
{
}

void PageView::setUpTitleLabel (juce::Label& label, juce::Justification justification)
{
    label.setFont (getRegularFont (35.0f));
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setJustificationType (justification);
}
