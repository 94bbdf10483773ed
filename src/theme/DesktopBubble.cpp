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

DesktopBubble::~DesktopBubble()
{
    // JUCE's animator fades a desktop window through a snapshot window of its own that stays on the
    // desktop until the fade ends, also when the bubble is gone by then (and at the program's exit
    // the display closes under it): end the fade, which deletes that window.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void DesktopBubble::visibilityChanged()
{
    juce::BubbleMessageComponent::visibilityChanged();

    if (isVisible())
        return;

    // On an X server without a window manager or compositor nothing redraws what a window that
    // goes away uncovers: the windows it covered draw that part again themselves.
    const auto area = getScreenBounds();
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != this && window->isShowing())
            window->repaint (window->getLocalArea (nullptr, area));
}

void DesktopBubble::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (findColour (juce::BubbleComponent::backgroundColourId).withAlpha (1.0f));

    juce::BubbleMessageComponent::paint (g);
}
