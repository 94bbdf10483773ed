#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A message bubble in a desktop window of its own: the cart's confirmations, the login hint and the
    login page's account information.

    Where the desktop can show semi-transparent windows (a compositing window manager), it is JUCE's
    bubble, drawn with its shadow, and one whose time is up fades out in its own window (JUCE's own
    fade would hide it at once and show a snapshot of it in another window, whose opacity JUCE does
    not pass to the X server: a blink, then the whole bubble for the fade's length). Elsewhere the
    transparent pixels of a window show as black (on an X server without a compositor the whole
    bubble would come out as a black box), so there the bubble is an opaque box in its background colour,
    without shadow, that appears and disappears at once.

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

    /** Shows the message pointing at target (the bubble is kept for later use). It goes when
        msBeforeRemoving have passed (never when 0), fading out over the fade-out length, or at once
        at the next mouse click when removeWhenMouseClicked. These take the place of
        BubbleMessageComponent's showAt, whose own fade would not fade here. */
    void showAt (juce::Component* target, const juce::AttributedString& message, int msBeforeRemoving,
                 bool removeWhenMouseClicked);
    void showAt (juce::Rectangle<int> target, const juce::AttributedString& message, int msBeforeRemoving,
                 bool removeWhenMouseClicked);

    void paint (juce::Graphics& g) override;

    /** Hidden, it has the windows it covered repaint where it was and leaves the desktop; shown, it
        goes back there. */
    void visibilityChanged() override;

    /** Puts the bubble on the desktop with these flags whenever it shows (at once when it shows
        now). */
    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;

    /** JUCE's ticks while the bubble shows: its click and time checks, then the start of the fade. */
    void timerCallback() override;

    /** How long the bubble fades out: the time asked for, or 0 (hidden at once) where windows
        cannot be semi-transparent. */
    int getFadeOutLength() const noexcept { return fadeOutLength; }

    /** How opaque the bubble draws itself: 1 until its fade begins, falling to 0 at its end. */
    float getFadeLevel() const noexcept { return fadeLevel; }

    /** How often a fading bubble is drawn anew. */
    static constexpr int fadeStepMs = 16;

private:
    void prepareFade (int msBeforeRemoving);
    int getTimeOnScreen (int msBeforeRemoving) const noexcept;
    void stepFade();

    struct FadeSteps final : juce::Timer
    {
        explicit FadeSteps (DesktopBubble& owner)
            : bubble (owner)
        {
        }
        void timerCallback() override { bubble.stepFade(); }
        DesktopBubble& bubble;
    };

    const int fadeOutLength;
    bool wantsDesktop = false;
    int desktopFlags = 0;
    void* nativeParent = nullptr;

    bool fadeDue = false;
    juce::uint32 fadeStart = 0;
    float fadeLevel = 1.0f;
    FadeSteps fadeSteps { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopBubble)
};
