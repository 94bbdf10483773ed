#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A message bubble in a desktop window of its own: the cart's confirmations and the login hint.

    Where the desktop can show semi-transparent windows (a compositing window manager), it is JUCE's
    bubble as it is: drawn with its shadow, fading out when its time is up. Elsewhere the transparent
    pixels of a window show as black (on an X server without a compositor the whole bubble comes out as
    a black box, and so does the snapshot window that a fade puts in its place), so there the bubble is
    an opaque box in its background colour, without shadow, that appears and disappears at once.
    Nothing of it outlives it: a fade under way ends with it.

    The owner sets the placement and colours and puts it on the desktop (addToDesktop), as for any
    BubbleMessageComponent; the bubble has a window only while it shows, as JUCE's tooltip does. A
    window of the desktop costs even while hidden: JUCE drives each one with a timer of the screen's
    refresh rate. */
class DesktopBubble : public juce::BubbleMessageComponent
{
public:
    /** Asks the desktop (juce::Desktop::canUseSemiTransparentWindows) which form to take. */
    explicit DesktopBubble (int fadeOutLengthMs = 150);

    /** Takes the form for a desktop that can or cannot show semi-transparent windows. */
    DesktopBubble (int fadeOutLengthMs, bool semiTransparentWindows);

    /** Ends a fade under way, so its snapshot window does not outlive the bubble. */
    ~DesktopBubble() override;

    void paint (juce::Graphics& g) override;

    /** Hidden, it has the windows it covered repaint where it was and leaves the desktop; shown, it
        goes back there. */
    void visibilityChanged() override;

    /** Puts the bubble on the desktop with these flags whenever it shows (at once when it shows
        now). */
    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;

    /** How long the bubble fades out: the time asked for, or 0 (hidden at once) where windows
        cannot be semi-transparent. */
    int getFadeOutLength() const noexcept { return fadeOutLength; }

private:
    const int fadeOutLength;
    bool wantsDesktop = false;
    int desktopFlags = 0;
    void* nativeParent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopBubble)
};
