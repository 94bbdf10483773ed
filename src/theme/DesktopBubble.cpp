#include "theme/DesktopBubble.h"

DesktopBubble::DesktopBubble (int fadeOutLengthMs)
    : DesktopBubble (fadeOutLengthMs, juce::Desktop::canUseSemiTransparentWindows())
{
}

// JUCE's own fade is never used: the base hides the bubble at once, after the fade's time.
DesktopBubble::DesktopBubble (int fadeOutLengthMs, bool semiTransparentWindows)
    : juce::BubbleMessageComponent (0)
    , fadeOutLength (semiTransparentWindows ? juce::jmax (0, fadeOutLengthMs) : 0)
{
    if (! semiTransparentWindows)
    {
        // An opaque component gets an opaque window (JUCE decides when it is put on the desktop);
        // the shadow would only fall on the box's own background.
        setComponentEffect (nullptr);
        setOpaque (true);
    }
}

void DesktopBubble::showAt (juce::Component* target, const juce::AttributedString& message, int msBeforeRemoving,
                            bool removeWhenMouseClicked)
{
    prepareFade (msBeforeRemoving);
    juce::BubbleMessageComponent::showAt (target, message, getTimeOnScreen (msBeforeRemoving), removeWhenMouseClicked,
                                          false);
}

void DesktopBubble::showAt (juce::Rectangle<int> target, const juce::AttributedString& message, int msBeforeRemoving,
                            bool removeWhenMouseClicked)
{
    prepareFade (msBeforeRemoving);
    juce::BubbleMessageComponent::showAt (target, message, getTimeOnScreen (msBeforeRemoving), removeWhenMouseClicked,
                                          false);
}

void DesktopBubble::prepareFade (int msBeforeRemoving)
{
    fadeSteps.stopTimer();
    fadeLevel = 1.0f;
    fadeDue = msBeforeRemoving > 0 && fadeOutLength > 0;
    fadeStart = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, msBeforeRemoving);
}

int DesktopBubble::getTimeOnScreen (int msBeforeRemoving) const noexcept
{
    return msBeforeRemoving > 0 ? msBeforeRemoving + fadeOutLength : msBeforeRemoving;
}

void DesktopBubble::timerCallback()
{
    // Hides the bubble at once at a click, or when its time and its fade's are up (ending the ticks).
    juce::BubbleMessageComponent::timerCallback();

    if (fadeDue && isVisible() && ! fadeSteps.isTimerRunning()
        && (int) (juce::Time::getMillisecondCounter() - fadeStart) >= 0)
    {
        fadeSteps.startTimer (fadeStepMs);
        stepFade();
    }
}

void DesktopBubble::stepFade()
{
    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - fadeStart);
    fadeLevel = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsed / (float) fadeOutLength);
    repaint();

    if (fadeLevel <= 0.0f)
        setVisible (false);
}

void DesktopBubble::addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo)
{
    wantsDesktop = true;
    desktopFlags = windowStyleFlags;
    nativeParent = nativeWindowToAttachTo;

    if (isVisible())
        juce::BubbleMessageComponent::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
}

void DesktopBubble::visibilityChanged()
{
    juce::BubbleMessageComponent::visibilityChanged();

    if (isVisible())
    {
        if (wantsDesktop && ! isOnDesktop())
            juce::BubbleMessageComponent::addToDesktop (desktopFlags, nativeParent);

        return;
    }

    fadeSteps.stopTimer();
    fadeDue = false;
    fadeLevel = 1.0f;

    // On an X server without a window manager or compositor nothing redraws what a window that
    // goes away uncovers: the windows it covered draw that part again themselves.
    const auto area = getScreenBounds();
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != this && window->isShowing())
            window->repaint (window->getLocalArea (nullptr, area));

    if (isOnDesktop())
        removeFromDesktop();
}

void DesktopBubble::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (findColour (juce::BubbleComponent::backgroundColourId).withAlpha (1.0f));

    const auto fading = fadeLevel < 1.0f;

    if (fading)
        g.beginTransparencyLayer (fadeLevel);

    juce::BubbleMessageComponent::paint (g);

    if (fading)
        g.endTransparencyLayer();
}
