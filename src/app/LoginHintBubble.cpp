/*
 * Gives the login hint bubble delayed steps of its own. runAfterDelay stores each step with a due
 * time on the millisecond counter in WaitingSteps, whose single timer is restarted for the soonest
 * step. WaitingSteps belongs to the bubble and stops its timer on destruction, so the steps still
 * waiting are dropped with it.
 */
#include "app/LoginHintBubble.h"

#include <vector>

/** Steps with the time each is due, run by one timer that wakes for the next. */
class LoginHintBubble::WaitingSteps final : private juce::Timer
{
public:
    ~WaitingSteps() override { stopTimer(); }

    void add (int delayMs, std::function<void()> step)
    {
        steps.push_back (
            { juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, delayMs), std::move (step) });
        wakeForNext();
    }

    int size() const noexcept { return (int) steps.size(); }

private:
    struct Step
    {
        juce::uint32 due;
        std::function<void()> run;
    };

    // Subtracting unsigned values before the cast keeps the difference right across the counter's
    // wrap: due 5 and now 0xFFFFFFFB give 10.
    static int msUntil (juce::uint32 due, juce::uint32 now) { return (int) (due - now); }

    void wakeForNext()
    {
        if (steps.empty())
        {
            stopTimer();
            return;
        }

        const auto now = juce::Time::getMillisecondCounter();
        auto soonest = msUntil (steps.front().due, now);

        for (auto& step : steps)
            soonest = juce::jmin (soonest, msUntil (step.due, now));

        // An overdue step gives zero or less, so at least 1 ms is asked for and it runs on the
        // next tick.
        startTimer (juce::jmax (1, soonest));
    }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        std::vector<std::function<void()>> due;

        for (auto it = steps.begin(); it != steps.end();)
        {
            // Every step due by now is collected in this one pass, not just the soonest.
            if (msUntil (it->due, now) <= 0)
            {
                due.push_back (std::move (it->run));
                it = steps.erase (it);
            }
            else
            {
                ++it;
            }
        }

        // The timer is set for the remaining steps before any step runs, so a step that adds
        // another finds it scheduled.
        wakeForNext();

        // The steps run last: nothing of this object is touched after them.
        for (auto& step : due)
            step();
    }

    std::vector<Step> steps;
};

//==============================================================================
LoginHintBubble::LoginHintBubble (bool fades)
    : DesktopBubble (fadeOutMs, fades)
    , waitingSteps (std::make_unique<WaitingSteps>())
{
}

LoginHintBubble::~LoginHintBubble() = default;

void LoginHintBubble::runAfterDelay (int delayMs, std::function<void()> step)
{
    waitingSteps->add (delayMs, std::move (step));
}

int LoginHintBubble::getNumWaitingSteps() const noexcept
{
    return waitingSteps->size();
}
