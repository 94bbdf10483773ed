#include "theme/DesktopBubble.h"

DesktopBubble::DesktopBubble (int fadeOutLengthMs)
    : DesktopBubble (fadeOutLengthMs, juce::Desktop::canUseSemiTransparentWindows())
{
}

DesktopBubble::DesktopBubble (int fadeOutLengthMs, bool semiTransparentWindows)
    : juce::BubbleMessageComponent (semiTransparentWindows ? fadeOutLengthMs : 0)
    , fadeOutLength (semiTransparentWindows ? fadeOutLengthMs : 0)
{
    if (! semiTransparentWindows)
    {
        // An opaque component gets an opaque window (JUCE decides when it is put on the desktop);
        // the shadow would only fall on the box's own background.
        setComponentEffect (nullptr);
        setOpaque (true);
    }
}

DesktopBubble::~DesktopBubble() = default;

void DesktopBubble::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (findColour (juce::BubbleComponent::backgroundColourId).withAlpha (1.0f));

    juce::BubbleMessageComponent::paint (g);
}
