#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

/** The bubble that invites a user who is not signed in to log in, a window of its own on the
    desktop. Nothing of it outlives it:

    - Its fade-out: JUCE's animator fades a desktop window through a snapshot window of its own that
      stays on the desktop until the fade ends, also when the bubble is gone by then (and at the
      program's exit the display closes under it). The bubble ends its animation when it goes,
      which deletes that window.
    - The steps that wait to show it (runAfterDelay) are the bubble's own, not free-standing delayed
      calls: they go with it.

    It fades only where the desktop can show semi-transparent windows; on an X server without a
    compositor it shows and hides at once.
*/
class LoginHintBubble : public juce::BubbleMessageComponent
{
public:
    /** fades: whether hiding fades the bubble out (by default where the desktop can show it). */
    explicit LoginHintBubble (bool fades = juce::Desktop::canUseSemiTransparentWindows());
    ~LoginHintBubble() override;

    /** Runs step once, delayMs from now, on the message thread, unless the bubble is gone by then.
        Steps scheduled while others wait each run at their own time. */
    void runAfterDelay (int delayMs, std::function<void()> step);

    /** The steps that wait to run. */
    int getNumWaitingSteps() const noexcept;

    /** Hidden, it has the windows it covered repaint where it was. */
    void visibilityChanged() override;

    static constexpr int fadeOutMs = 150;

private:
    class WaitingSteps;
    std::unique_ptr<WaitingSteps> waitingSteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginHintBubble)
};
