/*
 * Paints the window background: the body colour, header and footer bands, and the logo and program
 * name in the header. The logo and name are each drawn twice, first as a translucent black shadow
 * shifted down, then in white on top. The logo path is built once and shared.
 */
#include "app/BackgroundComponent.h"

#include "settings/ProgramInfo.h"
#include "theme/FontResource.h"
#include "theme/PathDrawing.h"

#include <QvxResources.h>

const juce::Path& BackgroundComponent::getLogoPath()
{
    static const juce::Path logo = loadBuiltInPath (QvxResources::Logo_path, QvxResources::Logo_pathSize);
    return logo;
}

void BackgroundComponent::resized()
{
}

void BackgroundComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (bodyColour));

    g.setColour (juce::Colour (bandColour));
    g.fillRect (0, 0, w, headerHeight);
    g.fillRect (0, h - footerHeight, w, footerHeight);

    const auto& logo = getLogoPath();
    // Scales the logo into the 40 × 40 box at (17, 16).
    const auto logoTransform = getTransformToFit (logo, { 17.0f, 16.0f, 40.0f, 40.0f });
    const juce::String name (ProgramInfo::name);

    g.setFont (getRegularFont (29.5f));

    g.setColour (juce::Colour (0xaa000000));
    g.fillPath (logo, logoTransform.translated (1.0f, 1.5f));
    g.drawSingleLineText (name, 68, 44);

    g.setColour (juce::Colours::white);
    g.fillPath (logo, logoTransform);
    g.drawSingleLineText (name, 68, 43);
}
