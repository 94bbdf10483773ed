#pragma once

#include "theme/DesktopBubble.h"

#include <functional>
#include <memory>

/** The bubble that invites a user who is not signed in to log in, a desktop bubble (which ends its
    own fade when it goes, and fades only where the desktop can show semi-transparent windows).
    The steps that wait to show it (runAfterDelay) are the bubble's own, not free-standing delayed
    calls: they go with it, so nothing of the hint outlives the main component.
*/
class LoginHintBubble : public DesktopBubble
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

    static constexpr int fadeOutMs = 150;

private:
    class WaitingSteps;
    std::unique_ptr<WaitingSteps> waitingSteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginHintBubble)
};
