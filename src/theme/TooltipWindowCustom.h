#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the tooltips of the components of one window, as JUCE's TooltipWindow does (the tip of
    the component under the pointer once the pointer rested on it for the delay, at once when a tip
    showed moments ago, hidden when the pointer leaves, a button is pressed or the wheel turns),
    drawn by the look's drawTooltip in a desktop window of its own. The program draws at the
    desktop's own scale, so the tip's place is the pointer's, unscaled.

    JUCE's TooltipWindow looks at the pointer (a question to the X server) every 123 ms for as long
    as it lives, and is a global mouse listener, for which the Desktop asks for the pointer every
    100 ms as well. This one ticks only while a tip shows or one is due and listens to the watched
    window alone. At rest it looks, at the first frame of the watched window after each tick's time
    (JUCE ticks the frames anyway), only at what the component that JUCE has under the pointer says
    its tip is, which asks nobody: a tip coming up there, by the pointer moving or by its text being
    set under a still pointer, starts the ticks again. */
class TooltipWindowCustom : public juce::Component, private juce::Timer
{
public:
    /** Watches the window that holds `watched`, which must outlive this. */
    TooltipWindowCustom (juce::Component& watched, int millisecondsBeforeTipAppears);
    ~TooltipWindowCustom() override;

    /** Hides the tip if one shows. */
    void hideTip();

    /** The text of the tip on the screen (empty while none shows). */
    const juce::String& getTipShowing() const noexcept { return tipShowing; }

    /** True while it follows the pointer: a tip shows or one is due. */
    bool isFollowingPointer() const noexcept { return isTimerRunning(); }

    static constexpr int tickIntervalMs = 123;

    /** A tip hidden less than this long ago gives way to the next one at once. */
    static constexpr juce::uint32 quickFollowMs = 500;

    /** A pointer that moved further than this between ticks has not rested yet. */
    static constexpr float restDistance = 12.0f;

private:
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override;

    void checkAtFrame();
    void showTip (juce::Point<int> screenPosition, const juce::String& tip);
    static juce::String getTipFor (juce::Component*);

    juce::Component& watched;
    juce::VBlankAttachment eachFrame;
    const int delayMs;

    juce::Point<float> lastMousePos;
    juce::Component::SafePointer<juce::Component> lastComponentUnderMouse;
    juce::String tipShowing, lastTipUnderMouse;
    juce::uint32 lastCompChangeTime = 0, lastHideTime = 0, lastLookAtRest = 0;
    bool reentrant = false, dismissalMouseEventOccurred = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipWindowCustom)
};
